/*
 * Walks the loaded layers and lets the entities draw themselves: an entity combines its own matrix
 * with the transform handed down by the inserts around it, maps its points and calls a factory of
 * the drawing. Inserts and blocks pass the combined transform on, so nested blocks unfold by
 * recursion. The offsets and mirror sizes must be set on the TDXFObject before the first entity is
 * converted, since all point mapping reads them. On a drawing document the factories only gather
 * figures, in a list or straight in a group. Finish hands them to the model and the change, and
 * the caller commits after that.
 */
#include "formats/DxfImport.h"

#include "document/DrawingChange.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "formats/DxfReader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// The pen and brush every imported figure gets besides its colour.
constexpr int PenWidth = 1;
constexpr int PenStyle = 0;
constexpr int RowStyle = 0;
constexpr int BrushStyle = 1; // clear
constexpr TColor BrushColor = 0;

std::string nameWithoutFolder(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The determinant of the upper left 2 by 2 part. Its size is the factor by which areas grow, and
// it is negative when the matrix mirrors, which is how ArcAngles recognises a reversed arc.
double det2(const TDxfMatrix& m)
{
    return m[0][0] * m[1][1] - m[0][1] * m[1][0];
}

// An angle brought into [0, 2 pi).
double normalised(double radians)
{
    // fmod keeps the sign of its first operand, so a negative angle comes out in (-2 pi, 0] and
    // needs one turn added.
    double a = std::fmod(radians, TwoPi);
    if (a < 0)
        a += TwoPi;
    // A tiny negative angle such as -1e-20 plus a full turn rounds to exactly 2 pi, which would
    // lie outside the half-open range, so it becomes 0.
    return a >= TwoPi ? 0 : a;
}

} // namespace

// ---- the loaded file -------------------------------------------------------------------------

TDXFObject::TDXFObject(const std::string& fileName) : FileName(nameWithoutFolder(fileName))
{
    DXF_Reader reader(fileName);
    reader.ReadFile();
    Failed = reader.Failed();
    ExtMax = reader.GetExtMax();
    ExtMin = reader.GetExtMin();
    // The layers are taken over from the reader, which lives only as long as this constructor; the
    // flag and the extents are copied out for the same reason.
    Layers = reader.ReleaseLayers();
}

// FileName stays empty here, as a stream carries no name.
TDXFObject::TDXFObject(TStream& stream)
{
    DXF_Reader reader(stream);
    reader.ReadFile();
    Failed = reader.Failed();
    ExtMax = reader.GetExtMax();
    ExtMin = reader.GetExtMin();
    Layers = reader.ReleaseLayers();
}

// The order matters: the offsets are in file units and come off first, then the result is mirrored
// within the work area. With Y extents 100 to 300 and a work height of 200, OffsetY is 200 - 100 =
// 100. A point at Y 300 becomes 200 and, mirrored, 0; the centre at 200 becomes 100 either way.
bool TDXFObject::MapPoint(const TDoublePoint& point, const TDxfOptMatrix& matrix, double& x, double& y) const
{
    const TDoublePoint p = matrix ? DxfTransform(point, *matrix) : point;
    x = p.X - OffsetX;
    y = p.Y - OffsetY;
    if (MirrorHeight > 0)
        y = MirrorHeight - y;
    if (MirrorWidth > 0)
        x = MirrorWidth - x;
    // X and Y are written even when the answer is false, so a caller must not use them then.
    return std::isfinite(x) && std::isfinite(y);
}

// Block definitions alone do not count, because without an insert they draw nothing. A true answer
// does not promise figures: a file of points only converts to none when points are not wanted.
bool TDXFObject::HasEntities() const
{
    if (Failed)
        return false;
    for (const auto& layer : Layers)
        for (const auto& list : layer->Lists)
            if (list->Name != "Block_" && !list->Entities.empty())
                return true;
    return false;
}

// ---- the conversion --------------------------------------------------------------------------

TDXFConversion::TDXFConversion(TDXFObject& dxf, TDxfDrawing& drawing, bool withPoints)
    : Dxf(dxf), Drawing(drawing), WithPoints(withPoints), MirrorY(drawing.VerticalZero() == vzTop),
      MirrorX(drawing.HorizontalZero() == hzRight)
{
}

