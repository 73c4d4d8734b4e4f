/*
 * Shows a bitmap as a four-cornered figure that can be mirrored, skewed and clipped by another
 * figure it owns. The pixels come from a file, a bitmap or a record, and PlaceCorners turns their
 * size and resolution into corners in millimetres. EditTarget sends edits to the picture (0), the
 * clip figure (1) or both (2). Changes to pixels or shape set ShapeChanged, which makes the next
 * Draw drop the device region and tells the engine about its screen copy. Draw also renews
 * ClipRegion, on which HitTest relies for a clipped picture.
 */
#include "figures/BMPObject.h"

#include "figures/CornerExtent.h"
#include "figures/FigureRecord.h"
#include "figures/FigureStyle.h"
#include "figures/ModPoint.h"
#include "figures/PropertyValues.h"
#include "render/DrawEngine.h"
#include "render/MagicWand.h"
#include "geometry/TaggedStream.h"
#include "platform/PictureFiles.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/PictureResolution.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <numbers>
#include <span>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TBMPObject)

namespace {

constexpr TColor Blue = 0xFF0000;
constexpr TColor Red = 0x0000FF;
constexpr TColor RubberBandColor = 0x00FF00;
constexpr int ClearPenStyle = 5;
constexpr int SolidBrushStyle = 0;
// The brush colour of a figure that has none.
constexpr TColor NoBrushColor = -1;
constexpr const char* SNotAValidPicture = "Not a Valid Picture Format";

// The static lives inside the function, so it is built on first use and can be set from another
// file's static initialiser. It is empty until SetMetafileFigureMaker fills it, which is why
// CreateFromTracer tests it.
TMetafileFigureMaker& metafileMaker()
{
    static TMetafileFigureMaker maker;
    return maker;
}

// A region of its own with the same pixels (0 for none).
HRGN copyRegion(HRGN region)
{
    if (!region)
        return 0;
    // CombineRgn writes into a region that must already exist, hence the empty one made first. The
    // owner deletes it on the error path; Release hands it to the caller, who must delete it.
    TRgnOwner copy(CreateRectRgn(0, 0, 0, 0));
    if (CombineRgn(copy, region, region, RGN_COPY) == RGN_ERROR)
        return 0;
    return copy.Release();
}

// The clip figure of Picture as the picture draws it, for as long as this
// lives: a solid shape framed with the picture's pen in the frame colour and
// filled with the picture's brush colour. A picture has no brush colour
// unless one is given it (-1); as everywhere else, the drawing's default
// brush colour stands for it then. The clip figure's own pen and brush are
// given back when this goes, so that unclipped (or its clip undone) it is
// what it was.
class TClipFigureDress {
public:
    // The old pen and brush are saved in the initialiser list, before the body overwrites them.
    // The clip figure has to outlive this object, which writes them back through a reference.
    TClipFigureDress(TFigure& clip, const TFigure& picture, TColor frame)
        : clip_(clip), penColor_(clip.PenColor), penWidth_(clip.PenWidth), penStyle_(clip.PenStyle),
          brushColor_(clip.BrushColor), brushStyle_(clip.BrushStyle)
    {
        clip.BrushStyle = SolidBrushStyle;
        clip.PenColor = frame;
        clip.PenWidth = picture.PenWidth;
        clip.PenStyle = picture.PenStyle;
        // Without a drawing there is no default style to ask, so a brush colour of -1 is then
        // passed on as it is.
        clip.BrushColor = picture.BrushColor == NoBrushColor && picture.Drawing
                              ? picture.Drawing->DefaultStyle().Brush.Color
                              : picture.BrushColor;
    }
    ~TClipFigureDress()
    {
        clip_.PenColor = penColor_;
        clip_.PenWidth = penWidth_;
        clip_.PenStyle = penStyle_;
        clip_.BrushColor = brushColor_;
        clip_.BrushStyle = brushStyle_;
    }
    // A copy would write the saved pen and brush back a second time, perhaps over a later change.
    TClipFigureDress(const TClipFigureDress&) = delete;
    TClipFigureDress& operator=(const TClipFigureDress&) = delete;

private:
    TFigure& clip_;
    TColor penColor_;
    int penWidth_;
    int penStyle_;
    TColor brushColor_;
    int brushStyle_;
};

// "pics/cat.bmp" gives "cat.bmp"; a name without a slash comes back whole, and one ending in a
// slash gives an empty string.
std::string baseName(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The folder is cut off first so that a dot in it doesn't count: "v1.2/photo" has no extension,
// while "v1.2/photo.emf" gives ".EMF" with its dot. The cast matters because toupper is undefined
// for negative char values.
std::string upperExtension(const std::string& fileName)
{
    const std::string name = baseName(fileName);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    for (char& ch : ext)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return ext;
}

// Mirrors the rows of a 24-bit bitmap top to bottom, or each row left to right.
void mirrorPixels(TBitmap& bitmap, bool leftToRight)
{
    if (bitmap.Empty())
        return;
    // The swaps below move three bytes per pixel, so other formats have to be converted first.
    if (bitmap.PixelFormat() != pf24bit)
        bitmap.SetPixelFormat(pf24bit);
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (leftToRight) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            // The two ends walk towards each other and a middle pixel stays put: with w = 5,
            // pixels 0 and 4 change places, then 1 and 3. A row of one pixel is left as it is.
            for (int a = 0, b = w - 1; a < b; ++a, --b)
                std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
        }
    } else {
        // Just the pixel bytes of a row are exchanged; padding at its end is not touched.
        const size_t bytes = size_t(w) * 3;
        for (int a = 0, b = h - 1; a < b; ++a, --b)
            std::swap_ranges(bitmap.ScanLine(a), bitmap.ScanLine(a) + bytes, bitmap.ScanLine(b));
    }
}

} // namespace

