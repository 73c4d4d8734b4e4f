// The extended fill of closed figures (TFigureFill) and the fill operations
// of the figure base that drive it.

#include "figures/FigureFill.h"

#include "figures/Figure.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "geometry/PointGeometry.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Files.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"
#include "render/FillCodes.h"
#include "render/FillDrawing.h"
#include "render/Gradients.h"
#include "render/Textures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace orvane {

namespace {

// The group that holds a hatch's figures: it draws and moves them and
// nothing else (no handles, no outline, no fill of its own).
class THatchGroup : public TFigure {
public:
    explicit THatchGroup(TDrawingServices* drawing) : TFigure(nullptr, true, drawing) {}
    const char* ClassName() const override { return "THatchGroup"; }
    void Draw(TQVDrawEngine& engine, bool grayed) override
    {
        for (auto& child : Children)
            child->Draw(engine, grayed);
    }
    void Move(double dx, double dy) override
    {
        for (auto& child : Children)
            child->Move(dx, dy);
    }
    // Empty because BuildHatch puts the children in from outside, and nothing here could make them
    // again.
    void RebuildChildren() override {}
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override
    {
        if (Children.empty())
            return;
        // The first child gives the starting values for the union. Without children the outputs
        // stay as the caller set them.
        Children.front()->GetExtent(maxX, maxY, minX, minY);
        for (const auto& child : Children)
            child->UnionExtent(maxX, maxY, minX, minY);
    }
};

// A square of a checker hatch: a filled quadrilateral in its brush colour,
// drawn with its pen (no outline by default).
class THatchSquare : public TFigure {
public:
    explicit THatchSquare(TDrawingServices* drawing) : TFigure(nullptr, true, drawing) {}
    const char* ClassName() const override { return "THatchSquare"; }
    uint8_t ShapeKind() const override { return skBox; }
    void Draw(TQVDrawEngine& engine, bool grayed) override
    {
        // The canvas may still hold another pen mode, such as the XOR used for the centre mark.
        engine.Canvas->Pen().Mode = pmCopy;
        const TColor pen = grayed ? GrayedColor : PenColor;
        const TColor brush = grayed ? GrayedColor : BrushColor;
        HRGN none = HRGN(1);
        engine.DrawFilledPolygon(Points, pen, PenWidth, PenStyle, brush, bsSolid, none, nullptr);
    }
};

// Equal within one part in 10^9, or within 1e-9 for values up to 1: near 5000 a difference of 4e-6
// still passes. NaN equals nothing, itself included.
bool sameEdge(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool sameExtent(const TDoubleRect& a, const TDoubleRect& b)
{
    return sameEdge(a.Left, b.Left) && sameEdge(a.Top, b.Top) && sameEdge(a.Right, b.Right)
           && sameEdge(a.Bottom, b.Bottom);
}

bool finiteRect(const TDoubleRect& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// One family of parallel hatch rows: the segment P-Q, moved by Shift per row.
struct THatchFamily {
    // The ends of the current row. BuildHatch moves both by Shift before it draws the row.
    TDoublePoint P, Q;
    TDoublePoint Shift;
    bool MovingQ = false;   // the moving coordinate is Q's (else P's)
    bool AlongY = false;    // the moving coordinate is Y (else X)
    double Limit = 0;

    // The coordinate that tells how far the family has come, compared with Limit. Diagonal rows
    // have ends with different X, so MovingQ picks the one to watch.
    double Moving() const
    {
        const TDoublePoint& m = MovingQ ? Q : P;
        return AlongY ? m.Y : m.X;
    }
};

// What a row adds: its own line; two bands of squares on odd rows; or its line, and on odd rows
// also the joints of two brick courses.
enum THatchChildren { hcLines, hcChecker, hcBricks };

// The figures that are being drawn or moved with their inside objects right
// now: a figure listed inside itself, directly or through others, is passed
// over instead of recursing without end (GUI thread only).
std::vector<const TFigure*>& insideDrawing()
{
    static std::vector<const TFigure*> list;
    return list;
}

// The figures moved so far by one outermost MoveInsideObjects: a figure
// reached twice (inside two others, or inside itself) moves once.
struct TInsideMove {
    std::vector<const TFigure*> Moved;
    // Number of nested calls in progress; when it falls back to 0 the Moved list is emptied.
    int Depth = 0;
};

TInsideMove& insideMoving()
{
    static TInsideMove state;
    return state;
}

// Lists a figure for the life of the guard. A guard that found the figure already listed adds
// nothing and removes nothing. The others take off the last entry, so guards on one list must end
// in the reverse order of their making.
class TInsideGuard {
public:
    TInsideGuard(std::vector<const TFigure*>& list, const TFigure* figure) : list_(list)
    {
        entered_ = std::find(list.begin(), list.end(), figure) == list.end();
        if (entered_)
            list.push_back(figure);
    }
    ~TInsideGuard()
    {
        if (entered_)
            list_.pop_back();
    }
    bool Entered() const { return entered_; }

private:
    std::vector<const TFigure*>& list_;
    bool entered_ = false;
};

// The platform brush of a fill code when the extended fill is off: the codes
// 0..7 are platform brushes; the extended codes and damaged values draw no
// brush.
TBrushStyle nativeBrushStyle(int code)
{
    return code >= bsSolid && code <= bsDiagCross ? TBrushStyle(code) : bsClear;
}

} // namespace

// ---- picture files -------------------------------------------------------------------

std::string PictureFillPath(const std::string& folder, const std::string& name)
{
    // Returns an empty path for each name it refuses. A zero character is refused because it would
    // end the path early in system calls that take C strings.
    if (folder.empty() || name.empty() || name.find('\0') != std::string::npos
        || folder.find('\0') != std::string::npos)
        return {};
    std::string n = name;
    // Makes names written with backslashes split at the same places as those with slashes.
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.front() == '/')
        return {};
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':')
        return {};
    std::string relative;
    size_t start = 0;
    // Splits at slashes and drops empty and "." parts, so "a/./b//c.bmp" becomes "a/b/c.bmp". The
    // test is <= so that a name without any slash still gives its one part.
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos)
            end = n.size();
        const std::string part = n.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Refused wherever it stands, even in "a/../b", which would stay inside the folder.
        if (part == "..")
            return {};
        if (!relative.empty())
            relative += '/';
        relative += part;
    }
    if (relative.empty())
        return {};
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += relative;
    // A link inside the folder must not lead out of it either.
    if (PathExists(path) && !PathLiesInFolder(path, folder))
        return {};
    // The file need not exist at this point; BuildTexture checks for it before loading.
    return path;
}

