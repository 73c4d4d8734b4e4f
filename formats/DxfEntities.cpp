/*
 * Holds the working half of the DXF model: the vector and matrix arithmetic, the constructors that
 * turn raw file values into stored ones, and the block, extents and layer logic. Constructors
 * convert degrees to radians, colour numbers to display colours and extrusions to matrices. Layers
 * take ownership of entities and sort them into lists by class name. Inserts first find their
 * blocks through ResolveBlocks, which also refuses circles and excessive depth; CountOutput
 * recurses through the same links and so has to run after it. Extents use the stored coordinates
 * and do not apply an entity's Matrix.
 */
#include "formats/DxfEntities.h"

#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace orvane {

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// Ceiling for the output counts. Two values up to 2^60 still add up within int64_t, so nested
// inserts can multiply their counts without overflow.
constexpr int64_t CountCap = int64_t(1) << 60;

int64_t capped(int64_t a, int64_t b)
{
    // Compares by subtraction so that the sum is formed only when it fits under the cap. B must
    // lie between 0 and CountCap.
    return a > CountCap - b ? CountCap : a + b;
}

// Resets a block's state when its resolution fails part way.
template <typename T>
struct TRestoreOnThrow {
    T& target;
    T value;
    bool done = false;
    ~TRestoreOnThrow()
    {
        // Runs on every way out of the scope, so done must be set as the last step of the success
        // path; otherwise the finished state is overwritten.
        if (!done)
            target = value;
    }
};

} // namespace

// ---- vectors and matrices ------------------------------------------------------------------

TDoublePoint DxfPoint(double x, double y, double z)
{
    return {x, y, z};
}