// Replaces the maker used for WMF and EMF files. With an empty function, choosing such a file
// creates no figure.
void SetMetafileFigureMaker(TMetafileFigureMaker maker)
{
    metafileMaker() = std::move(maker);
}

const TMetafileFigureMaker& MetafileFigureMaker()
{
    return metafileMaker();
}

// ---- life -------------------------------------------------------------------------------------

TBMPObject::TBMPObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

// The region is a system handle that no destructor frees by itself; passing 0 deletes it.
TBMPObject::~TBMPObject()
{
    SetClipRegion(0);
}

void TBMPObject::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 4;
    ClipFigure.reset();
    Restoring = false;
    SetClipRegion(0);
    // The values are 0 for the picture, 1 for the clip figure and 2 for both. They equal the order
    // of the three Select entries in the popup, where PopupItemClick works them out as k - 4.
    EditTarget = 2;
    ReservedFlag = false;
    // A rubber band gets no bitmaps.
    if (InDrawing) {
        // Because this is skipped for a rubber band, Bitmap can be null, and the methods that
        // touch pixels test for it.
        Bitmap = std::make_unique<TBitmap>();
        FlippedVertically = false;
        FlippedHorizontally = false;
        CacheBitmap = std::make_unique<TBitmap>();
        ShapeChanged = true;
    }
}

// Takes ownership of the region and deletes the one held before. The comparison keeps a call with
// the current handle from deleting the region it is about to store.
void TBMPObject::SetClipRegion(HRGN region)
{
    if (ClipRegion && ClipRegion != region)
        DeleteRgn(ClipRegion);
    ClipRegion = region;
}

// Pixels become millimetres through the resolution: 300 pixels at 100 dpi are 300 / 100 * 25.4 =
// 76.2 mm. The point (x, y) becomes corner 1, corner 2 lies beside it, corner 3 diagonally across
// and corner 4 at y - h. A HorzZero or VertZero of 1 turns the matching direction round. The base
// points are set to the same corners, so earlier ones are lost.
void TBMPObject::PlaceCorners(double x, double y, int width, int height, int dpi)
{
    // This has to come before the divisions, and it is also how callers ask for the default: they
    // pass 0 when the resolution is unknown.
    if (dpi <= 0)
        dpi = DefaultPictureDpi;
    double w = width / double(dpi) * 25.4;
    double h = height / double(dpi) * 25.4;
    if (HorzZero == 1)
        w = -w;
    if (VertZero == 1)
        h = -h;
    const TDoublePoint corners[4] = {DoublePoint(x, y), DoublePoint(x + w, y), DoublePoint(x + w, y - h),
                                     DoublePoint(x, y - h)};
    for (int i = 0; i < 4; ++i) {
        SetPointAt(i + 1, corners[i]);
        SetBasePoint(i + 1, corners[i]);
    }
}

std::unique_ptr<TBMPObject> TBMPObject::CreateFromFile(const std::string& fileName, double x, double y,
                                                       TLayer* layer, bool inDrawing, TDrawingServices* drawing)
{
    // The picture starts as a box of no size at (x, y). That is all a rubber band gets, and an
    // empty or missing file name leaves a drawn picture in that state too, with its bitmap empty.
    auto picture = TFigure::New<TBMPObject>(layer, inDrawing, drawing);
    picture->PlaceCorners(x, y, 0, 0, 0);
    if (!inDrawing)
        return picture;
    picture->FileName = baseName(fileName);
    picture->PenWidth = 1;
    picture->PenColor = 0;
    std::error_code error;
    if (fileName.empty() || !std::filesystem::exists(fileName, error))
        return picture;
    int dpi = 0;
    try {
        // The checked readers: BMP by our own, the rest by the platform's
        // decoders, both under the pixel cap.
        picture->Bitmap = LoadPictureFile(fileName);
        picture->Bitmap->SetPixelFormat(pf24bit);
        // The BMP header is asked first and the general reader when that gives 0. If both give 0,
        // PlaceCorners falls back on the default resolution.
        dpi = GetBitmapFileDPI(fileName);
        if (dpi == 0)
            dpi = PictureFileDpi(fileName);
    } catch (const EBitmapFileError&) {
        // An unreadable file still yields a figure: a white square of 10 by 10 pixels at the
        // default resolution. Exceptions of other types pass through to the caller.
        Dialogs().MessageBox(SNotAValidPicture, "", MB_OK);
        picture->Bitmap = std::make_unique<TBitmap>(10, 10);
        picture->Bitmap->Canvas().Brush().Color = 0xFFFFFF;
        picture->Bitmap->Canvas().FillRect({0, 0, 10, 10});
        dpi = 0;
    }
    // The corners are placed a second time, now that the pixel size and resolution are known.
    picture->PlaceCorners(x, y, picture->Bitmap->Width(), picture->Bitmap->Height(), dpi);
    picture->ShapeChanged = true;
    return picture;
}