// ---- TFigureFill -------------------------------------------------------------------------

TFigureFill::TFigureFill(TFigure* figure, double spacing, uint8_t kind, uint8_t subKind)
    : Figure(figure), Spacing(spacing), TextureScale(Round(spacing)), Kind(kind)
{
    Color = figure ? figure->BrushColor : 0;
    LineStyle = 0;
    LineWidth = 1;
    // Relies on Kind, already set by the initialiser list, to choose the style field that takes
    // subKind.
    SetSubKind(subKind);
    Dirty = true;
    // No second colour: a hatch gets no background, and a gradient uses white in its place.
    Color2 = clNone;
}

TFigureFill::~TFigureFill() = default;

void TFigureFill::SetSubKind(uint8_t subKind)
{
    switch (Kind) {
    case fkHatch: HatchStyle = subKind; break;
    case fkGradient: GradientStyle = subKind; break;
    case fkTexture: TextureStyle = subKind; break;
    default: break;
    }
}

// Does nothing when kind and style are unchanged, so setUpFill can call it at each drawing without
// losing what has been built. The style fields of the other kinds keep their values.
void TFigureFill::SetKind(uint8_t kind, uint8_t subKind)
{
    if (kind == Kind) {
        if (Kind == fkNone || Kind == fkSolid)
            return;
        const uint8_t current = Kind == fkHatch ? HatchStyle : Kind == fkGradient ? GradientStyle : TextureStyle;
        if (current == subKind)
            return;
    }
    Kind = kind;
    SetSubKind(subKind);
    Invalidate();
}

void TFigureFill::SetColor(TColor color)
{
    if (color == Color)
        return;
    Color = color;
    // Built hatch figures are recoloured in place, which spares making thousands of them again. A
    // gradient has the colour baked into its picture and must be rebuilt, while a solid fill reads
    // Color when drawn.
    if (HatchGroup) {
        for (auto& child : HatchGroup->Children) {
            child->PenColor = color;
            child->BrushColor = color;
        }
    }
    if (Kind == fkGradient)
        Invalidate();
}

void TFigureFill::SetColor2(TColor color)
{
    if (color == Color2)
        return;
    Color2 = color;
    // The hatch background reads Color2 at each drawing, so nothing built for a hatch depends on
    // it.
    if (Kind == fkGradient)
        Invalidate();
}

