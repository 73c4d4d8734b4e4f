/*
 * Keeps the state that figures share and supplies the default behaviour that figure classes
 * override. A figure holds its points as drawn and, only while they differ, a second array of base
 * points; rotation turns the base points by a summed angle, and the other transforms change both
 * arrays together. Rarely set fields sit in a block allocated on demand, and setters free it again
 * once it returns to defaults, so references into it must not be held across such calls. Changes
 * to the shape drop the cached region and rebuild child figures. Cutting finds the crossing points
 * first, then splits the figure piece by piece.
 */
#include "figures/Figure.h"

#include "figures/FigureFill.h"
#include "figures/FigureNaming.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "platform/Bitmap.h"
#include "platform/RandomId.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace orvane {

// ---- shared state ------------------------------------------------------------------

namespace {

// The table is a function-local static, made at the first call, so a maker can be stored even
// while other globals are still being initialised.
std::array<TPrimitiveMaker, 5>& primitiveMakers()
{
    static std::array<TPrimitiveMaker, 5> makers;
    return makers;
}

int selectCounter = 0;

} // namespace

// Kinds 0 to 4 have a slot; a larger kind is ignored. Setting the same kind again replaces its
// maker.
void SetPrimitiveMaker(uint8_t shapeKind, TPrimitiveMaker maker)
{
    if (shapeKind < primitiveMakers().size())
        primitiveMakers()[shapeKind] = std::move(maker);
}

// Returns a reference, so a kind outside the table gets a static empty maker. Callers have to test
// the maker before calling it, as a slot never set is empty too.
const TPrimitiveMaker& PrimitiveMaker(uint8_t shapeKind)
{
    static const TPrimitiveMaker none;
    return shapeKind < primitiveMakers().size() ? primitiveMakers()[shapeKind] : none;
}

void TDrawingLists::DiscardFigure(std::unique_ptr<TFigure> figure)
{
    figure.reset();
}

// This default keeps nothing: the figure is freed at once, just as a discarded one. Raw pointers
// to it are dead after the call unless an override keeps it.
void TDrawingLists::SetFigureAside(std::unique_ptr<TFigure> figure)
{
    DiscardFigure(std::move(figure));
}

// The objects lying inside the old figure pass to its replacement, so this has to run while both
// figures still exist.
void TDrawingLists::FigureReplaced(TFigure& old, TFigure& now)
{
    old.HandInsideObjectsTo(now);
}

int NextSelectOrder()
{
    // Wraps to 1, never 0 (0 means not selected).
    if (selectCounter == INT32_MAX)
        selectCounter = 0;
    return ++selectCounter;
}

void ResetSelectCounter()
{
    selectCounter = 0;
}

bool FigureInRect(const TFigure& figure, const TDoubleRect& r)
{
    return figure.IsInsideRect(r);
}

int ArcEndsTouch(const TFigure& a, const TFigure& b)
{
    return EndPointContact(a, b);
}

// The result is a bit set seen from A: 1 when its start meets either end of B, 2 when its end
// does, 3 for both, 0 for none. If A runs from (0,0) to (5,0) and B from (5,0) to (9,0), only A's
// end matches and the result is 2. Swapping the arguments can change the answer: here it would be
// 1.
int EndPointContact(const TFigure& a, const TFigure& b)
{
    TDoublePoint aStart, aEnd, bStart, bEnd;
    a.GetStartPoint(aStart);
    a.GetEndPoint(aEnd);
    b.GetStartPoint(bStart);
    b.GetEndPoint(bEnd);
    const bool start = SamePoint(aStart, bStart) || SamePoint(aStart, bEnd);
    const bool end = SamePoint(aEnd, bStart) || SamePoint(aEnd, bEnd);
    return (start ? 1 : 0) | (end ? 2 : 0);
}

// ---- life ------------------------------------------------------------------------------

namespace {

// Doubles compare by their bits: a -0 or a NaN read from a record is kept
// as it came and written back the same.
bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Exact in all three coordinates, unlike SamePoint, which the end contact test uses: a Z of -0
// already counts as different from 0 here.
bool samePoint(const TDoublePoint& a, const TDoublePoint& b)
{
    return sameBits(a.X, b.X) && sameBits(a.Y, b.Y) && sameBits(a.Z, b.Z);
}

} // namespace

// One constant block serves as the reference for every figure, and TrimRareFields compares against
// it.
const TFigure::TRareFields& TFigure::rareDefaults()
{
    static const TRareFields defaults;
    return defaults;
}

// Makes the block if there is none, so calling this just to read would allocate. Code that only
// reads tests rare_ first.
TFigure::TRareFields& TFigure::rare()
{
    if (!rare_)
        rare_ = std::make_unique<TRareFields>();
    return *rare_;
}