std::unique_ptr<TBMPObject> TBMPObject::CreateFromBitmap(const TBitmap& bitmap, double x, double y, TLayer* layer,
                                                         bool inDrawing, TDrawingServices* drawing)
{
    // Through InitDefaults like every other picture, so that a pasted
    // picture is visible and has an id.
    auto picture = TFigure::New<TBMPObject>(layer, inDrawing, drawing);
    picture->PlaceCorners(x, y, 0, 0, 0);
    picture->EditTarget = 2;
    if (!inDrawing)
        return picture;
    picture->FileName.clear();
    // The picture gets a TBitmap object of its own and converts that one, so the const argument
    // keeps its pixel format.
    picture->Bitmap = std::make_unique<TBitmap>(bitmap);
    picture->Bitmap->SetPixelFormat(pf24bit);
    picture->PlaceCorners(x, y, bitmap.Width(), bitmap.Height(), DefaultPictureDpi);
    picture->PenWidth = 1;
    picture->PenColor = 0;
    picture->FlippedVertically = false;
    picture->FlippedHorizontally = false;
    picture->CacheBitmap = std::make_unique<TBitmap>();
    picture->ShapeChanged = true;
    return picture;
}

void TBMPObject::GetTypeName(std::string& text) const { text = "BMPObject"; }
uint8_t TBMPObject::ShapeKind() const { return skBox; }

// False for EditTarget 0 even though a clip figure exists. Such a picture is still drawn clipped,
// as Draw tests ClipFigure itself; just the edits, the extent and the hits leave the clip figure
// out.
bool TBMPObject::ClipActive() const
{
    return ClipFigure && EditTarget != 0;
}

void TBMPObject::ForEachOwnedFigure(const std::function<void(TFigure&)>& visit)
{
    if (ClipFigure)
        visit(*ClipFigure);
    TFigure::ForEachOwnedFigure(visit);
}

// The clip figure's state has to follow, because its record is nested in this one and is reloaded
// along with it.
void TBMPObject::SetRestoring(bool value)
{
    Restoring = value;
    if (ClipFigure)
        ClipFigure->SetRestoring(value);
}

// Takes ownership and destroys a clip figure already there. The old clip region belonged to the
// former shape; the next Draw makes a new one.
void TBMPObject::AttachClipFigure(std::unique_ptr<TFigure> figure)
{
    ClipFigure = std::move(figure);
    SetClipRegion(0);
    InvalidateRegion();
    ShapeChanged = true;
}

// The caller becomes the owner and this picture is left without a clip figure; the result is null
// if there was none.
std::unique_ptr<TFigure> TBMPObject::ReleaseClipFigure()
{
    SetClipRegion(0);
    InvalidateRegion();
    ShapeChanged = true;
    return std::move(ClipFigure);
}

// ---- picture operations -----------------------------------------------------------------------

void TBMPObject::FlipHorizontal()
{
    // The pixels themselves are mirrored, so the flag merely records the state and Draw does not
    // pass it on. Flipping twice brings back both pixels and flag. Without a bitmap the flag still
    // changes.
    if (Bitmap) {
        Bitmap->SetTransparent(false);
        mirrorPixels(*Bitmap, true);
    }
    FlippedHorizontally = !FlippedHorizontally;
    ShapeChanged = true;
}

void TBMPObject::FlipVertical()
{
    if (Bitmap) {
        Bitmap->SetTransparent(false);
        mirrorPixels(*Bitmap, false);
    }
    FlippedVertically = !FlippedVertically;
    ShapeChanged = true;
}

void TBMPObject::SetTransparent(bool value)
{
    Transparent = value;
    ShapeChanged = true;
}

void TBMPObject::SetSkew()
{
    // From here on BuildHandles offers one handle per corner and DragKind reports a free
    // quadrilateral, unless an active clip figure takes over the handles.
    Skewed = true;
    ShapeChanged = true;
}

// ---- drawing ----------------------------------------------------------------------------------