TDoublePoint DxfSub(const TDoublePoint& a, const TDoublePoint& b)
{
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TDoublePoint DxfAdd(const TDoublePoint& a, const TDoublePoint& b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

TDoublePoint DxfCross(const TDoublePoint& a, const TDoublePoint& b)
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

TDoublePoint DxfNormalise(const TDoublePoint& a)
{
    const double length = std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
    // The negated comparison also catches NaN. The fixed fallback spares callers a division by
    // zero and still gives them a unit vector.
    if (!(length > 0) || !std::isfinite(length))
        return {0, 0, 1};
    return {a.X / length, a.Y / length, a.Z / length};
}

// The box must start inverted or at a real point, or its initial values count as part of it. With
// this argument order std::max and std::min keep the old bound when a coordinate of P is NaN.
void DxfGrowBox(TDoublePoint& max, TDoublePoint& min, const TDoublePoint& p)
{
    max.X = std::max(max.X, p.X);
    max.Y = std::max(max.Y, p.Y);
    max.Z = std::max(max.Z, p.Z);
    min.X = std::min(min.X, p.X);
    min.Y = std::min(min.Y, p.Y);
    min.Z = std::min(min.Z, p.Z);
}

TDxfMatrix DxfIdentity()
{
    TDxfMatrix m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}

// Counter-clockwise for row vectors: at 90 degrees (1, 0) becomes (c, s) = (0, 1). Swapping the
// signs of the two sines would turn the other way.
TDxfMatrix DxfRotateZ(double radians)
{
    TDxfMatrix m = DxfIdentity();
    const double c = std::cos(radians), s = std::sin(radians);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

TDxfMatrix DxfScale(const TDoublePoint& s)
{
    TDxfMatrix m = DxfIdentity();
    m[0][0] = s.X;
    m[1][1] = s.Y;
    m[2][2] = s.Z;
    return m;
}

TDxfMatrix DxfTranslate(const TDoublePoint& t)
{
    TDxfMatrix m = DxfIdentity();
    m[3][0] = t.X;
    m[3][1] = t.Y;
    m[3][2] = t.Z;
    return m;
}

// Takes coordinates measured along the three axes to the system the axes are given in: (a, b, c)
// becomes a*x + b*y + c*z.
TDxfMatrix DxfAxes(const TDoublePoint& x, const TDoublePoint& y, const TDoublePoint& z)
{
    TDxfMatrix m = DxfIdentity();
    m[0] = {x.X, x.Y, x.Z, 0};
    m[1] = {y.X, y.Y, y.Z, 0};
    m[2] = {z.X, z.Y, z.Z, 0};
    return m;
}

TDxfMatrix DxfMultiply(const TDxfMatrix& a, const TDxfMatrix& b)
{
    TDxfMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    return r;
}

TDoublePoint DxfTransform(const TDoublePoint& p, const TDxfMatrix& m)
{
    return {p.X * m[0][0] + p.Y * m[1][0] + p.Z * m[2][0] + m[3][0],
            p.X * m[0][1] + p.Y * m[1][1] + p.Z * m[2][1] + m[3][1],
            p.X * m[0][2] + p.Y * m[1][2] + p.Z * m[2][2] + m[3][2]};
}

// The order matters: an entity's own matrix applies first and the surrounding insert's after it.
// Swapping the factors would move nested content before it is placed in its own block.
TDxfOptMatrix CombineMatrices(const TDxfMatrix* own, const TDxfOptMatrix& outer)
{
    if (!own)
        return outer;
    if (!outer)
        return *own;
    return DxfMultiply(*own, *outer);
}

// Crosses N with world Y when N is almost vertical, else with world Z, because a cross product
// with a nearly parallel vector is too short to give a reliable direction. N = (0, 0, 1) gives the
// axes (1, 0, 0) and (0, 1, 0); N = (0, 0, -1) gives (-1, 0, 0) and (0, 1, 0).
void DxfArbitraryAxes(const TDoublePoint& n, TDoublePoint& ax, TDoublePoint& ay)
{
    constexpr double limit = 1.0 / 64.0;
    if (std::fabs(n.X) < limit && std::fabs(n.Y) < limit)
        ax = DxfNormalise(DxfCross(DxfPoint(0, 1, 0), n));
    else
        ax = DxfNormalise(DxfCross(DxfPoint(0, 0, 1), n));
    ay = DxfNormalise(DxfCross(n, ax));
}

// ---- colours -------------------------------------------------------------------------------

TColor DxfColour(int32_t number)
{
    // Entries are $00BBGGRR, so 0x0000FF is red. Numbers wrap round the 13 entries: 3, -3 and 16
    // all give entry 3, green. Widening to 64 bits before taking the absolute value keeps the
    // lowest int32_t from overflowing.
    static constexpr TColor table[13] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x800080,
                                         0x000000, 0x008080, 0xFF00FF, 0x808000, 0x808080, 0x808080};
    // A layer switched off keeps its colour negated.
    return table[std::llabs(int64_t(number)) % 13];
}

// ---- the base ------------------------------------------------------------------------------

void DXF_Entity::SetExtrusion(const TDoublePoint& extrusion)
{
    Extrusion = extrusion;
    // The default direction needs no matrix, and null stands for the identity. The reset also
    // drops a matrix left by an earlier direction.
    if (extrusion == DxfPoint(0, 0, 1)) {
        Matrix.reset();
        return;
    }
    TDoublePoint ax, ay;
    DxfArbitraryAxes(extrusion, ax, ay);
    // The extrusion goes in as the third axis without being normalised, so it has to arrive with
    // unit length or heights are scaled.
    Matrix = std::make_unique<TDxfMatrix>(DxfAxes(ax, ay, extrusion));
}

void DXF_Entity::SetColourNumber(int32_t number)
{
    // The raw number is kept beside the colour because DXF_Layer::AddEntity looks at it for the
    // by-block and by-layer values.
    ColourNumber = number;
    Colour = DxfColour(number);
}

// ---- points, texts, attributes ---------------------------------------------------------------

Point_::Point_(const TDoublePoint& extrusion, int32_t colourNumber, const TDoublePoint& point) : Point(point)
{
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

void Point_::GrowExtents(TDoublePoint& max, TDoublePoint& min) const
{
    DxfGrowBox(max, min, Point);
}

Text_::Text_(const TDoublePoint& extrusion, int horizontalAlignment, int32_t colourNumber, double height,
             std::string text, const TDoublePoint& alignPoint, const TDoublePoint& insertionPoint)
    : Height(height), Text(std::move(text)), AlignPoint(alignPoint)
{
    (void)horizontalAlignment;
    Point = insertionPoint;
    // An alignment point at the origin counts as not given, and the text then aligns at its
    // insertion point.
    if (AlignPoint == DxfPoint(0, 0, 0))
        AlignPoint = insertionPoint;
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

// The inherited Text holds the tag, while the attribute's content goes to Value. Bit 1 of the
// flags hides the attribute.
Attrib_::Attrib_(const TDoublePoint& extrusion, int32_t colourNumber, double height, int horizontalAlignment,
                 int32_t flags, std::string value, std::string tag, const TDoublePoint& alignPoint,
                 const TDoublePoint& insertionPoint)
    : Text_(extrusion, horizontalAlignment, colourNumber, height, std::move(tag), alignPoint, insertionPoint),
      Value(std::move(value)), Visible((flags & 1) == 0)
{
}

Attdef_::Attdef_(const TDoublePoint& extrusion, int32_t colourNumber, double height, int horizontalAlignment,
                 int32_t flags, const std::string& prompt, std::string defaultValue, std::string tag,
                 const TDoublePoint& alignPoint, const TDoublePoint& insertionPoint)
    : Attrib_(extrusion, colourNumber, height, horizontalAlignment, flags, std::move(defaultValue), std::move(tag),
              alignPoint, insertionPoint)
{
    (void)prompt;
}

// ---- inserts and blocks ----------------------------------------------------------------------

Insert_::Insert_(const TDoublePoint& extrusion, std::string blockName,
                 std::vector<std::unique_ptr<Attrib_>> attributes, int32_t colourNumber, double rotationDegrees,
                 const TDoublePoint& scale, const TDoublePoint& insertionPoint)
    : BlockName(std::move(blockName)), Attributes(std::move(attributes)), Scale(scale),
      Rotation(rotationDegrees * DegToRad)
{
    if (Attributes.size() > size_t(MaxAttributes))
        throw std::runtime_error("This version only handles " + std::to_string(MaxAttributes) + " ATTRIBs");
    // Point must be set before SetExtrusion, which in this class builds the whole transform from
    // Scale, Rotation and Point. Changing one of these later leaves Matrix stale until
    // SetExtrusion is called again.
    Point = insertionPoint;
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

void Insert_::SetExtrusion(const TDoublePoint& extrusion)
{
    Extrusion = extrusion;
    TDoublePoint ax, ay;
    DxfArbitraryAxes(extrusion, ax, ay);
    // Factors apply from left to right. With scale 2, rotation 90 degrees, insertion point (10, 0)
    // and the default extrusion, (1, 0) goes to (2, 0), then (0, 2), then (10, 2). The insertion
    // point is itself in the insert's OCS, so the axes come last.
    TDxfMatrix m = DxfMultiply(DxfScale(Scale), DxfRotateZ(Rotation));
    m = DxfMultiply(m, DxfTranslate(Point));
    m = DxfMultiply(m, DxfAxes(ax, ay, extrusion));
    Matrix = std::make_unique<TDxfMatrix>(m);
}

void Insert_::CountOutput(int64_t& figures, int64_t& points) const
{
    for (const auto& attribute : Attributes)
        attribute->CountOutput(figures, points);
    // An insert without a resolved block adds only its attributes. The block's totals go through
    // local counters, so they can be capped when added.
    if (Block) {
        int64_t f = 0, p = 0;
        Block->CountOutput(f, p);
        figures = capped(figures, f);
        points = capped(points, p);
    }
}

void Insert_::ResolveBlocks(const std::unordered_map<std::string, Block_*>& blocks, int depth)
{
    // An insert without a block name is no error; it is passed over and its Block is left as it
    // is.
    if (BlockName.empty())
        return;
    if (!Block) {
        const auto found = blocks.find(BlockName);
        if (found == blocks.end())
            throw std::runtime_error("Block reference " + BlockName + " not found");
        Block = found->second;
    }
    // Descends even when Block was already known, since the same block may now be reached at a
    // greater depth. The block itself returns early once it is resolved.
    Block->ResolveBlocks(blocks, depth + 1);
}

Block_::Block_(std::string name, const TDoublePoint& basePoint) : Name(std::move(name)), BasePoint(basePoint)
{
    // Moves the base point to the origin, so that the insert's transform brings it to the
    // insertion point. A base point at the origin leaves Matrix null.
    if (!(basePoint == DxfPoint(0, 0, 0)))
        Matrix = std::make_unique<TDxfMatrix>(DxfTranslate(DxfPoint(-basePoint.X, -basePoint.Y, -basePoint.Z)));
}

void Block_::ResolveBlocks(const std::unordered_map<std::string, Block_*>& blocks, int depth)
{
    // Checked before the early return, so a resolved block is tested with everything below it
    // without another walk. A block of height 62 passes at depth 2 (64) and is refused at depth 3
    // (65). During the first walk height_ is still 0 and depth alone counts.
    if (depth + height_ > MaxBlockNesting)
        throw std::runtime_error("Blocks are nested more than " + std::to_string(MaxBlockNesting)
                                 + " levels deep at block " + Name);
    if (state_ == bsResolved)
        return;
    // Meeting a block whose own resolution is still running means that a chain of inserts has led
    // back to it.
    if (state_ == bsResolving)
        throw std::runtime_error("Block " + Name + " inserts itself");
    // A throw further down puts the state back to bsOpen, so a later attempt starts afresh instead
    // of reporting a circle that is not there.
    TRestoreOnThrow<TState> restore{state_, bsOpen};
    state_ = bsResolving;
    int height = 0;
    for (const auto& entity : Entities)
        if (auto* insert = dynamic_cast<Insert_*>(entity.get())) {
            // Passes this block's own depth; the insert adds one for the block it refers to. That
            // block's height_ is final when the call returns, so a block without inserts has
            // height 0 and one that inserts it has height 1.
            insert->ResolveBlocks(blocks, depth);
            if (insert->Block)
                height = std::max(height, insert->Block->height_ + 1);
        }
    height_ = height;
    state_ = bsResolved;
    restore.done = true;
}

void Block_::CountOutput(int64_t& figures, int64_t& points) const
{
    // The totals are kept after the first call, so a block is walked once however many inserts use
    // it; ten levels of ten inserts each would otherwise mean billions of visits. Entities added
    // after that call are not counted.
    if (!counted_) {
        // Resolution saw to it that blocks do not insert themselves.
        int64_t f = 0, p = 0;
        for (const auto& entity : Entities) {
            int64_t ef = 0, ep = 0;
            entity->CountOutput(ef, ep);
            f = capped(f, ef);
            p = capped(p, ep);
        }
        figures_ = f;
        points_ = p;
        counted_ = true;
    }
    figures = capped(figures, figures_);
    points = capped(points, points_);
}

// ---- lines, circles, arcs --------------------------------------------------------------------

Line_::Line_(const TDoublePoint& start, int32_t colourNumber, const TDoublePoint& end) : EndPoint(end)
{
    // No extrusion is set, so Matrix stays null and both ends are taken as world coordinates.
    Point = start;
    SetColourNumber(colourNumber);
}

void Line_::GrowExtents(TDoublePoint& max, TDoublePoint& min) const
{
    DxfGrowBox(max, min, Point);
    DxfGrowBox(max, min, EndPoint);
}

Circle_::Circle_(const TDoublePoint& extrusion, int32_t colourNumber, double radius, const TDoublePoint& centre)
    : Radius(radius)
{
    Point = centre;
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

void Circle_::GrowExtents(TDoublePoint& max, TDoublePoint& min) const
{
    // Two opposite corners of the square around the circle are enough, as the box grows on each
    // axis separately.
    DxfGrowBox(max, min, DxfAdd(Point, DxfPoint(Radius, Radius, 0)));
    DxfGrowBox(max, min, DxfSub(Point, DxfPoint(Radius, Radius, 0)));
}

Arc_::Arc_(const TDoublePoint& extrusion, int32_t colourNumber, double radius, double startDegrees,
           double endDegrees, const TDoublePoint& centre)
    : StartAngle(startDegrees * DegToRad), EndAngle(endDegrees * DegToRad)
{
    Radius = radius;
    Point = centre;
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

void Arc_::GrowExtents(TDoublePoint& max, TDoublePoint& min) const
{
    auto at = [&](double radians) {
        return DxfAdd(Point, DxfPoint(Radius * std::cos(radians), Radius * std::sin(radians), 0));
    };
    DxfGrowBox(max, min, at(StartAngle));
    DxfGrowBox(max, min, at(EndAngle));
    // The multiples of 90 degrees the arc passes, counter-clockwise, with
    // the angles to the nearest whole degree brought into 0..359.
    auto degrees = [](double radians) {
        // Brings the angle into one turn before rounding. A value that is not finite becomes 0,
        // because converting it to an integer is undefined. The final modulo is needed as 359.7
        // rounds to 360, which must become 0.
        double d = std::fmod(radians / DegToRad, 360.0);
        if (!std::isfinite(d))
            return int64_t(0);
        if (d < 0)
            d += 360;
        return int64_t(Round(d)) % 360;
    };
    const int64_t start = degrees(StartAngle), end = degrees(EndAngle);
    // Starts at the first multiple of 90 after the start angle and stops before the first one at
    // or after the end. From 30 to 200 degrees, quadrant is 90 and stop is 270, so 90 and 180 are
    // added. From 300 to 45, quadrant wraps to 0 and stop is 90, so only 0 is added. The two ends
    // themselves were added above.
    int64_t quadrant = (start / 90 + 1) * 90 % 360;
    const int64_t stop = (end + 89) / 90 * 90 % 360;
    for (int step = 0; step < 4 && quadrant != stop; ++step) {
        DxfGrowBox(max, min, at(double(quadrant) * DegToRad));
        quadrant = (quadrant + 90) % 360;
    }
}

// ---- polylines -----------------------------------------------------------------------------------

Polyline_::Polyline_(const TDoublePoint& extrusion, bool closed, int32_t colourNumber, TDoublePointArr points)
    : Closed(closed), Points(std::move(points))
{
    // The points A, B, C, A become A, B, C with Closed set, so the closing side is not stored
    // twice. A polyline already flagged as closed keeps its points as given.
    if (!Closed && Points.size() >= 2 && Points.back() == Points.front()) {
        Closed = true;
        Points.pop_back();
    }
    SetColourNumber(colourNumber);
    SetExtrusion(extrusion);
}

void Polyline_::GrowExtents(TDoublePoint& max, TDoublePoint& min) const
{
    for (const TDoublePoint& p : Points)
        DxfGrowBox(max, min, p);
}

Face3D_::Face3D_(int count, int32_t colourNumber, const std::array<TDoublePoint, 4>& corners)
{
    Closed = true;
    // The clamp keeps the range inside the four-element array whatever count is passed.
    Points.assign(corners.begin(), corners.begin() + std::clamp(count, 0, 4));
    SetColourNumber(colourNumber);
}

Solid_::Solid_(const TDoublePoint& extrusion, int32_t colourNumber, const std::array<TDoublePoint, 4>& corners,
               int count)
    : Face3D_(count, colourNumber, corners)
{
    // Unlike a plain Face3D_, the corners here lie in the OCS of the extrusion, so a matrix may be
    // needed.
    SetExtrusion(extrusion);
}

Polygon_mesh_::Polygon_mesh_(int32_t colourNumber, int32_t flags, TDoublePointArr points, int n, int m)
    : M(m), N(n), ClosedM((flags & 1) != 0), ClosedN((flags & 32) != 0)
{
    // Assigned after the default base constructor, which bypasses the dropping of a repeated last
    // point; the grid needs all M x N vertices. Closing is held separately for each direction, by
    // flag bits 1 and 32.
    Points = std::move(points);
    SetColourNumber(colourNumber);
}

Polyface_mesh_::Polyface_mesh_(int32_t colourNumber, std::vector<TDxfFace> faces, TDoublePointArr points)
    : Faces(std::move(faces))
{
    // Stored unchanged because the faces refer to the points by index; removing or reordering one
    // would shift the corners.
    Points = std::move(points);
    SetColourNumber(colourNumber);
}

// ---- layers --------------------------------------------------------------------------------------

Entity_List* DXF_Layer::ListNamed(const std::string& name) const
{
    for (const auto& list : Lists)
        if (list->Name == name)
            return list.get();
    return nullptr;
}

DXF_Entity* DXF_Layer::AddEntity(std::unique_ptr<DXF_Entity> entity)
{
    // The class name is the key of the list, so entity must not be null and each class needs its
    // own ClassName to get a list of its own.
    const char* name = entity->ClassName();
    Entity_List* list = nullptr;
    for (const auto& candidate : Lists)
        if (candidate->Name == name) {
            list = candidate.get();
            break;
        }
    if (!list) {
        Lists.push_back(std::make_unique<Entity_List>());
        list = Lists.back().get();
        list->Name = name;
        list->Layer = this;
    }
    // The layer's colour is copied at this moment, so the layer's ColourNumber has to be set
    // before entities are added; a later change does not reach them.
    if (entity->ColourNumber == 0 || entity->ColourNumber == 256)
        entity->SetColourNumber(ColourNumber);
    list->Entities.push_back(std::move(entity));
    // The layer keeps ownership. The pointer stays valid while the list grows, since only the
    // owning pointers move and not the entities.
    return list->Entities.back().get();
}

} // namespace orvane