// Frees the block when each field is back at its default. A field added to TRareFields has to be
// added to this test as well, or its value is lost when another setter trims the block. After the
// call rare_ may be null and references into the block may dangle.
void TFigure::TrimRareFields()
{
    if (!rare_)
        return;
    const TRareFields& r = *rare_;
    const TRareFields& d = rareDefaults();
    const bool unset =
        r.CName.empty() && r.Info.empty() && r.PictureFile.empty() && r.PopItems.empty() && !r.CustomStream
        && r.OldNodes.empty() && r.JoinedLines.empty() && r.InsideObjects.empty()
        && sameBits(r.RotationAngle, d.RotationAngle) && !r.ActiveHandle && !r.TopLevelLink
        && sameBits(r.HatchSpacing, d.HatchSpacing) && r.ActiveNode == d.ActiveNode
        && r.FirstPopupId == d.FirstPopupId && r.ReservedA == d.ReservedA && r.ReservedB == d.ReservedB
        && r.FillColor2 == d.FillColor2 && r.TextureScale == d.TextureScale && !r.Bitmap
        && sameBits(r.Placement.OffsetX, 0) && sameBits(r.Placement.OffsetY, 0) && r.Placement.AlignV == 0
        && r.Placement.AlignH == 0 && samePoint(r.EditPoint, TDoublePoint{}) && !r.OwnBase && r.Base.empty();
    if (unset)
        rare_.reset();
}

// Sets Field of the block to Value: nothing is made for a default value,
// and the block goes when the value returns it to all defaults.
#define ORVANE_SET_RARE(Field, value, isDefault)                                                             \
    do {                                                                                                     \
        const bool toDefault = (isDefault);                                                                  \
        if (!rare_ && toDefault)                                                                             \
            return;                                                                                          \
        rare().Field = value;                                                                                \
        if (toDefault)                                                                                       \
            TrimRareFields();                                                                                \
    } while (false)

void TFigure::SetCName(std::string_view text)
{
    ORVANE_SET_RARE(CName, text, text.empty());
}
void TFigure::SetInfo(std::string_view text)
{
    ORVANE_SET_RARE(Info, text, text.empty());
}
void TFigure::SetPictureFile(std::string_view text)
{
    ORVANE_SET_RARE(PictureFile, text, text.empty());
}
void TFigure::SetPopItems(std::string_view text)
{
    ORVANE_SET_RARE(PopItems, text, text.empty());
}
void TFigure::SetCustomStream(std::unique_ptr<TMemoryStream> stream)
{
    // The macro works out the default test before it moves the stream, so the test sees the
    // pointer as it was passed. The same order matters for the node list below.
    ORVANE_SET_RARE(CustomStream, std::move(stream), !stream);
}
void TFigure::SetOldNodes(std::vector<TPoint> nodes)
{
    ORVANE_SET_RARE(OldNodes, std::move(nodes), nodes.empty());
}
void TFigure::SetRotationAngle(double angle)
{
    ORVANE_SET_RARE(RotationAngle, angle, sameBits(angle, 0.0));
}
void TFigure::SetActiveHandle(TModPoint* handle)
{
    ORVANE_SET_RARE(ActiveHandle, handle, !handle);
}
void TFigure::SetTopLevelLink(TFigure* group)
{
    ORVANE_SET_RARE(TopLevelLink, group, !group);
}
void TFigure::SetHatchSpacing(double spacing)
{
    // No block is made for 2.0, so this literal has to equal the default in TRareFields; otherwise
    // setting it on a figure without a block would be lost. The same holds for the 1, clNone and 2
    // in the setters for the active node, second fill colour and texture scale.
    ORVANE_SET_RARE(HatchSpacing, spacing, sameBits(spacing, 2.0));
}
void TFigure::SetActiveNode(int node)
{
    ORVANE_SET_RARE(ActiveNode, node, node == 1);
}
void TFigure::SetFirstPopupId(int id)
{
    ORVANE_SET_RARE(FirstPopupId, id, id == 0);
}
void TFigure::SetReservedA(int32_t value)
{
    ORVANE_SET_RARE(ReservedA, value, value == 0);
}
void TFigure::SetReservedB(int32_t value)
{
    ORVANE_SET_RARE(ReservedB, value, value == 0);
}
void TFigure::SetFillColor2(TColor color)
{
    ORVANE_SET_RARE(FillColor2, color, color == clNone);
}
void TFigure::SetTextureScale(int scale)
{
    ORVANE_SET_RARE(TextureScale, scale, scale == 2);
}

#undef ORVANE_SET_RARE

// Removes every entry for the line, and does nothing if it is not listed. The reference to the
// list must not be used after the trim, which may free the block holding it.
void TFigure::ForgetJoinedLine(TFigure* line)
{
    if (!rare_ || rare_->JoinedLines.empty())
        return;
    auto& list = rare_->JoinedLines;
    list.erase(std::remove(list.begin(), list.end(), line), list.end());
    TrimRareFields();
}