void TBMPObject::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TColor frame = EffectivePenColor(grayed);
    const TDoublePoint p[4] = {GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)};
    if (grayed || !InDrawing) {
        // A box of plain lines: green and dashed for a rubber band, crossed
        // for a grayed picture.
        engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
        const TColor color = InDrawing ? frame : RubberBandColor;
        const int style = InDrawing ? 0 : 1;
        auto side = [&](const TDoublePoint& a, const TDoublePoint& b) {
            engine.DrawArrowLineXY(a, b, {1, style, color}, {});
        };
        // The remainder closes the box: for i = 3 the side runs from corner 4 back to corner 1.
        for (int i = 0; i < 4; ++i)
            side(p[i], p[(i + 1) % 4]);
        if (InDrawing) {
            side(p[0], p[2]);
            side(p[1], p[3]);
        }
        return;
    }
    engine.Canvas->Pen().Mode = pmCopy;
    // A new zoom makes the screen copy and the device region stale.
    const double scale = engine.ConvertedDim(1.0);
    // One unit converted to device size serves as the measure of the zoom. The test must come
    // before the ShapeChanged check below, or the old region would outlive a zoom.
    if (scale != DrawScale) {
        ShapeChanged = true;
        DrawScale = scale;
    }
    if (ShapeChanged)
        InvalidateRegion();
    if (ClipFigure) {
        // The clip shape is filled with the picture's brush colour and framed
        // with its pen; its region clips the picture.
        const TClipFigureDress dress(*ClipFigure, *this, frame);
        // The clip figure's region is dropped so that its Draw makes one for the present position
        // and zoom. The copy taken afterwards belongs to the picture and stays valid when the clip
        // figure drops its own.
        ClipFigure->InvalidateRegion();
        ClipFigure->Draw(engine, grayed);
        SetClipRegion(copyRegion(ClipFigure->RgnHandle));
        engine.SetClipRegion(ClipRegion);
    }
    // The cache and the flag go in by address, so the engine can replace the screen copy and reset
    // the flag once it is up to date.
    const TBitmapView view{Bitmap.get(), Transparent, Skewed, &CacheBitmap, &ShapeChanged};
    // With a clip figure the pen style is the clear one, since the frame was already drawn along
    // the clip shape and the picture's box should not get another.
    engine.DrawBitmapObject({p[0], p[1], p[2], p[3]},
                            {PenWidth, ClipFigure ? ClearPenStyle : PenStyle, frame}, view, RgnHandle);
    // Without this reset, whatever the engine draws next would still be clipped to this shape.
    if (ClipFigure)
        engine.SetClipRegion(0);
}

void TBMPObject::HandleBox(TDoublePoint corners[4]) const
{
    // When both are edited the handles surround the clip figure's extent, not the picture. The
    // corners are filled in the order of points 1 to 4: left top, right top, right bottom, left
    // bottom.
    if (ClipFigure && EditTarget == 2) {
        TDoubleRect r;
        ClipFigure->GetExtentRect(r);
        corners[0] = DoublePoint(r.Left, r.Top);
        corners[1] = DoublePoint(r.Right, r.Top);
        corners[2] = DoublePoint(r.Right, r.Bottom);
        corners[3] = DoublePoint(r.Left, r.Bottom);
        return;
    }
    for (int i = 0; i < 4; ++i)
        corners[i] = GetPointAt(i + 1);
}

void TBMPObject::BuildHandles(std::vector<TModPoint*>& list)
{
    if (!Drawing)
        return;
    TDoublePoint c[4];
    HandleBox(c);
    auto add = [&](uint8_t kind, uint8_t shape, TColor color, const TDoublePoint& p, int index) {
        if (TModPoint* handle =
                Drawing->AddModPoint(this, {kind, shape, color, 3, DoublePoint(p.X, p.Y), index}))
            list.push_back(handle);
    };
    // Here the handle index is the point number itself, 1 to 4, unlike the eight box handles
    // below.
    if (Skewed && !ClipActive()) {
        for (int i = 0; i < 4; ++i)
            add(hkNode, 1, Blue, c[i], i + 1);
        return;
    }
    const TColor color = EditTarget == 2 ? Red : Blue;
    // Indices run round the box from corner 1: odd ones are corners, even ones the middles of
    // sides. For k = 0 that is corner 1 as handle 1 and the middle of side 1-2 as handle 2; for k
    // = 3 it is corner 4 as 7 and the middle of side 4-1 as 8. HandleDragMove and ApplyHandleDrag
    // rely on this numbering.
    for (int k = 0; k < 4; ++k) {
        add(hkBox, 0, color, c[k], 2 * k + 1);
        add(hkBox, 0, color, MidPoint(c[k], c[(k + 1) % 4]), 2 * k + 2);
    }
}

void TBMPObject::Select()
{
    TFigure::Select();
    if (ClipFigure)
        ClipFigure->Select();
}

void TBMPObject::Deselect()
{
    TFigure::Deselect();
    if (ClipFigure)
        ClipFigure->Deselect();
}

void TBMPObject::DrawHandles(TQVDrawEngine& engine, bool grayed)
{
    // With the clip figure alone selected for editing, its own handles are shown in place of the
    // picture's.
    if (ClipFigure && EditTarget == 1)
        ClipFigure->DrawHandles(engine, grayed);
    else
        TFigure::DrawHandles(engine, grayed);
}

// ---- geometry ---------------------------------------------------------------------------------

void TBMPObject::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    if (ClipActive())
        ClipFigure->GetExtent(maxX, maxY, minX, minY);
    else
        CornerExtent(*this, maxX, maxY, minX, minY);
}

void TBMPObject::Move(double dx, double dy)
{
    // Together the two tests cover the cases: without a clip figure or with EditTarget 0 the
    // picture moves alone, with 1 the clip figure alone, with 2 both. Rotate and Scale follow the
    // same pattern.
    if (!ClipActive() || EditTarget == 2)
        TFigure::Move(dx, dy);
    if (ClipActive())
        ClipFigure->Move(dx, dy);
}