// Stops at the first point that is not finite, which leaves Out full size but only partly filled;
// callers then drop the whole entity. Z is set to 0 for the flat drawing.
bool TDXFConversion::MapAll(const TDoublePointArr& points, const TDxfOptMatrix& matrix, TDoublePointArr& out) const
{
    out.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        double x, y;
        if (!Map(points[i], matrix, x, y))
            return false;
        out[i] = {x, y, 0};
    }
    return true;
}

// The square root of the area factor, one number for scales that may differ in X and Y. Scales of
// 2 and 8 give sqrt(16) = 4, so a circle under uneven scaling stays a circle, with the area the
// true ellipse would have.
double TDXFConversion::LengthScale(const TDxfOptMatrix& matrix)
{
    return matrix ? std::sqrt(std::fabs(det2(*matrix))) : 1.0;
}

void TDXFConversion::ArcAngles(const Arc_& arc, const TDxfOptMatrix& matrix, double& start, double& end) const
{
    start = arc.StartAngle;
    end = arc.EndAngle;
    if (matrix) {
        // The directions of the arc's ends as the matrix turns them; a
        // mirroring matrix runs the arc the other way round.
        const TDxfMatrix& m = *matrix;
        // The end's direction as a row vector times the matrix, without the translation, which
        // does not affect directions. The angle is taken anew because uneven scales turn
        // directions by differing amounts.
        auto turned = [&](double a) {
            const double c = std::cos(a), s = std::sin(a);
            return normalised(std::atan2(c * m[0][1] + s * m[1][1], c * m[0][0] + s * m[1][0]));
        };
        // The sweep is measured before the ends are turned and added back afterwards, so that End
        // stays above Start. An arc from 350 to 10 degrees gives -340, then 20. Equal ends, or
        // ends a full turn apart, give 0 and so a whole circle.
        double sweep = std::fmod(end - start, TwoPi);
        if (sweep <= 0)
            sweep += TwoPi;
        // Under mirroring the old end becomes the new start. With Y negated, an arc from 0 to 90
        // degrees starts at the turned 90, which is 270, and ends at 270 + 90 = 360.
        if (det2(m) < 0) {
            start = turned(end);
            end = start + sweep;
        } else {
            start = turned(start);
            end = start + sweep;
        }
    }
    // Flipping Y negates angles and so reverses their order, hence the swap of the ends. 0 to 90
    // degrees becomes 270 to 360, with the sweep unchanged.
    if (MirrorY) {
        const double s = start;
        start = TwoPi - end;
        end = TwoPi - s;
    }
    // Flipping X takes an angle a to pi - a, again with the ends swapped: 0 to 90 degrees becomes
    // 90 to 180. The results are not brought back into one turn, so Start can be negative: 0 to
    // 270 gives -90 to 180.
    if (MirrorX) {
        const double s = start;
        start = std::numbers::pi - end;
        end = std::numbers::pi - s;
    }
}

void TDXFConversion::TextPlacement(const TDxfOptMatrix& matrix, double storedHeight, double& angle,
                                   double& height) const
{
    angle = 0;
    height = storedHeight;
    if (!matrix)
        return;
    const TDxfMatrix& m = *matrix;
    // The second row is the image of the unit Y vector, the direction in which letters stand, so
    // its length scales the height. The first row is the image of the baseline and gives the
    // angle.
    height = storedHeight * std::hypot(m[1][0], m[1][1]);
    angle = std::atan2(m[0][1], m[0][0]);
    // With Y mirrored a turn runs the other way: 90 degrees becomes -90 and is then normalised to
    // 270.
    if (MirrorY)
        angle = -angle;
    if (angle == 0)
        angle = 0; // no negative zero
    else
        angle = normalised(angle);
}

// ---- entities into figures -------------------------------------------------------------------

void Point_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    if (!c.WithPoints)
        return;
    double x, y;
    if (c.Map(Point, CombineMatrices(Matrix.get(), outer), x, y))
        c.Drawing.Vertex(layer, x, y);
}