void TFigure::ForgetInsideObject(TFigure* figure)
{
    if (!rare_ || rare_->InsideObjects.empty())
        return;
    auto& list = rare_->InsideObjects;
    list.erase(std::remove(list.begin(), list.end(), figure), list.end());
    TrimRareFields();
}

// Moves the list over without duplicates. If this figure holds A, B and the other figure, and the
// other already holds B, the other ends with B and A.
void TFigure::HandInsideObjectsTo(TFigure& other)
{
    if (&other == this || !rare_ || rare_->InsideObjects.empty())
        return;
    auto& list = rare_->InsideObjects;
    auto& to = other.EditInsideObjects();
    for (TFigure* inside : list) {
        // The new holder cannot lie inside itself, so it is not added to its own list and loses
        // its inside mark instead.
        if (inside == &other)
            inside->IsInside = false;
        else if (std::find(to.begin(), to.end(), inside) == to.end())
            to.push_back(inside);
    }
    list.clear();
    TrimRareFields();
    // Asking the other figure for its editable list may have given it a block; if nothing was
    // added and nothing else is set, that block goes again.
    other.TrimRareFields();
}

TDoublePoint TFigure::EditPoint() const
{
    return rare_ ? rare_->EditPoint : TDoublePoint{};
}

void TFigure::SetEditPoint(const TDoublePoint& p)
{
    rare().EditPoint = p;
}

TBitmap* TFigure::AttachedBitmap() const
{
    return rare_ ? rare_->Bitmap.get() : nullptr;
}

void TFigure::SetAttachedBitmap(std::unique_ptr<TBitmap> bitmap)
{
    // Clearing the bitmap of a figure without a block must not create one. The block is not
    // trimmed here, so it stays after the bitmap is cleared.
    if (bitmap || rare_)
        rare().Bitmap = std::move(bitmap);
}

TBitmapPlacement TFigure::BitmapPlacement() const
{
    return rare_ ? rare_->Placement : TBitmapPlacement{};
}

void TFigure::SetBitmapPlacement(const TBitmapPlacement& placement)
{
    rare().Placement = placement;
}

// Takes the zero sides from the drawing if there is one; FlipAxes later compares against them. The
// default name is skipped when a maker has announced that it names the figure itself.
TFigure::TFigure(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : InDrawing(inDrawing), Drawing(drawing), Layer(layer)
{
    handle_ = HandleRegistry::Add<TFigure>(this);
    if (!TNamedByMaker::Take())
        nameAfterClass();
    if (drawing) {
        VertZero = drawing->VerticalZero();
        HorzZero = drawing->HorizontalZero();
    }
}

// Lets go of whatever still refers to the figure before its memory goes: selection, handles, glued
// lines and inside objects. The registry entry is removed last.
TFigure::~TFigure()
{
    TFigure::Deselect();
    RemoveHandles();
    RgnHandle.Reset();
    Points.clear();
    // Every line glued to this figure lets go of it. A line forgets the
    // figure at each end, so a line glued twice is listed once only.
    TFigureList joined = JoinedLines().vec();
    // The loop below runs over a copy and the figure's own list is emptied first, so a line that
    // lets go cannot disturb the iteration.
    if (rare_)
        rare_->JoinedLines.clear();
    for (TFigure* figure : joined) {
        if (auto* line = dynamic_cast<TLine*>(figure))
            line->ForgetJoin(this);
    }
    SetCustomStream(nullptr);
    Children.clear();
    Fill.reset();
    ClearInsideObjects();
    HandleRegistry::Unregister(handle_);
}

void TFigure::InitDefaults()
{
    if (!TIdFromRecord::Awaits(this))
        Id = NewRandomId();
    // A figure that keeps none of the rarely set fields has them at their
    // defaults already (every figure just made).
    if (rare_) {
        // These two are reset through the pointer before the setters run, because either setter
        // may free the block. After that rare_ is null, and a direct access here would crash,
        // whereas the setters cope with it.
        rare_->Bitmap.reset();
        rare_->Placement = {};
        SetReservedB(0);
        SetPopItems({});
    }
    UndoRefs = 0;
    PopStyle = 2;
    Visible = true;
    NoFill = false;
}

namespace {

// Set while a maker builds a figure it names itself.
thread_local bool namedByMaker = false;

} // namespace

TNamedByMaker::TNamedByMaker()
{
    namedByMaker = true;
}

TNamedByMaker::~TNamedByMaker()
{
    namedByMaker = false;
}

// Reads and clears the mark in one step, so only the first figure constructed after the maker sets
// it goes unnamed; figures built later in the same scope get default names.
bool TNamedByMaker::Take()
{
    return std::exchange(namedByMaker, false);
}

namespace {

// The figure whose record is being read, its id left to the record.
thread_local const TFigure* idFromRecord = nullptr;

} // namespace

// Remembers the previous figure and puts it back at the end, so reading one record within another
// leaves the outer figure still waiting for its id.
TIdFromRecord::TIdFromRecord(const TFigure* figure) : previous_(std::exchange(idFromRecord, figure)) {}

TIdFromRecord::~TIdFromRecord()
{
    idFromRecord = previous_;
}

bool TIdFromRecord::Awaits(const TFigure* figure)
{
    return figure && idFromRecord == figure;
}

std::string TFigure::MakeDefaultName()
{
    nameAfterClass();
    return Name;
}

// The name is the class name without its first letter, followed by the figure's handle number:
// TElpArc with handle 17 becomes ElpArc17. A name of one letter is kept whole.
void TFigure::nameAfterClass()
{
    const std::string_view className = ClassName();
    ClassNameText.assign(ClassName());
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, UserHandle()).ptr;
    Name.assign(className.size() > 1 ? className.substr(1) : className);
    Name.append(number, end);
}