void TBMPObject::Rotate(const TDoublePoint& centre, double angle)
{
    if (!ClipActive() || EditTarget == 2)
        TFigure::Rotate(centre, angle);
    if (ClipActive())
        ClipFigure->Rotate(centre, angle);
    ShapeChanged = true;
}

void TBMPObject::Scale(const TDoublePoint& centre, double sx, double sy)
{
    if (!ClipActive() || EditTarget == 2)
        TFigure::Scale(centre, sx, sy);
    if (ClipActive())
        ClipFigure->Scale(centre, sx, sy);
    ShapeChanged = true;
}

void TBMPObject::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    // The clip figure follows EditTarget as it does for the other edits, so
    // that a mirrored picture keeps its clip shape over it.
    if (ClipActive())
        ClipFigure->Mirror(p1, p2);
    // Editing the clip figure alone must leave the picture's corners and pixels as they are.
    if (ClipActive() && EditTarget == 1)
        return;
    TFigure::Mirror(p1, p2);
    const double dx = std::fabs(p2.X - p1.X);
    const double dy = std::fabs(p2.Y - p1.Y);
    // The absolute differences bring the axis's slope into 0 to 90 degrees, and up to 45 it counts
    // as level. An axis from (0, 0) to (10, 2) gives about 11 degrees and a vertical flip. An
    // upright axis has dx = 0, which is caught before the division and counts as 90, giving a
    // horizontal flip.
    const double a = dx == 0 ? std::numbers::pi / 2 : std::atan(dy / dx);
    if (a <= std::numbers::pi / 4) {
        FlipVertical();
    } else {
        FlipHorizontal();
        // The corners change sides with the pixels.
        auto swapPoints = [this](int a, int b) {
            // Take a box from X 10 to 30 mirrored about X = 0: corner 1 lands at -10 and corner 2
            // at -30. The exchange makes corner 1 the left one again, at -30. The base points are
            // exchanged too so that they keep matching the corners.
            const TDoublePoint pa = GetPointAt(a), pb = GetPointAt(b);
            SetPointAt(a, pb);
            SetPointAt(b, pa);
            const TDoublePoint ba = GetBasePoint(a), bb = GetBasePoint(b);
            SetBasePoint(a, bb);
            SetBasePoint(b, ba);
        };
        swapPoints(1, 2);
        swapPoints(3, 4);
    }
    ShapeChanged = true;
}

void TBMPObject::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    // The clip figure lives in the same page.
    if (ClipFigure)
        ClipFigure->FlipAxes(vertZero, horzZero);
    // EditTarget is not consulted here, unlike in Mirror: a change of the page's axes concerns
    // both figures whichever one is being edited.
    TFigure::FlipAxes(vertZero, horzZero);
    ShapeChanged = true;
}

bool TBMPObject::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    if (ClipActive()) {
        // The clip figure answers with the region it had when the picture
        // last drew it (a copy of its own), dressed as the picture draws it.
        const TClipFigureDress dress(*ClipFigure, *this, EffectivePenColor(false));
        // The clip figure's present region has to go before its handle is overwritten, or it would
        // leak. It then gets a copy because both figures delete their own region. Before the first
        // Draw ClipRegion is 0, and so is the copy.
        ClipFigure->InvalidateRegion();
        ClipFigure->RgnHandle = copyRegion(ClipRegion);
        return ClipFigure->HitTest(x, y);
    }
    return HitTestRegion(x, y);
}

// ---- creation ---------------------------------------------------------------------------------

std::unique_ptr<TFigure> TBMPObject::CreateTracer(double x, double y) const
{
    // No file name and inDrawing false give a bare box of no size at the pointer, without bitmaps.
    return CreateFromFile({}, x, y, nullptr, false, nullptr);
}

bool TBMPObject::TraceClick(int, double, double)
{
    return true;
}

std::unique_ptr<TFigure> TBMPObject::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const std::string fileName = Dialogs().OpenPicture("Open Picture", making.Options.PictureFolder);
    // A cancelled dialog gives an empty name, and no figure is created.
    if (fileName.empty())
        return nullptr;
    const TDoublePoint p = tracer.GetPointAt(1);
    const std::string ext = upperExtension(fileName);
    std::unique_ptr<TFigure> figure;
    // The extension was put in capitals, so "photo.wmf" and "photo.WMF" take the same way. A
    // metafile without a registered maker leaves figure null, which is returned as it is.
    if (ext == ".WMF" || ext == ".EMF") {
        if (const TMetafileFigureMaker& maker = MetafileFigureMaker())
            figure = maker(fileName, p.X, p.Y, making.Layer, true, making.Drawing);
    } else {
        figure = CreateFromFile(fileName, p.X, p.Y, making.Layer, true, making.Drawing);
    }
    if (figure)
        figure->Diagonal = true;
    return figure;
}