void Line_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    double x1, y1, x2, y2;
    if (c.Map(Point, m, x1, y1) && c.Map(EndPoint, m, x2, y2))
        c.Drawing.Line(layer, x1, y1, x2, y2, PenWidth, PenStyle, Colour, RowStyle);
}

void Text_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    double x, y, angle, height;
    if (!c.Map(AlignPoint, m, x, y))
        return;
    // The position uses the combined matrix, but the angle and height follow only the inserts
    // around the text; its own matrix moves the alignment point alone.
    c.TextPlacement(outer, Height, angle, height);
    c.Drawing.TextOut(layer, x, y, angle, height, 0.0, Text, "Arial", 0, Colour);
}

void Attrib_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    // Placed by its own coordinates; an insert nested in a block passes the
    // transform of the inserts around it.
    if (!Visible)
        return;
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    double x, y, angle, height;
    if (!c.Map(AlignPoint, m, x, y))
        return;
    c.TextPlacement(outer, Height, angle, height);
    c.Drawing.TextOut(layer, x, y, angle, height, 0.0, Value, "Arial", 0, Colour);
}

void Attdef_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    (void)outer;
    // The surrounding transform is dropped, so the definition is drawn where its own matrix puts
    // it, with angle 0 and its stored height.
    Attrib_::AddToDrawing(c, layer, std::nullopt);
}

void Circle_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    double x, y;
    // Inserts scale the radius; the circle's own plane leaves it as stored.
    const double radius = Radius * TDXFConversion::LengthScale(outer);
    // Map checks only the centre, so the scaled radius needs its own check for overflow.
    if (c.Map(Point, m, x, y) && std::isfinite(radius))
        c.Drawing.AddCircleFigure(layer, x, y, radius, PenWidth, PenStyle, Colour, BrushStyle, BrushColor);
}

void Arc_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    double x, y, start, end;
    const double radius = Radius * TDXFConversion::LengthScale(outer);
    if (!c.Map(Point, m, x, y) || !std::isfinite(radius))
        return;
    // The angles take the combined matrix, unlike the radius: a mirroring matrix of the arc's own
    // reverses its direction although it does not change its size.
    c.ArcAngles(*this, m, start, end);
    c.Drawing.Arc(layer, x, y, radius, start, end, PenWidth, PenStyle, Colour, BrushStyle, BrushColor, 0);
}

void Polyline_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    // Scratch is overwritten by the next polyline, so the drawing must not keep a reference to it.
    // One point that is not finite drops the whole polyline.
    if (c.MapAll(Points, CombineMatrices(Matrix.get(), outer), c.Scratch))
        c.Drawing.AddPolylineFigure(layer, c.Scratch, PenWidth, PenStyle, Colour, RowStyle, BrushStyle, BrushColor,
                                    Closed);
}

// Draws the mesh as a grid of polylines, one per row and one per column. With M = 3 and N = 4 the
// 12 points make 3 lines of 4 points and 4 lines of 3 points.
void Polygon_mesh_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    TDoublePointArr mapped;
    // The product is formed in 64 bits so that large counts cannot overflow and match by accident.
    // The equality is what keeps the index arithmetic below within the mapped points.
    if (int64_t(M) * N != int64_t(Points.size()) || !c.MapAll(Points, CombineMatrices(Matrix.get(), outer), mapped))
        return;
    TDoublePointArr line;
    for (int i = 0; i < M; ++i) {
        // Row i is the run of N points from i * N: with N = 4, row 1 is points 4 to 7. ClosedN
        // joins its last point to its first.
        line.assign(mapped.begin() + ptrdiff_t(i) * N, mapped.begin() + ptrdiff_t(i + 1) * N);
        c.Drawing.AddPolylineFigure(layer, line, PenWidth, PenStyle, Colour, RowStyle, BrushStyle, BrushColor,
                                    ClosedN);
    }
    // Column j takes every N-th point from j: with M = 3 and N = 4, column 2 is points 2, 6 and
    // 10. ClosedM closes the columns.
    for (int j = 0; j < N; ++j) {
        line.clear();
        for (int i = 0; i < M; ++i)
            line.push_back(mapped[size_t(i) * size_t(N) + size_t(j)]);
        c.Drawing.AddPolylineFigure(layer, line, PenWidth, PenStyle, Colour, RowStyle, BrushStyle, BrushColor,
                                    ClosedM);
    }
}