// Detaches the figure from layer and drawing, so Changed on it notifies no one, and gives it a
// thin tracer pen with a fixed brush.
void TFigure::SetPrimitiveSettings(TFigure& figure)
{
    figure.Layer = nullptr;
    figure.Drawing = nullptr;
    figure.InDrawing = false;
    figure.PenWidth = 1;
    figure.PenStyle = 1;
    figure.PenColor = TracerColor;
    figure.BrushColor = 0xFFFFFF;
    figure.BrushStyle = 1;
}

// ---- points -------------------------------------------------------------------------------

TDoublePoint TFigure::GetBasePoint(int n) const
{
    // Numbers start at 1. Anything lower reads the first point, and a number past the end gives a
    // zero point rather than an error.
    if (n < 1)
        n = 1;
    const TDoublePointArr& base = OwnBasePoints() ? rare_->Base : Points;
    if (static_cast<size_t>(n) > base.size())
        return {};
    return base[n - 1];
}

bool TFigure::OwnBasePoints() const
{
    return rare_ && rare_->OwnBase;
}

size_t TFigure::BasePointCount() const
{
    return OwnBasePoints() ? rare_->Base.size() : Points.size();
}

TDoublePointArr TFigure::BasePointArray() const
{
    return OwnBasePoints() ? rare_->Base : Points;
}

void TFigure::ResetBasePoints()
{
    if (!OwnBasePoints())
        return;
    TRareFields& r = *rare_;
    r.OwnBase = false;
    // Swapping with an empty array releases the memory, which clear would not do. The reference r
    // is not to be used after the trim below.
    TDoublePointArr().swap(r.Base);
    // The block goes too when nothing else was set in it.
    TrimRareFields();
}

void TFigure::ResizeBasePoints(size_t count, const TDoublePoint& fill)
{
    if (OwnBasePoints())
        rare_->Base.resize(count, fill);
}

void TFigure::EraseBasePoint(int n)
{
    if (OwnBasePoints() && n >= 1 && static_cast<size_t>(n) <= rare_->Base.size())
        rare_->Base.erase(rare_->Base.begin() + (n - 1));
}

// Compares with this figure's own Points, so those have to be assigned first. Equal arrays need no
// second copy; otherwise the source's base points are copied.
void TFigure::AssignBasePoints(const TFigure& source)
{
    const TDoublePointArr& base = source.OwnBasePoints() ? source.rare_->Base : source.Points;
    if (base == Points) {
        ResetBasePoints();
        return;
    }
    TRareFields& r = rare();
    r.OwnBase = true;
    r.Base = base;
}

namespace {

// The first point of an empty array makes room for all the points the
// figure's point count says it will hold (a figure made point by point), so
// that the array is not moved as they come and holds no unused room. Later
// points grow it as vectors grow (a node appended at a time stays linear).
void roomForPoint(TDoublePointArr& points, size_t n, int pointCount)
{
    if (points.empty() && points.capacity() < n && static_cast<size_t>(std::max(pointCount, 0)) >= n)
        points.reserve(static_cast<size_t>(pointCount));
}

} // namespace

// Changes one base point and leaves the drawn point alone. With points A, B, C and no own base,
// setting number 2 to X first copies all three, then stores A, X, C.
void TFigure::SetBasePoint(int n, const TDoublePoint& p)
{
    if (n < 1)
        return;
    if (!OwnBasePoints()) {
        // Base points that stay the points need nothing kept.
        if (static_cast<size_t>(n) <= Points.size() && Points[size_t(n) - 1] == p)
            return;
        keepBasePoints();
    }
    TDoublePointArr& base = rare_->Base;
    roomForPoint(base, static_cast<size_t>(n), PointCount);
    if (base.size() < static_cast<size_t>(n))
        base.resize(n);
    base[n - 1] = p;
    // Base points set back to the points (the last one set last, as every
    // loop over them does) are dropped again.
    if (static_cast<size_t>(n) == base.size() && base == Points)
        ResetBasePoints();
}