void TFigureFill::SetSpacing(double spacing)
{
    // (NaN never equals itself: a NaN spacing that stays NaN is no change.)
    const bool changed = !(spacing == Spacing || (std::isnan(spacing) && std::isnan(Spacing)));
    // The rows of a hatch lie Spacing apart, so its figures must be made again. For the other
    // kinds the value is just stored.
    if (Kind == fkHatch && changed)
        Invalidate();
    Spacing = spacing;
}

void TFigureFill::SetTextureScale(int scale)
{
    if (Kind == fkTexture && scale != TextureScale)
        Invalidate();
    TextureScale = scale;
}

void TFigureFill::SetPictureFile(const std::string& fileName)
{
    if (Kind == fkTexture && TextureStyle == PictureTextureNumber && PictureFile == fileName)
        return;
    // Frees what the former kind had built. It does not look at Kind, so it may come before the
    // change.
    Invalidate();
    Kind = fkTexture;
    TextureStyle = PictureTextureNumber;
    PictureFile = fileName;
}

void TFigureFill::SetLineStyle(uint8_t style, int width)
{
    // With the constructor's 0 and 1 the call ends here, so the squares of a checker hatch keep
    // the pen style BuildHatch gave them.
    if (style == LineStyle && width == LineWidth)
        return;
    LineStyle = style;
    LineWidth = width;
    if (HatchGroup) {
        for (auto& child : HatchGroup->Children) {
            child->PenStyle = style;
            child->PenWidth = width;
        }
    }
}

// Leaves Dirty alone: Invalidate sets it, and Rebuild clears it once the new parts are made.
void TFigureFill::FreeBuilt()
{
    HatchGroup.reset();
    GradientBitmap.reset();
    TextureBitmap.reset();
    hasBuiltExtent_ = false;
}

void TFigureFill::Invalidate()
{
    Dirty = true;
    FreeBuilt();
}

void TFigureFill::Rebuild()
{
    FreeBuilt();
    switch (Kind) {
    case fkNone:
    case fkSolid: break;
    case fkHatch: BuildHatch(); break;
    case fkGradient: BuildGradient(); break;
    case fkTexture: BuildTexture(); break;
    default: return; // Dirty stays set
    }
    // Recorded even if the builder made nothing, as when a hatch would need too many figures, so
    // that Draw does not try again at each repaint while the extent stays the same.
    builtExtent_ = Extent();
    hasBuiltExtent_ = true;
    Dirty = false;
}

TDoubleRect TFigureFill::Extent() const
{
    TDoubleRect e{};
    if (Figure)
        Figure->GetExtentRect(e);
    return e;
}

int TFigureFill::HatchFigureCount() const
{
    return HatchGroup ? int(HatchGroup->Children.size()) : 0;
}

// Must be given the same step as the figure. Hatch and recorded extent move together, otherwise
// the next Draw would see a changed extent and rebuild. Pictures need no step, as they are placed
// by the current extent when drawn.
void TFigureFill::Move(double dx, double dy)
{
    if (HatchGroup)
        HatchGroup->Move(dx, dy);
    if (hasBuiltExtent_) {
        builtExtent_.Left += dx;
        builtExtent_.Right += dx;
        builtExtent_.Top += dy;
        builtExtent_.Bottom += dy;
    }
}

// Tells whether Move by (dx, dy) and then by the opposite step gives back the very same numbers. A
// hatch answers no without checking its many coordinates; with nothing built there is nothing to
// drift.
bool TFigureFill::MovesBackExactly(double dx, double dy) const
{
    if (HatchGroup)
        return false;
    if (!hasBuiltExtent_)
        return true;
    // Rounding can lose the value: 0.1 + 1e17 - 1e17 gives 0, while 100 + 5 - 5 gives 100 again.
    auto exact = [](double v, double d) { return (v + d) + -d == v; };
    return exact(builtExtent_.Left, dx) && exact(builtExtent_.Right, dx) && exact(builtExtent_.Top, dy)
           && exact(builtExtent_.Bottom, dy);
}

// Turning and scaling need no work here: Draw compares the extents and rebuilds a hatch or
// texture, and a gradient picture is stretched to the new extent.
void TFigureFill::Rotate(const TDoublePoint&, double) {}
void TFigureFill::Scale(const TDoublePoint&, double, double) {}