void Polyface_mesh_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    TDoublePointArr corners;
    for (const TDxfFace& face : Faces) {
        corners.clear();
        bool valid = true;
        for (int32_t index : face) {
            // A negative index ends the face early, and the corners so far still count: 4, 7, 2,
            // -1 is a triangle. Indices count from 0.
            if (index < 0)
                break;
            // A corner naming no vertex of the mesh spoils the face.
            double x, y;
            if (size_t(index) >= Points.size() || !c.Map(Points[size_t(index)], m, x, y)) {
                valid = false;
                break;
            }
            corners.push_back({x, y, 0});
        }
        if (valid && corners.size() >= 2)
            c.Drawing.AddPolygonMesh(layer, corners, PenWidth, PenStyle, Colour, BrushStyle, BrushColor);
    }
}

void Insert_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    // Attributes get only the outer transform, not this insert's own matrix, because their
    // coordinates are already placed. The block's contents need both.
    for (const auto& attribute : Attributes)
        attribute->AddToDrawing(c, layer, outer);
    if (!BlockName.empty() && Block)
        Block->AddToDrawing(c, layer, CombineMatrices(Matrix.get(), outer));
}

void Block_::AddToDrawing(TDXFConversion& c, int layer, const TDxfOptMatrix& outer) const
{
    // The block's own matrix joins the insert's transform here, once for all its entities; an
    // insert among them carries the result one level deeper.
    const TDxfOptMatrix m = CombineMatrices(Matrix.get(), outer);
    for (const auto& entity : Entities)
        entity->AddToDrawing(c, layer, m);
}

namespace {

// A list's entities lie far apart (the file mixes kinds and layers): the
// one a few places on is asked for while this one is worked on.
constexpr size_t PrefetchAhead = 8;

void prefetchEntity(const std::vector<std::unique_ptr<DXF_Entity>>& entities, size_t index)
{
    // Near the end of the list nothing is fetched: with 20 entities, index 11 asks for number 19
    // and index 12 for none. The prefetch is only a hint to the processor and changes no result.
    if (index + PrefetchAhead < entities.size())
        __builtin_prefetch(entities[index + PrefetchAhead].get());
}

} // namespace

void DXFObjectToDrawing(TDXFObject& dxf, TDxfDrawing& drawing, bool perLayer, bool withPoints)
{
    // A counting pass over the same lists as the conversion, made before any layer is created, so
    // that a refused file leaves no trace in the drawing. Exactly the maximum is still accepted.
    int64_t figures = 0, points = 0;
    for (const auto& dxfLayer : dxf.Layers)
        for (const auto& list : dxfLayer->Lists)
            if (list->Name != "Block_")
                for (size_t i = 0; i < list->Entities.size(); ++i) {
                    prefetchEntity(list->Entities, i);
                    list->Entities[i]->CountOutput(figures, points);
                }
    if (figures > MaxImportFigures || points > MaxImportPoints)
        throw std::runtime_error("The DXF file would make more than " + std::to_string(MaxImportFigures)
                                 + " figures or " + std::to_string(MaxImportPoints) + " points");

    // The centre of the extents goes to the centre of the work area.
    const double width = drawing.WorkWidth(), height = drawing.WorkHeight();
    dxf.OffsetX = (dxf.ExtMin.X + dxf.ExtMax.X) / 2 - width / 2;
    dxf.OffsetY = (dxf.ExtMin.Y + dxf.ExtMax.Y) / 2 - height / 2;
    dxf.MirrorHeight = drawing.VerticalZero() == vzTop ? height : 0;
    dxf.MirrorWidth = drawing.HorizontalZero() == hzRight ? width : 0;
    TDXFConversion conversion(dxf, drawing, withPoints);

    // The -1 is never used to draw: with perLayer set, the loop below creates a layer before
    // converting anything.
    int layer = perLayer ? -1 : drawing.NewLayer("DXFLayer");
    if (!perLayer)
        drawing.WillGroupLayer(layer);
    for (const auto& dxfLayer : dxf.Layers) {
        // A DXF layer gets its drawing layer even when it holds no entities or only block
        // definitions.
        if (perLayer)
            layer = drawing.NewLayer(dxfLayer->Name);
        // Block definitions are drawn through their inserts only. Each
        // entity is let go as soon as it is converted: the figures and the
        // model of a large file are not held in full side by side, and the
        // figures take the room the entities leave.
        for (const auto& list : dxfLayer->Lists)
            if (list->Name != "Block_") {
                for (size_t i = 0; i < list->Entities.size(); ++i) {
                    prefetchEntity(list->Entities, i);
                    // The walk starts without an outer transform. Block lists are skipped and not
                    // freed, since an insert on a later layer may still draw from them.
                    list->Entities[i]->AddToDrawing(conversion, layer, std::nullopt);
                    list->Entities[i].reset();
                }
                // Swapping with an empty vector gives back the array of pointers too; clear would
                // keep its capacity.
                std::vector<std::unique_ptr<DXF_Entity>>().swap(list->Entities);
            }
    }
    if (!perLayer)
        drawing.GroupLayer(layer);
    drawing.Finish();
}