void TFigure::keepBasePoints()
{
    TRareFields& r = rare();
    r.Base = Points;
    r.OwnBase = true;
}

// Sets a point and its base point together. The short way avoids copying the whole array for a
// change that leaves both equal. On the long way the point goes first: SetPointAt saves the old
// base points, and SetBasePoint then replaces the one that changed.
void TFigure::setPointWithBase(int n, const TDoublePoint& p, const TDoublePoint& base)
{
    // Base points that are the points, moved alike, stay the points.
    if (!OwnBasePoints() && n >= 1 && static_cast<size_t>(n) <= Points.size() && p == base) {
        Points[size_t(n) - 1] = p;
        return;
    }
    SetPointAt(n, p);
    SetBasePoint(n, base);
}

// Changes the drawn point without touching its base point, and leaves PointCount as it was. If
// both arrays were one, the old values are copied first, unless the point is new or equal to the
// stored one.
void TFigure::SetPointAt(int n, const TDoublePoint& p)
{
    if (n < 1)
        return;
    // Base points that are the points keep the one changed here as it was.
    if (!OwnBasePoints() && static_cast<size_t>(n) <= Points.size() && !(Points[size_t(n) - 1] == p))
        keepBasePoints();
    roomForPoint(Points, static_cast<size_t>(n), PointCount);
    while (Points.size() < static_cast<size_t>(n)) {
        // PointAdded runs while the new point is still zero; its value is stored only after the
        // loop, so an override cannot read it yet.
        Points.push_back({});
        if (NotifyPointAdded)
            PointAdded();
    }
    Points[n - 1] = p;
}

void TFigure::SetPointCounted(int n, const TDoublePoint& p)
{
    if (n < 1)
        return;
    const int counted = PointCount;
    SetPointAt(n, p);
    // With two points counted and n = 5, the count becomes 5 and points 3, 4 and 5 get base points
    // equal to themselves. For n within the count, the base point keeps its old value.
    if (n > counted) {
        // The points between join the figure as they are ((0, 0) when new),
        // in both arrays, so that moves, the extent and the record take them.
        PointCount = n;
        for (int i = std::max(counted, 0) + 1; i <= n; ++i)
            SetBasePoint(i, GetPointAt(i));
    }
    InvalidateRegion();
    MarkChanged();
}

TDoublePointArr TFigure::GetPoints() const
{
    return GetPointsUpTo(PointCount);
}

TDoublePointArr TFigure::GetPointsUpTo(int n) const
{
    TDoublePointArr result;
    // The count is held between 0 and PointCount, so points stored beyond PointCount are not
    // returned.
    int count = std::max(0, std::min(n, PointCount));
    result.reserve(count);
    for (int i = 1; i <= count; ++i)
        result.push_back(GetPointAt(i));
    return result;
}

void TFigure::ClearPoints()
{
    Points.clear();
    ResetBasePoints();
    PointCount = 0;
}

// Cuts or extends both arrays to PointCount, filling new places with zero points. A negative count
// gives empty arrays.
void TFigure::FitPointArrays()
{
    size_t count = static_cast<size_t>(std::max(0, PointCount));
    Points.resize(count);
    ResizeBasePoints(count, {});
}

// The middle of the extent, not the mean of the points. A shape that reports no extent gives (0,
// 0).
TDoublePoint TFigure::GetCenter() const
{
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    return DoublePoint((maxX + minX) / 2, (maxY + minY) / 2);
}

void TFigure::GetP1(TDoublePoint& p) const { p = GetPointAt(1); }
void TFigure::GetP2(TDoublePoint& p) const { p = GetPointAt(2); }
void TFigure::GetP3(TDoublePoint& p) const { p = GetPointAt(3); }
void TFigure::GetP4(TDoublePoint& p) const { p = GetPointAt(4); }
void TFigure::GetStartPoint(TDoublePoint& p) const { p = GetPointAt(1); }
void TFigure::GetEndPoint(TDoublePoint& p) const { p = GetPointAt(PointCount); }

// ---- simple virtual operations ----------------------------------------------------------

void TFigure::SetCombined(bool value) { Combined = value; }
void TFigure::PointAdded() {}
void TFigure::ClearFill() { BrushStyle = 1; }

// Children are rebuilt before the drawing is told, so listeners see children that match the new
// shape.
void TFigure::Changed()
{
    if (!Children.empty())
        RebuildChildren();
    if (Drawing)
        Drawing->FireFigureModify(this);
}