void TFigureFill::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoubleRect e = Extent();
    // The hatch and the texture are built over the extent: another extent
    // (changed by a handle drag, a turn, a scaling) needs them afresh.
    if ((Kind == fkHatch || Kind == fkTexture) && hasBuiltExtent_ && !sameExtent(e, builtExtent_))
        Invalidate();
    if (Dirty)
        Rebuild();
    switch (Kind) {
    case fkSolid:
        // Covers the whole bounding box; the clip that TFigure::DrawFill sets cuts it to the
        // shape.
        engine.FillWorldRect(e, Color, bsSolid);
        break;
    case fkHatch:
        // The background goes first, or it would hide the hatch.
        if (Color2 != clNone)
            engine.FillWorldRect(e, Color2, bsSolid);
        if (HatchGroup)
            HatchGroup->Draw(engine, grayed);
        break;
    case fkGradient:
    case fkTexture: {
        const TBitmap* bitmap = Kind == fkGradient ? GradientBitmap.get() : TextureBitmap.get();
        // An unbuilt or empty picture draws nothing. The four corners run around the current
        // extent, starting at its left top.
        if (bitmap && !bitmap->Empty())
            engine.DrawGraphic(DoublePoint(e.Left, e.Top), DoublePoint(e.Right, e.Top),
                               DoublePoint(e.Right, e.Bottom), DoublePoint(e.Left, e.Bottom), 0, 1, 0, false,
                               *bitmap);
        break;
    }
    default: break;
    }
}

void TFigureFill::BuildGradient()
{
    // Styles outside 1..23 make no picture (and draw nothing).
    if (GradientStyle < 1 || GradientStyle > GradientStyleCount)
        return;
    MakeGradientBitmap(Color2 == clNone ? TColor(0xFFFFFF) : Color2, Color, GradientStyle, GradientBitmap);
}

void TFigureFill::BuildTexture()
{
    std::unique_ptr<TBitmap> tile;
    if (TextureStyle == PictureTextureNumber) {
        const std::string folder = Figure && Figure->Drawing ? Figure->Drawing->TextureFolder() : std::string();
        const std::string path = PictureFillPath(folder, PictureFile);
        if (IsExistingFile(path)) {
            // A picture larger than any fill picture, or one that does not
            // read, shows as missing.
            try {
                tile = LoadPictureFile(path, MaxTextureFillPixels);
            } catch (const std::exception&) {
                tile.reset();
            }
            // An empty picture counts as missing too, so the user sees the replacement tile
            // instead of an unfilled figure.
            if (tile && tile->Empty())
                tile.reset();
        }
        if (!tile)
            tile = MakeMissingPictureTile();
    } else {
        // Texture numbers outside 1..24 have no tile and build nothing.
        tile = GetTextureBitmap(TextureStyle);
    }
    // Reached without a tile for a texture number that has none; picture textures have at least
    // the replacement.
    if (!tile)
        return;
    const TDoubleRect e = Extent();
    TextureBitmap = MakeTextureFillBitmap(*tile, e.Right - e.Left, e.Bottom - e.Top, TextureScale);
}