// ---- on a drawing document -------------------------------------------------------------------

TDxfDrawingOf::TDxfDrawingOf(TDrawingModel& drawing, TDrawingChange& change) : drawing_(drawing), change_(change) {}

TDxfDrawingOf::~TDxfDrawingOf() = default;

double TDxfDrawingOf::WorkWidth() const
{
    return drawing_.WorkWidth();
}

double TDxfDrawingOf::WorkHeight() const
{
    return drawing_.WorkHeight();
}

TVertZero TDxfDrawingOf::VerticalZero() const
{
    return drawing_.VerticalZero();
}

THorzZero TDxfDrawingOf::HorizontalZero() const
{
    return drawing_.HorizontalZero();
}

int TDxfDrawingOf::NewLayer(const std::string& name)
{
    return drawing_.NewLayer(name);
}

TLayer* TDxfDrawingOf::layerAt(int index) const
{
    // An index outside the layers falls back to layer 0.
    return drawing_.LayerAt(index >= 0 && index < drawing_.LayerCount() ? index : 0);
}

// The one way for factory figures to come in. Those for the announced layer go into the group at
// once; the others wait in made_ until Finish. A null figure is ignored.
void TDxfDrawingOf::add(int layer, std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return;
    if (group_ && layer == groupLayer_) {
        // The extent must be taken before the move, after which the pointer no longer holds the
        // figure.
        groupExtent_.Take(*figure);
        group_->AddFigure(std::move(figure));
    } else
        made_.push_back({layer, std::move(figure)});
}

void TDxfDrawingOf::Vertex(int layer, double x, double y)
{
    add(layer, TVertex::CreateAt(layerAt(layer), true, drawing_.Services(), x, y));
}

void TDxfDrawingOf::Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                         TColor penColor, int rowStyle)
{
    add(layer, TLine::CreateTwoPoint(penWidth, x1, y1, x2, y2, penStyle, penColor, rowStyle, layerAt(layer), true,
                                     drawing_.Services()));
}

void TDxfDrawingOf::TextOut(int layer, double x, double y, double angle, double height, double ratio,
                            const std::string& text, const std::string& fontName, int charset, TColor color)
{
    auto figure = TText::Create(text, DoublePoint(x, y), {height, ratio, fontName, charset, color},
                                {layerAt(layer), true, drawing_.Services()});
    figure->PenColor = color;
    figure->Angle = angle;
    add(layer, std::move(figure));
}

void TDxfDrawingOf::AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                    TColor penColor, int brushStyle, TColor brushColor)
{
    add(layer, TCircle::Create(penWidth, x, y, radius, penStyle, penColor, brushStyle, brushColor, layerAt(layer),
                               true, drawing_.Services()));
}