std::unique_ptr<TFigure> TBMPObject::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto copy = TFigure::New<TBMPObject>(Layer, InDrawing, Drawing);
    // This sets up a valid box; the loop below then overwrites the points and base points one by
    // one, which also carries over rotated or skewed corners.
    copy->PlaceCorners(b.X, b.Y, 0, 0, 0);
    copy->FileName = FileName;
    copy->Angle = Angle;
    for (int i = 1; i <= 4; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    // The copy gets its own TBitmap and its own clip figure, so the two pictures can be edited and
    // destroyed independently. The screen copy and the clip region are not carried over; the
    // copy's first Draw makes them. A field added to the class has to be added to this list as
    // well.
    if (Bitmap)
        copy->Bitmap = std::make_unique<TBitmap>(*Bitmap);
    copy->RotationCentre = RotationCentre;
    copy->FlippedVertically = FlippedVertically;
    copy->FlippedHorizontally = FlippedHorizontally;
    copy->SetTransparent(Transparent);
    if (ClipFigure)
        copy->ClipFigure = ClipFigure->Clone();
    copy->SetRotationAngle(RotationAngle());
    // The skew, the pen, the brush and the flags drags keep go with the copy.
    copy->Skewed = Skewed;
    copy->ReservedFlag = ReservedFlag;
    copy->Diagonal = Diagonal;
    copy->PenWidth = PenWidth;
    copy->PenColor = PenColor;
    copy->PenStyle = PenStyle;
    copy->BrushColor = BrushColor;
    copy->BrushStyle = BrushStyle;
    copy->ShapeChanged = true;
    return copy;
}

// ---- handle drags -----------------------------------------------------------------------------

uint8_t TBMPObject::DragKind() const
{
    // The free form applies just while the handles belong to the picture; an active clip figure is
    // stretched as a box even if the picture is skewed.
    return Skewed && !ClipActive() ? skFreeQuad : skBox;
}

std::unique_ptr<TFigure> TBMPObject::CreateDragCopy()
{
    if (!ClipActive())
        return TFigure::CreateDragCopy();
    TDoubleRect r;
    // The drag box is the clip figure's extent, as GetExtent answers with that while the clip is
    // active. CreateFromFile has already put corner 1 at the left top; the other three are set
    // here.
    GetExtentRect(r);
    auto copy = CreateFromFile({}, r.Left, r.Top, nullptr, false, nullptr);
    copy->SetPointAt(2, DoublePoint(r.Right, r.Top));
    copy->SetPointAt(3, DoublePoint(r.Right, r.Bottom));
    copy->SetPointAt(4, DoublePoint(r.Left, r.Bottom));
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TBMPObject::HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t flags)
{
    if (!ClipActive()) {
        TFigure::HandleDragMove(drawing, handle, copy, x, y, flags);
        return;
    }
    if (!handle || !copy)
        return;
    const int index = handle->Index;
    auto setX = [&](int n) { copy->SetPointAt(n, DoublePoint(x, copy->GetPointAt(n).Y)); };
    auto setY = [&](int n) { copy->SetPointAt(n, DoublePoint(copy->GetPointAt(n).X, y)); };
    // The handle number tells which sides follow the pointer: 3 to 5 the right, 1, 7 and 8 the
    // left, 1 to 3 the top, 5 to 7 the bottom. Corner handle 3 moves the right side and the top,
    // so corner 4 stays fixed; handle 4 changes X alone. Moving both ends of a side keeps the box
    // rectangular.
    if (index >= 3 && index <= 5) {
        setX(2);
        setX(3);
    }
    if (index == 1 || index == 7 || index == 8) {
        setX(1);
        setX(4);
    }
    if (index >= 1 && index <= 3) {
        setY(1);
        setY(2);
    }
    if (index >= 5 && index <= 7) {
        setY(3);
        setY(4);
    }
}

void TBMPObject::ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                                 uint8_t flags)
{
    if (!ClipActive()) {
        TFigure::ApplyHandleDrag(drawing, handle, copy, x, y, flags);
        return;
    }
    if (handle) {
        // The drop is turned into a scaling about the opposite side. With the box from X 10 to 30
        // and handle 4 dropped at 40, dx is 10, the width 20 and sx 10 / 20 + 1 = 1.5 about X =
        // 10. Handle 8 dropped at 0 gives the same factor about X = 30. A middle handle leaves the
        // other direction at factor 1.
        TDoubleRect r;
        (handle->Figure ? handle->Figure : this)->GetExtentRect(r);
        const int index = handle->Index;
        double dx = 0, dy = 0;
        TDoublePoint fixed = DoublePoint(r.Left, r.Top);
        if (index >= 3 && index <= 5) {
            dx = x - r.Right;
            fixed.X = r.Left;
        } else if (index == 1 || index == 7 || index == 8) {
            dx = r.Left - x;
            fixed.X = r.Right;
        }
        if (index >= 1 && index <= 3) {
            dy = y - r.Top;
            fixed.Y = r.Bottom;
        } else if (index >= 5 && index <= 7) {
            dy = r.Bottom - y;
            fixed.Y = r.Top;
        }
        // A box without width or height has nothing to stretch along it.
        const double w = r.Right - r.Left;
        const double h = r.Top - r.Bottom;
        const double sx = dx == 0 || w == 0 ? 1 : dx / w + 1;
        const double sy = dy == 0 || h == 0 ? 1 : dy / h + 1;
        // Scale applies EditTarget itself, so the drag reaches the clip figure alone or both
        // figures.
        Scale(fixed, sx, sy);
    }
    InvalidateRegion();
    ShapeChanged = true;
}