// Fills the extent with parallel rows. Each family starts at the edge and is shifted step by step
// until it has passed the far side, and each row adds lines, squares or bricks. Rows reach beyond
// the figure and rely on the clip to cut them. Every early return leaves HatchGroup empty, so no
// half-made hatch is drawn.
void TFigureFill::BuildHatch()
{
    if (HatchStyle < 1 || HatchStyle > 11)
        return;
    const double s = Spacing;
    const TDoubleRect e = Extent();
    // A spacing that is not a positive number, or an extent that is not
    // finite, never reaches the end of the area.
    if (!(s > 0) || !std::isfinite(s) || !finiteRect(e))
        return;

    // The area widened by 2 x spacing to the right and beyond the bottom edge.
    const TDoublePoint a = DoublePoint(e.Left, e.Top);
    const TDoublePoint b = DoublePoint(e.Right + 2 * s, e.Top);
    const TDoublePoint c = DoublePoint(e.Right + 2 * s, e.Bottom + 2 * s);
    const TDoublePoint d = DoublePoint(e.Left, e.Bottom + 2 * s);
    // Height of the widened area, and so the sideways run of a row at 45 degrees.
    const double h = std::fabs(a.Y - d.Y);
    const int style = HatchStyle;
    const bool diagonal = style == 4 || style == 5 || style == 6 || style == 8 || style == 11;
    // Diagonal rows are shifted along X, where a gap of s between them measures s times the root
    // of 2: spacing 10 needs steps of about 14.14.
    const double step = diagonal ? s * std::sqrt(2.0) : s;

    auto horizontalRows = [&](const TDoublePoint& p, const TDoublePoint& q) {
        return THatchFamily{p, q, DoublePoint(0, step), false, true, c.Y};
    };
    auto verticalRows = [&](const TDoublePoint& p, const TDoublePoint& q, bool movingQ) {
        return THatchFamily{p, q, DoublePoint(step, 0), movingQ, false, c.X};
    };
    const THatchFamily across = horizontalRows(a, b);
    const THatchFamily down = verticalRows(a, d, false);
    // Both diagonals are watched at their left end, the last one to pass the right edge. For an
    // extent of 100 x 50 at the origin and spacing 10, h is 70 and this row starts as (0, 0) to
    // (-70, 70).
    const THatchFamily backward = verticalRows(a, DoublePoint(d.X - h, d.Y), true);
    const THatchFamily forward = verticalRows(DoublePoint(a.X - h, a.Y), d, false);

    std::vector<THatchFamily> families;
    THatchChildren kind = hcLines;
    switch (style) {
    case 1: families = {across}; break;
    case 2: families = {down}; break;
    case 3: families = {across, down}; break;
    case 4: families = {backward}; break;
    case 5: families = {forward}; break;
    case 6: families = {backward, forward}; break;
    case 7: families = {down}; kind = hcChecker; break;
    case 8: families = {backward}; kind = hcChecker; break;
    case 9:
        // Starts one spacing higher than the plain rows; the first shift then brings the first row
        // onto the top edge.
        families = {horizontalRows(DoublePoint(a.X, a.Y - s), DoublePoint(b.X, b.Y - s))};
        kind = hcBricks;
        break;
    case 10: families = {down}; kind = hcBricks; break;
    case 11: families = {backward}; kind = hcBricks; break;
    default: return;
    }

    // Count what the hatch needs before making any of it: the rows until
    // every family has passed its limit, and the figures of a row.
    const double brick = 1.9 * s;
    double rows = 0;
    // An upper bound. With Top 0, Bottom 50 and spacing 10, horizontal rows have Limit 70:
    // floor(90 / 10) + 2 gives 11, while the loop below stops after row 10.
    for (const THatchFamily& f : families)
        rows = std::max(rows, std::floor((f.Limit + 2 * step - f.Moving()) / step) + 2);
    const double length = PointDistance(families.front().P, families.front().Q, true);
    double perRow = double(families.size());
    // Matches the inner loops. A checker row of length 70 at spacing 10 has n = 9, so 5 passes of
    // 2 squares, and the formula gives 7 + 3 = 10. A brick pass adds 4 lines, hence the factor 2,
    // plus 1 for the row line. Even rows need less.
    if (kind == hcChecker)
        perRow = std::trunc(length / s) + 3;
    else if (kind == hcBricks)
        perRow = 1 + 2 * (std::trunc(length / brick) + 3);
    // Kept in double up to here, so a huge count is caught before anything is turned into an int.
    if (!std::isfinite(rows) || !std::isfinite(perRow) || rows * perRow > double(MaxHatchFigures))
        return;

    TDrawingServices* drawing = Figure ? Figure->Drawing : nullptr;
    auto group = std::make_unique<THatchGroup>(drawing);
    auto& children = group->Children;
    auto addLine = [&](const TDoublePoint& p, const TDoublePoint& q) {
        children.push_back(
            TLine::CreateTwoPoint(p, q, TStroke{LineWidth, LineStyle, Color}, 0, TCreation{nullptr, true, drawing}));
    };
    auto addSquare = [&](const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                         const TDoublePoint& p4) {
        auto square = TFigure::New<THatchSquare>(drawing);
        square->PointCount = 4;
        square->SetPointAt(1, p1);
        square->SetPointAt(2, p2);
        square->SetPointAt(3, p3);
        square->SetPointAt(4, p4);
        square->ResetBasePoints();
        square->PenWidth = 1;
        square->PenStyle = 5;
        square->PenColor = Color;
        square->BrushColor = Color;
        square->BrushStyle = 0;
        // Switches the extended fill off for the square itself, which paints its brush in its own
        // Draw.
        square->NoFill = true;
        children.push_back(std::move(square));
    };
    auto along = [](const THatchFamily& f, double dist) {
        TDoublePoint r;
        PointAtDistance(f.P, f.Q, true, dist, r);
        return r;
    };

    // The shift comes before the drawing, so row 1 lies one step in from the starting position.
    for (int row = 1;; ++row) {
        for (THatchFamily& f : families) {
            const double before = f.Moving();
            f.P.X += f.Shift.X;
            f.P.Y += f.Shift.Y;
            f.Q.X += f.Shift.X;
            f.Q.Y += f.Shift.Y;
            // A step lost in the size of the coordinates never ends.
            if (!(f.Moving() > before))
                return;
            const bool odd = row % 2 == 1;
            switch (kind) {
            case hcLines: addLine(f.P, f.Q); break;
            case hcChecker: {
                // An odd row draws the band of the following even row as well, so that one has
                // nothing to add.
                if (!odd)
                    break;
                const int n = Trunc(length / s) + 2;
                for (int i = 1; i <= n; i += 2) {
                    // At spacing 10 the first pass takes the points at 0, 10 and 20: one square
                    // from 0 to 10 next to the row, and one from 10 to 20 in the band behind it.
                    // The next pass starts at 20, which gives the checker pattern.
                    const TDoublePoint p0 = along(f, (i - 1) * s), p1 = along(f, i * s),
                                       p2 = along(f, (i + 1) * s);
                    TDoublePoint o0, o1;
                    OffsetSegment(p0, p1, o0, o1, s);
                    addSquare(p0, p1, o1, o0);
                    TDoublePoint q1, q2, r1, r2;
                    OffsetSegment(p1, p2, q1, q2, s);
                    OffsetSegment(p1, p2, r1, r2, 2 * s);
                    addSquare(q1, q2, r2, r1);
                }
                break;
            }
            case hcBricks: {
                addLine(f.P, f.Q);
                if (!odd)
                    break;
                const int n = Trunc(length / brick) + 2;
                for (int i = 1; i <= n; i += 2) {
                    // Joints of the first course, from the row line to the next one. At spacing 10
                    // a brick is 19 long, so they stand at 0, 19, 38 and so on. The point q just
                    // gives OffsetSegment its direction.
                    for (double at : {(i - 1) * brick, i * brick}) {
                        const TDoublePoint p = along(f, at), q = along(f, at + brick);
                        TDoublePoint o0, o1;
                        OffsetSegment(p, q, o0, o1, s);
                        addLine(p, o0);
                    }
                    // Joints of the second course, between offsets s and 2s, moved by half a
                    // brick: 9.5, 28.5 and so on.
                    for (double at : {(i - 0.5) * brick, (i + 0.5) * brick}) {
                        const TDoublePoint p = along(f, at), q = along(f, at + brick);
                        TDoublePoint o1, o1b, o2, o2b;
                        OffsetSegment(p, q, o1, o1b, s);
                        OffsetSegment(p, q, o2, o2b, 2 * s);
                        addLine(o1, o2);
                    }
                }
                break;
            }
            }
        }
        bool done = true;
        // Families can need different numbers of rows, as across and down do on a wide figure. All
        // go on until the slowest has passed, and the surplus rows fall outside the clip.
        for (const THatchFamily& f : families)
            if (!(f.Moving() > f.Limit + 2 * step))
                done = false;
        if (done)
            break;
        // (The count above bounds the rows; this only guards the estimate.)
        if (int(children.size()) > MaxHatchFigures)
            return;
    }
    // Handed over complete; until here the local group owns the figures and frees them on an early
    // return.
    HatchGroup = std::move(group);
}