void TDxfDrawingOf::Arc(int layer, double x, double y, double radius, double startAngle, double endAngle,
                        int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor, int arcStyle)
{
    // The number is checked before the cast, so that only a value from asOpen to asChord becomes a
    // style; anything else draws an open arc.
    const auto style = arcStyle >= asOpen && arcStyle <= asChord ? TArcStyle(arcStyle) : asOpen;
    add(layer, TArc::Create(penWidth, x, y, radius, startAngle, endAngle, penStyle, penColor, brushStyle, brushColor,
                            style, layerAt(layer), true, drawing_.Services()));
}

void TDxfDrawingOf::AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                      TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed)
{
    // Fewer than two points make no line, so a mesh with a single column adds nothing for its
    // rows.
    if (points.size() < 2)
        return;
    add(layer, TPolyline::Create(points, penWidth, penStyle, penColor, brushStyle, brushColor, rowStyle, closed,
                                 layerAt(layer), true, drawing_.Services()));
}

void TDxfDrawingOf::AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                   TColor penColor, int brushStyle, TColor brushColor)
{
    AddPolylineFigure(layer, points, penWidth, penStyle, penColor, 0, brushStyle, brushColor, true);
}

void TDxfDrawingOf::WillGroupLayer(int layer)
{
    // The figures go straight into the group: no list of them all is held
    // beside it.
    if (group_)
        return;
    // From here on add sends this layer's figures into the group. The early return above keeps the
    // first announced layer if this is called again.
    group_ = TFigureGrp::Create(layerAt(layer), drawing_.Services());
    groupLayer_ = layer;
}

void TDxfDrawingOf::GroupLayer(int layer)
{
    // Only what this import made goes into the group.
    std::unique_ptr<TFigureGrp> group;
    TFigureGrp::TMembersExtent extent;
    // Takes the group begun by WillGroupLayer along with its running extent. For a layer that was
    // not announced, a new group starts with an empty extent and is filled from made_ below.
    if (group_ && groupLayer_ == layer) {
        group = std::move(group_);
        extent = groupExtent_;
    } else {
        group = TFigureGrp::Create(layerAt(layer), drawing_.Services());
    }
    const auto onLayer = [layer](const TMade& made) { return made.Layer == layer; };
    for (TMade& made : made_)
        if (onLayer(made)) {
            extent.Take(*made.Figure);
            group->AddFigure(std::move(made.Figure));
        }
    // The entries just emptied must go, or Finish would hand null figures to the drawing.
    std::erase_if(made_, onLayer);
    // A group without members is discarded, so an import that made nothing adds no empty group.
    if (group->Members.empty())
        return;
    // The frame comes from the gathered extent and is marked valid, so the members need not be
    // measured again.
    group->SetFrame(extent);
    group->FrameValid = true;
    made_.push_back({layer, std::move(group), true});
}

void TDxfDrawingOf::Finish()
{
    // Returning before the deselection keeps the user's selection when there is nothing to add.
    if (made_.empty())
        return;
    // Must come before the additions, as the imported group arrives selected and would otherwise
    // be deselected too.
    drawing_.DeselectAll(0);
    for (TMade& made : made_)
        change_.Inserted(drawing_.AddFigureOnLayer(made.Layer, std::move(made.Figure), made.Selected));
    // Leaves nothing behind, so a second call adds no figure twice.
    made_.clear();
}

// ---- the import of the table of formats --------------------------------------------------------

TImportResult ImportDxfFile(TDrawingModel& drawing, const std::string& fileName, const TImportRequest& request)
{
    TDXFObject dxf(fileName);
    TImportResult result;
    result.Read = dxf.ReadWhole();
    // A file that gave nothing (or whose reading failed) leaves the drawing as it was.
    if (!dxf.HasEntities())
        return result;
    // Opened only once there is something to convert, so an empty or failed file starts no change.
    TDrawingChange change(drawing, ukInsert);
    TDxfDrawingOf target(drawing, change);
    DXFObjectToDrawing(dxf, target, request.PerLayer, request.WithPoints);
    // Reached only when the conversion did not raise. If it did, the figures gathered so far are
    // freed with the target and never enter the drawing.
    change.Commit();
    return result;
}

} // namespace orvane