void TFigure::ClearChildren() { Children.clear(); }
void TFigure::RebuildChildren() { ClearChildren(); }

void TFigure::ForEachOwnedFigure(const std::function<void(TFigure&)>& visit)
{
    for (auto& child : Children)
        if (child)
            visit(*child);
}
void TFigure::SetRestoring(bool) {}
std::unique_ptr<TFigure> TFigure::CreateOffsetCopy(double) { return nullptr; }
void TFigure::GetTypeName(std::string& text) const { text = "Figure"; }
uint8_t TFigure::ShapeKind() const { return skNone; }
bool TFigure::FinishOnFirstClick() const { return false; }
bool TFigure::RefreshOnReselect() const { return false; }
int TFigure::Edit() { return 0; }
void TFigure::HandleActivated(TModPoint*) {}
void TFigure::HandleDeactivated(TModPoint*) {}
void TFigure::GetBounds(double&, double&, double&, double&) const {}
bool TFigure::SetTextAttribute(uint8_t, const std::string&, double, int, bool) { return false; }
void TFigure::Draw(TQVDrawEngine&, bool) {}
void TFigure::DrawPlain(TQVDrawEngine& engine) { Draw(engine, false); }
void TFigure::CollectFaces(TFigureList&) {}
void TFigure::MarkChanged() { ShapeChanged = true; }
// The set-fill kinds change the figure's fields only; the fill object
// follows at the next DrawFill.
void TFigure::SetHatchFill(uint8_t hatchStyle, TColor color, TColor backColor, double spacing)
{
    BrushStyle = 21;
    HatchStyle = hatchStyle;
    BrushColor = color;
    SetFillColor2(backColor);
    SetHatchSpacing(spacing);
}

void TFigure::SetGradientFill(uint8_t gradientStyle, TColor color1, TColor color2)
{
    BrushStyle = 22;
    GradientStyle = gradientStyle;
    BrushColor = color1;
    SetFillColor2(color2);
}

void TFigure::SetPatternFill(uint8_t textureStyle, int scale)
{
    BrushStyle = 23;
    TextureStyle = textureStyle;
    SetTextureScale(scale);
}

// Shares brush style 23 with the pattern fill; texture style 25 together with the file name marks
// it as a picture.
void TFigure::SetPictureFill(const std::string& fileName, int scale)
{
    BrushStyle = 23;
    TextureStyle = 25;
    SetTextureScale(scale);
    SetPictureFile(fileName);
}
void TFigure::AddPopupItems(TPopupItems&, int&) {}
void TFigure::AddToVector(std::vector<TVectorObject>&, const TDoublePoint&) const {}
void TFigure::PopupItemClick(int) {}
std::unique_ptr<TFigure> TFigure::ConvertToCurves() { return nullptr; }

// Finds where the segment crosses the figure, then splits there. It returns false and adds nothing
// when there is no crossing; the base IntersectSegment reports none, so a class has to override it
// to be cut.
bool TFigure::CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list)
{
    TDoublePointArr points;
    if (!IntersectSegment(p1, p2, points) || points.empty())
        return false;
    return SplitAtPoints(points, list);
}

// Starts with the figure itself as the only piece and replaces a piece by its parts at each point.
// A stroke from 0 to 10 cut at 3 and then 7 becomes 0-3 and 3-10, then 0-3, 3-7 and 7-10. The
// original is neither freed nor added to the list, so the caller must deal with it when the result
// is true.
bool TFigure::SplitAtPoints(const TDoublePointArr& points, TOwnedFigureList& list)
{
    // The figures still whole at each point: the figure itself (not owned
    // here) and the pieces made so far (owned).
    struct TWork {
        TFigure* Figure;
        std::unique_ptr<TFigure> Owned;
    };
    std::vector<TWork> work;
    work.push_back({this, nullptr});
    bool result = false;
    std::vector<std::pair<double, size_t>> nearest;
    for (const TDoublePoint& point : points) {
        // The point lies on one piece; the others take it only within their
        // tolerance, which reaches the neighbouring pieces where the figure
        // is dense, and would be cut there again and again. So only the
        // nearest piece that takes it is split (the first of equals).
        nearest.clear();
        for (size_t i = 0; i < work.size(); ++i) {
            const double distance = work[i].Figure->SplitDistance(point);
            // An infinite distance rules a piece out. NaN counts as 0, because a NaN key would
            // break the ordering that the sort relies on.
            if (!(distance == std::numeric_limits<double>::infinity()))
                nearest.push_back({std::isnan(distance) ? 0 : distance, i});
        }
        std::stable_sort(nearest.begin(), nearest.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [distance, i] : nearest) {
            TOwnedFigureList pieces;
            // The distance only sets the order of trying; SplitAt decides. A piece that refuses
            // the point passes it to the next nearest.
            if (!work[i].Figure->SplitAt(point, pieces))
                continue;
            result = true;
            // The piece split is dropped (and freed with its entry); its
            // pieces go last, not tried again for this point.
            work.erase(work.begin() + std::ptrdiff_t(i));
            for (auto& piece : pieces)
                if (piece) {
                    // The raw pointer is taken before ownership moves into the entry; the figure
                    // stays at the same address, so it remains valid.
                    TFigure* raw = piece.get();
                    work.push_back({raw, std::move(piece)});
                }
            // Leaving the loop here is required: the erase has shifted the entries, and the
            // indices in nearest no longer match.
            break;
        }
    }
    // Only pieces have an owner, so a figure that was never split adds nothing here.
    for (auto& entry : work)
        if (entry.Owned)
            list.push_back(std::move(entry.Owned));
    return result;
}
bool TFigure::SplitAt(const TDoublePoint&, TOwnedFigureList&) { return false; }
double TFigure::SplitDistance(const TDoublePoint&) { return 0; }
bool TFigure::IntersectSegment(const TDoublePoint&, const TDoublePoint&, TDoublePointArr&) { return false; }
double TFigure::GetLength() { return 0; }
double TFigure::GetArea() { return 0; }