// ---- the figure's fill operations ------------------------------------------------------

void InvalidateInsideRegions(TFigure& figure)
{
    if (figure.InsideObjects().empty())
        return;
    // Figures whose inside regions are being invalidated now. It ends the recursion if
    // InvalidateRegion leads back here through figures that contain each other.
    static std::vector<const TFigure*> active;
    TInsideGuard guard(active, &figure);
    if (!guard.Entered())
        return;
    // A copy, so the loop holds even if the calls change the figure's own list.
    const TFigureList inside = figure.InsideObjects();
    for (TFigure* f : inside)
        if (f != &figure && std::find(active.begin(), active.end(), f) == active.end())
            f->InvalidateRegion();
}

bool TFigure::ExtendedFillOn() const
{
    return Drawing && !Drawing->NativeFill() && !NoFill;
}

// With the extended fill on, the platform brush stays clear, because DrawFill paints the inside
// and a brush would paint over or under it.
TBrushStyle TFigure::GetFillBrushStyle() const
{
    if (!ExtendedFillOn())
        return nativeBrushStyle(BrushStyle);
    return bsClear;
}

// A region is wanted just as a clip for a fill or for inside objects; a figure with brush style 1
// and nothing inside can do without.
bool TFigure::NeedsFillRegion() const
{
    return !RgnHandle && InDrawing && ExtendedFillOn() && (!InsideObjects().empty() || BrushStyle != 1);
}