// ---- magic wand -------------------------------------------------------------------------------

void TBMPObject::MagicWandOutline(TDoublePointArr& points, bool& closed, double x, double y, double tolerance)
{
    // The outputs are cleared first, so the early returns below leave an empty, open outline.
    points.clear();
    closed = false;
    if (!Drawing || !Bitmap || Bitmap->Empty())
        return;
    TQVDrawEngine& engine = Drawing->Engine();
    TDoublePoint c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = engine.ConvertedPoint(GetPointAt(i + 1));
    const TDoublePoint pointer = engine.ConvertedPoint(DoublePoint(x, y));
    // Screen order: corner 1 left of corner 2, and above corner 4.
    if (c[0].X > c[1].X) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    if (c[0].Y > c[3].Y) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
    }
    const int64_t left = Round(c[0].X);
    const int64_t top = Round(c[0].Y);
    // The sums are done in 64 bits because a strongly magnified box can be large, and seedX *
    // width below multiplies two such sizes.
    const int64_t boxWidth = int64_t(Round(c[1].X)) - left;
    const int64_t boxHeight = int64_t(Round(c[2].Y)) - top;
    const int64_t seedX = int64_t(Round(pointer.X)) - left;
    const int64_t seedY = int64_t(Round(pointer.Y)) - top;
    // This also rejects a box without area, so the divisions by boxWidth and boxHeight that follow
    // cannot be by zero.
    if (boxWidth <= 0 || boxHeight <= 0 || seedX < 0 || seedY < 0 || seedX >= boxWidth || seedY >= boxHeight)
        return;

    // The box's pixels, but never more than the picture has: a zoomed-in
    // picture is searched at its own size and the outline scaled back.
    const int width = int(std::min<int64_t>(boxWidth, Bitmap->Width()));
    const int height = int(std::min<int64_t>(boxHeight, Bitmap->Height()));
    // At the picture's own size the search reads its bitmap directly; otherwise it reads a reduced
    // copy, and the picture stays unchanged.
    TBitmap* work = Bitmap.get();
    std::unique_ptr<TBitmap> stretched;
    if (width != Bitmap->Width() || height != Bitmap->Height()) {
        stretched = std::make_unique<TBitmap>(width, height);
        stretched->Canvas().StretchBlt(0, 0, width, height, *Bitmap, 0, 0, Bitmap->Width(), Bitmap->Height(),
                                       SRCCOPY);
        work = stretched.get();
    }
    // For a box 800 device pixels wide and a picture of 200, width is 200 and scaleX 4; a seed at
    // 402 becomes pixel 402 * 200 / 800 = 100. If the box is just 100 wide, width is 100 and
    // scaleX 1.
    const double scaleX = double(boxWidth) / width;
    const double scaleY = double(boxHeight) / height;
    const int sx = int(std::min<int64_t>(width - 1, seedX * width / boxWidth));
    const int sy = int(std::min<int64_t>(height - 1, seedY * height / boxHeight));

    tbool2darray mask(size_t(width) + 5, std::vector<bool>(size_t(height) + 5, false));
    MagicWand(*work, sx, sy, mask, tolerance, work->Pixel(sx, sy));
    // From here on work may point to a destroyed bitmap and must not be used; the outline needs
    // the mask alone.
    stretched.reset();
    // The outline is traced one pixel in from the mask's border, where no
    // pixel counts as an edge: an area that reaches the picture's top or left
    // side is framed there too.
    tbool2darray framed(mask.size() + 2, std::vector<bool>(size_t(height) + 7, false));
    for (size_t x = 0; x < mask.size(); ++x)
        for (size_t y = 0; y < mask[x].size(); ++y)
            framed[x + 1][y + 1] = mask[x][y];
    mask = {};
    TPointArray outline;
    TraceMaskOutline(framed, outline, closed);
    framed = {};

    points.reserve(outline.size());
    for (const TPoint& p : outline) {
        // The 1 taken off undoes the shift into the framed mask. With scaleX 4, an outline point
        // at X 101 becomes 400 device pixels from the box's left side. DeConvertPoint then changes
        // the values in place into drawing coordinates.
        double px = (p.X - 1) * scaleX + double(left);
        double py = (p.Y - 1) * scaleY + double(top);
        double pz = 0;
        engine.DeConvertPoint(px, py, pz);
        points.push_back(DoublePoint(px, py));
    }
}

// ---- popup ------------------------------------------------------------------------------------