void TFigure::DrawChildren(TQVDrawEngine& engine, bool grayed)
{
    for (auto& child : Children)
        child->Draw(engine, grayed);
}

void TFigure::SetStyleValue(uint8_t index, int value)
{
    switch (index) {
    case 0: PenColor = value; break;
    case 1: PenWidth = value; break;
    case 2: BrushColor = value; break;
    case 3: PenStyle = value; break;
    case 4: BrushStyle = value; break;
    case 5: RowStyle = value; break;
    default: break;
    }
}

// Copies placement, pen and points. Radius and the brush fields are not among them. Points must be
// copied before the base points, which are compared with them.
void TFigure::AssignBase(TFigure& dest) const
{
    dest.Layer = Layer;
    dest.SetRotationAngle(RotationAngle());
    dest.Angle = Angle;
    dest.PointCount = PointCount;
    dest.PenWidth = PenWidth;
    dest.PenColor = PenColor;
    dest.PenStyle = PenStyle;
    dest.Points = Points;
    dest.AssignBasePoints(*this);
}

void TFigure::InvalidateRegion()
{
    RgnHandle.Reset();
    // Written only when set: the flag shares its word with the figure's
    // other bit flags, which a file's writer may be reading on another
    // thread while a picture of the drawing is painted (SmallPicture.h).
    if (RegionOnRequest != rdNone)
        RegionOnRequest = rdNone;
    InvalidateInsideRegions(*this);
}

// ---- extents -----------------------------------------------------------------------------

void TFigure::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    int last = 0;
    switch (ShapeKind()) {
    case skTwoPoint: last = 2; break;
    case skBox: last = 4; break;
    case skCentreRadius: {
        TDoublePoint c = GetPointAt(1);
        maxX = c.X + Radius;
        minX = c.X - Radius;
        maxY = c.Y + Radius;
        minY = c.Y - Radius;
        return;
    }
    // The outputs are left untouched for other kinds, so callers set them beforehand.
    default: return;
    }
    TDoublePoint p = GetPointAt(1);
    maxX = minX = p.X;
    maxY = minY = p.Y;
    for (int i = 2; i <= last; ++i) {
        p = GetPointAt(i);
        maxX = std::max(maxX, p.X);
        minX = std::min(minX, p.X);
        maxY = std::max(maxY, p.Y);
        minY = std::min(minY, p.Y);
    }
}

void TFigure::GetExtentWithChildren(double& maxX, double& maxY, double& minX, double& minY) const
{
    GetExtent(maxX, maxY, minX, minY);
    for (const auto& child : Children)
        child->UnionExtent(maxX, maxY, minX, minY);
}

void TFigure::UnionExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // The copies start at the running box, so a shape that writes no extent leaves the box as it
    // was instead of adding stray values.
    double aX = maxX, aY = maxY, iX = minX, iY = minY;
    GetExtent(aX, aY, iX, iY);
    maxX = std::max(maxX, aX);
    maxY = std::max(maxY, aY);
    minX = std::min(minX, iX);
    minY = std::min(minY, iY);
}

void TFigure::GetExtentRect(TDoubleRect& r) const
{
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    r = DoubleRect(minX, minY, maxX, maxY);
}