void TFigure::RefreshFill()
{
    if (Fill)
        Fill->Rebuild();
}

void TFigure::MoveInsideObjects(double dx, double dy)
{
    if (InsideObjects().empty())
        return;
    TInsideMove& state = insideMoving();
    // The outermost call starts the list with its own figure, so a chain that leads back to it
    // does not move it twice.
    if (state.Depth == 0)
        state.Moved.assign(1, this);
    ++state.Depth;
    // Lowers the depth in a destructor, so an exception from Move cannot leave the count raised
    // and the list stale for later moves.
    struct TLeave {
        TInsideMove& state;
        ~TLeave()
        {
            if (--state.Depth == 0)
                state.Moved.clear();
        }
    } leave{state};
    const TFigureList inside = InsideObjects();
    for (TFigure* figure : inside) {
        if (std::find(state.Moved.begin(), state.Moved.end(), figure) != state.Moved.end())
            continue;
        // Listed before it moves, because Move may come back here for its own inside objects. If A
        // holds B and C, and B holds C, then C moves once.
        state.Moved.push_back(figure);
        figure->Move(dx, dy);
    }
}

void TFigure::ClearInsideObjects()
{
    if (InsideObjects().empty())
        return;
    // The flags are reset while the list still holds the figures; after the clear they could no
    // longer be reached from here.
    for (TFigure* inside : InsideObjects())
        inside->IsInside = false;
    EditInsideObjects().clear();
    TrimRareFields();
}

namespace {

// Set on a thread that draws fills set up before (TFillsSetUp).
thread_local bool fillsSetUp = false;
// The clip of fills of figures holding the "no region" request (TFillClip).
thread_local TFillClip* fillClip = nullptr;

// The colour of a solid fill, or of a hatch's lines.
TColor fillColor(const TFigure& figure)
{
    return figure.BrushColor == LayerDefaultColor && figure.Layer ? figure.Layer->DefaultBrushColor
                                                                  : figure.BrushColor;
}

// The figure's fill made and given the figure's settings, as its drawing
// uses it. A solid fill is drawn from the figure's fields alone: it keeps no
// fill object (a large drawing of filled shapes would hold one a figure).
void setUpFill(TFigure& figure)
{
    const int kind = FillCodeKind(figure.BrushStyle);
    if (kind == fkSolid) {
        figure.Fill.reset();
        return;
    }
    int subKind = 0;
    switch (kind) {
    // Code 21 takes the style from the figure's own field, while the other hatch codes stand for a
    // fixed style. Codes 22 and 23 do the same for gradients and textures.
    case fkHatch: subKind = figure.BrushStyle == 21 ? figure.HatchStyle : FillCodeToHatch(figure.BrushStyle); break;
    case fkGradient:
        subKind = figure.BrushStyle == 22 ? figure.GradientStyle : FillCodeToGradient(figure.BrushStyle);
        break;
    case fkTexture:
        subKind = figure.BrushStyle == 23 ? figure.TextureStyle : FillCodeToTexture(figure.BrushStyle);
        break;
    default: break;
    }
    std::unique_ptr<TFigureFill>& fill = figure.Fill;
    if (!fill)
        fill = std::make_unique<TFigureFill>(&figure, figure.HatchSpacing(), uint8_t(kind), uint8_t(subKind));
    // This and the setters below return early or keep the built parts when the value is unchanged,
    // so calling them at each drawing costs no rebuild. SetKind goes first because several of them
    // act according to Kind.
    fill->SetKind(uint8_t(kind), uint8_t(subKind));
    // Only the figure's own texture kind (code 23) can be a picture: a fixed
    // texture code keeps its tile whatever TextureStyle holds.
    if (kind == fkTexture && subKind == PictureTextureNumber)
        fill->SetPictureFile(figure.PictureFile());
    fill->SetColor(fillColor(figure));
    fill->SetSpacing(figure.HatchSpacing());
    fill->SetTextureScale(figure.TextureScale());
    fill->SetColor2(figure.FillColor2());
    fill->SetLineStyle(0, 1);
}

} // namespace