void TBMPObject::AddPopupItems(TPopupItems& menu, int& id)
{
    // The ids are fixed offsets from this first one: 0 to 3 for the picture, 4 to 6 for the
    // selection, 7 onwards for the clip figure. PopupItemClick decodes the same offsets, so both
    // have to change together.
    SetFirstPopupId(id);
    const bool active = ClipActive();
    if (!active) {
        menu.push_back({"Transparent", id, Transparent});
        menu.push_back({"Flip Vertical", id + 1, false});
        menu.push_back({"Flip Horizontal", id + 2, false});
        menu.push_back({"Skew Bitmap", id + 3, false});
    }
    if (!ClipFigure) {
        id += 4;
        return;
    }
    if (!active)
        menu.push_back({"-", -1, false});
    // The offsets stay 4 to 6 even when the four picture entries are left out, so an entry keeps
    // its meaning in either menu.
    menu.push_back({"Select Bitmap", id + 4, EditTarget == 0});
    menu.push_back({"Select Clip Figure", id + 5, EditTarget == 1});
    menu.push_back({"Select Group", id + 6, EditTarget == 2});
    int next = id + 7;
    if (EditTarget == 1) {
        menu.push_back({"-", -1, false});
        // The clip figure counts next on past its own entries, and id then ends behind them for
        // whoever adds to the menu after this.
        ClipFigure->AddPopupItems(menu, next);
    }
    id = next;
}

void TBMPObject::PopupItemClick(int id)
{
    const int k = id - FirstPopupId();
    switch (k) {
    case 0: SetTransparent(!Transparent); break;
    case 1: FlipVertical(); break;
    case 2: FlipHorizontal(); break;
    case 3: SetSkew(); break;
    case 4:
    case 5:
    case 6:
        // The clip figure may be absent, and then there is nothing to choose between, so
        // EditTarget keeps its value.
        if (!ClipFigure)
            break;
        EditTarget = uint8_t(k - 4);
        // The handles show what the edits now reach.
        RefreshHandles();
        break;
    default:
        // The id is passed on whole and not as k, because the clip figure subtracts the first id
        // of its own entries.
        if (ClipFigure)
            ClipFigure->PopupItemClick(id);
        break;
    }
}

// ---- record -----------------------------------------------------------------------------------

void TBMPObject::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedString(tagFileName, stream, FileName);
    WriteTaggedBool(tagFlippedVertically, stream, FlippedVertically);
    WriteTaggedBool(tagFlippedHorizontally, stream, FlippedHorizontally);
    WriteTaggedBool(tagTransparent, stream, Transparent);
    WriteTaggedBool(tagSkewed, stream, Skewed);
    WriteTaggedBool(tagReservedFlag, stream, ReservedFlag);
    // An empty picture is an empty block.
    TMemoryStream bmp;
    // A missing bitmap is treated like an empty one: the block is written with length 0, and
    // SetStreamProperty turns that back into an empty bitmap.
    if (Bitmap && !Bitmap->Empty())
        SaveBitmapToStream(bmp, *Bitmap, 24);
    WriteTaggedStream(tagBitmap, stream, bmp);
    // The clip figure is stored as a complete record nested in one block. Without a clip figure no
    // block is written. EditTarget is not part of the record.
    if (ClipFigure) {
        const std::vector<uint8_t> record = FigureRecordBytes(*ClipFigure);
        WriteTaggedBlock(tagClipFigure, stream, record.data(), int64_t(record.size()));
    }
}

void TBMPObject::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    bool flag;
    switch (tag) {
    case tagFlippedVertically:
        // A value that ReadBool rejects leaves the field as it was; the other flags are handled
        // alike.
        if (record::ReadBool(data, size, flag))
            FlippedVertically = flag;
        break;
    case tagFlippedHorizontally:
        if (record::ReadBool(data, size, flag))
            FlippedHorizontally = flag;
        break;
    case tagTransparent:
        if (record::ReadBool(data, size, flag))
            SetTransparent(flag);
        break;
    case tagSkewed:
        if (record::ReadBool(data, size, flag))
            Skewed = flag;
        break;
    case tagReservedFlag:
        if (record::ReadBool(data, size, flag))
            ReservedFlag = flag;
        break;
    case tagBitmap: {
        // Hostile bytes: the checked BMP reader, under its pixel cap.
        if (size <= 0 || !data) {
            Bitmap = std::make_unique<TBitmap>();
        } else {
            Bitmap = ReadBmpBitmap(static_cast<const uint8_t*>(data), size_t(size));
            Bitmap->SetPixelFormat(pf24bit);
        }
        // The old screen copy shows the former pixels, so it is replaced along with the bitmap.
        CacheBitmap = std::make_unique<TBitmap>();
        ShapeChanged = true;
        break;
    }
    case tagClipFigure: {
        // A whole figure record, read in place (no copy at any depth);
        // nesting is capped by the record reader.
        TViewStream record{std::span<const uint8_t>(static_cast<const uint8_t*>(data), size_t(std::max<int64_t>(size, 0)))};
        if (Restoring) {
            // The clip figure there is takes the record's state; without
            // one, or with a record of another class, nothing changes: no
            // clip figure comes or goes.
            if (!ClipFigure || ReadStreamString(record) != ClipFigure->ClassName())
                break;
            // Comparing the class name has moved the read position past it. ReloadFigure needs the
            // record from its beginning.
            record.SetPosition(0);
            ReloadFigure(*ClipFigure, record);
        } else {
            ClipFigure = ReadFigure(record, Layer, Drawing, InDrawing);
        }
        // The region still has the shape from before the record was read; the next Draw makes one
        // that fits.
        SetClipRegion(0);
        break;
    }
    case tagFileName: FileName = data ? std::string(static_cast<const char*>(data)) : std::string(); break;
    default: break;
    }
}

} // namespace orvane