bool TFigure::IsInsideRect(const TDoubleRect& r) const
{
    // The rectangle may be given by any two opposite corners, so its sides are put in order first.
    // Touching a side still counts as inside.
    TDoubleRect n = DoubleRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom),
                               std::max(r.Left, r.Right), std::max(r.Top, r.Bottom));
    TDoubleRect e;
    GetExtentRect(e);
    return e.Left >= n.Left && e.Right <= n.Right && e.Top >= n.Top && e.Bottom <= n.Bottom;
}

bool TFigure::IntersectsRect(const TDoubleRect& r, double& value)
{
    TDoubleRect e;
    GetExtentRect(e);
    if (!DoubleRectsIntersect(r, e))
        return false;
    value = 0;
    return true;
}

// ---- transforms -----------------------------------------------------------------------

void TFigure::Move(double dx, double dy)
{
    // Each base point is read before its point moves: base points that are
    // the points move with them.
    for (int i = 1; i <= PointCount; ++i) {
        // Both values are read before either is written, since changing the point could otherwise
        // alter what the base point reads as.
        const TDoublePoint b = GetBasePoint(i);
        const TDoublePoint p = GetPointAt(i);
        setPointWithBase(i, DoublePoint3(p.X + dx, p.Y + dy, p.Z), DoublePoint3(b.X + dx, b.Y + dy, b.Z));
    }
    // The centre travels with the figure, so a later turn about the moved centre still matches and
    // continues the summed angle.
    RotationCentre.X += dx;
    RotationCentre.Y += dy;
    InvalidateRegion();
    // A figure glued twice by one line lists it once; the line moves each of
    // its ends glued here.
    TFigureList joined = JoinedLines();
    for (TFigure* figure : joined) {
        if (auto* line = dynamic_cast<TLine*>(figure))
            line->JoinedFigureMoved(this, dx, dy);
    }
    if (!Children.empty())
        RebuildChildren();
    if (Fill)
        Fill->Move(dx, dy);
    MoveInsideObjects(dx, dy);
}

void TFigure::Rotate(const TDoublePoint& centre, double angle)
{
    // An edited shape or a new centre ends the earlier series of turns: the points as they now
    // stand become the base, and the angle starts again from 0.
    if (ShapeChanged || centre.X != RotationCentre.X || centre.Y != RotationCentre.Y) {
        SetRotationAngle(0);
        for (int i = 1; i <= PointCount; ++i)
            SetBasePoint(i, GetPointAt(i));
        RotationCentre.X = centre.X;
        RotationCentre.Y = centre.Y;
    }
    // Turns about one centre are summed and applied to the base points. After 30 and then 15, the
    // base is turned once by 45, so rounding does not build up over many small turns.
    SetRotationAngle(RotationAngle() + angle);
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint b = GetBasePoint(i);
        TDoublePoint r = RotatedPoint(RotationCentre, b, RotationAngle());
        r.Z = b.Z;
        // Only the drawn point is set. The first one that changes makes SetPointAt copy the
        // unturned points as the base, so the later passes still read unturned values.
        SetPointAt(i, r);
    }
    if (!Children.empty())
        RebuildChildren();
    InvalidateRegion();
}

void TFigure::Scale(const TDoublePoint& centre, double sx, double sy)
{
    // Point and base point take the same scaling, so arrays that are equal stay equal and need no
    // second copy.
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint b = GetBasePoint(i);
        TDoublePoint p = GetPointAt(i);
        ScalePoint(centre, p, p, sx, sy);
        ScalePoint(centre, b, b, sx, sy);
        setPointWithBase(i, p, b);
    }
    Radius *= sx;
    if (!Children.empty())
        RebuildChildren();
    InvalidateRegion();
}

// Mirrors both arrays about the line through p1 and p2, with the same sharing as in Scale.
void TFigure::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint b = GetBasePoint(i);
        TDoublePoint p = GetPointAt(i);
        MirrorPoint(p, p1, p2, p);
        MirrorPoint(b, p1, p2, b);
        setPointWithBase(i, p, b);
    }
    if (!Children.empty())
        RebuildChildren();
    InvalidateRegion();
}

// Recomputes the coordinates for a changed zero side; a side that stays the same is not touched.
// In a drawing 200 high, Y = 30 becomes 170, and flipping again gives 30. Without a drawing there
// is no size to measure from, so nothing happens.
void TFigure::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    if (!Drawing)
        return;
    bool flipY = vertZero != VertZero;
    bool flipX = horzZero != HorzZero;
    if (!flipX && !flipY)
        return;
    double height = Drawing->WorkHeight();
    double width = Drawing->WorkWidth();
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint p = GetPointAt(i);
        if (flipY)
            p.Y = height - p.Y;
        if (flipX)
            p.X = width - p.X;
        SetPointAt(i, p);
        // The base point takes the flipped value too, so once the last point is done both arrays
        // agree and the separate copy is dropped.
        SetBasePoint(i, p);
    }
}

} // namespace orvane