// Brings the fill settings up to date ahead of drawing. True means that nothing is left to build:
// no extended fill, a solid one, or an empty kind that Rebuild settled. A hatch, gradient or
// texture gets its settings but answers false, as its parts may still have to be made.
bool SetUpFill(TFigure& figure)
{
    if (!figure.InDrawing || !figure.ExtendedFillOn() || figure.BrushStyle == 1)
        return true;
    setUpFill(figure);
    if (!figure.Fill)
        return true;
    TFigureFill& fill = *figure.Fill;
    if (fill.Kind != fkSolid && fill.Kind != fkNone)
        return false;
    if (fill.Dirty)
        fill.Rebuild();
    return !fill.Dirty;
}

// Keeps the former value for the destructor, so scopes can be nested. The flag belongs to one
// thread and does not affect drawing on others.
TFillsSetUp::TFillsSetUp() : was_(fillsSetUp)
{
    fillsSetUp = true;
}

TFillsSetUp::~TFillsSetUp()
{
    fillsSetUp = was_;
}

TFillClip::TScope::TScope(TFillClip& clip) : was_(fillClip)
{
    // The clip is borrowed, not owned: it must outlive the scope, whose end brings back the one
    // before.
    fillClip = &clip;
}

TFillClip::TScope::~TScope()
{
    fillClip = was_;
}

void TFigure::DrawFill(TQVDrawEngine& engine, bool grayed)
{
    if (!InDrawing || !ExtendedFillOn() || BrushStyle == 1 || !RgnHandle)
        return;
    // Handle 1 is the "no region" request and no real region, so the clip comes from the scope in
    // force on this thread, if there is one.
    TFillClip* const own = RgnHandle == 1 ? fillClip : nullptr;
    const bool solid = FillCodeKind(BrushStyle) == fkSolid;
    // On a thread with fills set up beforehand the figure is left unchanged, except that a missing
    // fill object still has to be made before it is drawn below.
    if (!fillsSetUp || (!solid && !Fill))
        setUpFill(*this);
    if (own) {
        // When Clip declines, nothing is drawn and Restore is not called.
        if (!own->Clip(*this, engine))
            return;
    } else {
        engine.IntersectClip(RgnHandle);
    }
    auto restore = [&] {
        if (own)
            own->Restore(engine);
        else
            engine.RestoreClip();
    };
    // The clip is given back on an exception too, otherwise all later drawing would stay cut to
    // this figure.
    try {
        if (solid) {
            TDoubleRect extent{};
            GetExtentRect(extent);
            engine.FillWorldRect(extent, fillColor(*this), bsSolid);
        } else {
            Fill->Draw(engine, grayed);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TFigure::DrawInsideObjects(TQVDrawEngine& engine, bool grayed)
{
    if (InsideObjects().empty() || !RgnHandle || !Drawing)
        return;
    TInsideGuard guard(insideDrawing(), this);
    if (!guard.Entered())
        return;
    // Each object is clipped to this figure within the clip already in
    // force, which is given back afterwards.
    TCanvas& canvas = *engine.Canvas;
    const TRgnOwner saved(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 if the canvas has a clip and then copies it into saved. Without one,
    // saved stays the empty region and must not be selected, since that would hide everything.
    const bool hadClip = canvas.GetClipRgn(saved) == 1;
    // The engine keeps its own note of the clip, which has to be put back together with that of
    // the canvas.
    const HRGN engineClip = engine.ClipRegion;
    auto restore = [&] {
        canvas.SelectClipRgn(hadClip ? saved.Get() : 0);
        engine.ClipRegion = engineClip;
    };
    try {
        const TFigureList inside = InsideObjects();
        for (TFigure* figure : inside) {
            // Skips the figure itself and entries that the drawing does not contain; the lookup
            // comes before the entry is used.
            if (figure == this || Drawing->IndexOfFigure(figure) < 0)
                continue;
            if (hadClip) {
                // Starts from the saved clip for each object, because the one before may have
                // changed it, and then narrows it to this figure. As the canvas is set directly
                // here, the engine's note is updated by hand.
                canvas.SelectClipRgn(saved);
                canvas.ExtSelectClipRgn(RgnHandle, RGN_AND);
                engine.ClipRegion = RgnHandle;
            } else {
                engine.SetClipRegion(RgnHandle);
            }
            figure->Draw(engine, grayed);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace orvane
