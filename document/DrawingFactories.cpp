// The drawing document's figure factories: one figure of a kind on a layer
// with explicit attributes, without the mouse, for the host API, the typed
// commands and the importers. They share one protocol (InsertMadeFigure).

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/ElpArc.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "platform/Bitmap.h"

#include <cmath>

namespace orvane {

// Maps a caller's layer index to a layer that exists: with three layers, indexes 0 to 2 are kept,
// while -1 and 3 both become 0. The fallback relies on the drawing having a layer 0, which
// commitLoad keeps up by adding a base layer when a file brings none.
TLayer* TDrawingModel::LayerOrBase(int index) const
{
    if (index < 0 || index > LayerCount() - 1)
        index = 0;
    return LayerAt(index);
}

// Takes ownership of the figure and hands back a plain pointer the caller must not delete. A null
// figure gives null and changes nothing, so a factory can pass on a creator's result unchecked.
// The order matters: the figure is tied to the drawing and listed first, then selected, then
// recorded for undo, and only then are the host and the event handler told.
TFigure* TDrawingModel::InsertMadeFigure(std::unique_ptr<TFigure> figure, bool select, bool recordUndo)
{
    if (!figure)
        return nullptr;
    // Taken before the move below, which leaves the unique_ptr empty; every later step goes
    // through this pointer.
    TFigure* raw = figure.get();
    raw->InDrawing = true;
    raw->Drawing = Services();
    figures_.push_back(std::move(figure));
    if (select) {
        // In the selection at once, as a click puts it there: listed and
        // counted before any repaint, so that the selection's counts, bounds
        // and fills see it.
        raw->Select();
        selectionChangedMark_ = true;
        selectionActive_ = true;
        RelistSelection();
    }
    if (recordUndo)
        CommitInserted(raw);
    if (select)
        host_.MadeFigureSelected(raw);
    // The handler is optional. irCreate tells it apart from the irLoad that commitLoad passes for
    // figures read from a file.
    if (OnObjectInserted)
        OnObjectInserted(irCreate);
    // Set after the handler has run, so the drawing ends up marked as changed even if the handler
    // saved it, which clears the flag.
    Updated = true;
    return raw;
}

// Starts from the drawing's current defaults. Options not copied here, such as TextCharWidth, keep
// the value that an empty initializer gives them.
TFigureMaking TDrawingModel::MakingOn(int layer) const
{
    TFigureMaking making{Services(), LayerOrBase(layer), Defaults.Style, {}};
    making.Options.PLineClosed = Defaults.PLineClosed;
    making.Options.TextHeight = Defaults.TextHeight;
    making.Options.Font = Defaults.Font;
    return making;
}

// Replaces the style only; text height, font and the closed flag still come from Defaults.
TFigureMaking TDrawingModel::MakingOn(int layer, const TFigureStyle& style) const
{
    TFigureMaking making = MakingOn(layer);
    making.Style = style;
    return making;
}

// A making holds a layer pointer that the caller may have kept or set, so it is used only while
// IndexOfLayer finds it in this drawing; a null or foreign layer becomes layer 0. The services are
// this drawing's own, whatever the making carries.
TCreation TDrawingModel::creationOf(const TFigureMaking& making) const
{
    TLayer* layer = making.Layer && IndexOfLayer(making.Layer) >= 0 ? making.Layer : LayerOrBase(0);
    return {layer, true, Services()};
}

// Passes true for recordUndo, so InsertMadeFigure commits an undo step for the line; the other
// factories here pass false.
TFigure* TDrawingModel::Line(const TFigureMaking& making, const TDoublePoint& a, const TDoublePoint& b,
                             bool select)
{
    return InsertMadeFigure(
        TLine::CreateTwoPoint(a, b, making.Style.Pen, making.Style.RowStyle, creationOf(making)), select,
        true);
}

TFigure* TDrawingModel::Vertex(int layer, double x, double y, bool select)
{
    return InsertMadeFigure(TVertex::CreateAt(LayerOrBase(layer), true, Services(), x, y), select, false);
}

TFigure* TDrawingModel::AddPolylineFigure(const TFigureMaking& making, const TDoublePointArr& points,
                                          bool select)
{
    // Fewer than two points make no segment: null is returned, and nothing is listed or announced.
    if (points.size() < 2)
        return nullptr;
    const TFigureStyle& style = making.Style;
    return InsertMadeFigure(TPolyline::Create(points, style.Pen, style.Brush, style.RowStyle,
                                              making.Options.PLineClosed, creationOf(making)),
                            select, false);
}

TFigure* TDrawingModel::Ellipse(const TFigureMaking& making, const TDoublePoint& centre, double radiusX,
                                double radiusY, double angle, bool select)
{
    return InsertMadeFigure(TEllipse::Create(centre, radiusX, radiusY, angle, making.Style.Pen,
                                             making.Style.Brush, creationOf(making)),
                            select, false);
}

TFigure* TDrawingModel::AddCircleFigure(const TFigureMaking& making, const TDoublePoint& centre,
                                        double radius, bool select)
{
    return InsertMadeFigure(
        TCircle::Create(centre, radius, making.Style.Pen, making.Style.Brush, creationOf(making)), select,
        false);
}

namespace {

// The style holds the arc style as a plain integer. A value outside asOpen to asChord becomes
// asOpen, so the cast is made only within that range.
TArcStyle arcStyleOf(int value)
{
    return value >= asOpen && value <= asChord ? TArcStyle(value) : asOpen;
}

} // namespace

TFigure* TDrawingModel::Arc(const TFigureMaking& making, const TDoublePoint& centre, double radius,
                            double startAngle, double endAngle, bool select)
{
    const TFigureStyle& style = making.Style;
    return InsertMadeFigure(TArc::Create(centre, radius, startAngle, endAngle, arcStyleOf(style.ArcStyle),
                                         style.Pen, style.Brush, creationOf(making)),
                            select, false);
}

// The rotation comes before the start and end angles here but after them in TElpArc::Create. All
// are doubles, so the compiler would not notice a swap.
TFigure* TDrawingModel::ElpArc(const TFigureMaking& making, const TDoublePoint& centre, double radiusX,
                               double radiusY, double angle, double startAngle, double endAngle, bool select)
{
    const TFigureStyle& style = making.Style;
    return InsertMadeFigure(TElpArc::Create(centre, radiusX, radiusY, startAngle, endAngle, angle,
                                            arcStyleOf(style.ArcStyle), style.Pen, style.Brush,
                                            creationOf(making)),
                            select, false);
}

TFigure* TDrawingModel::Rectangle(const TFigureMaking& making, const TDoublePoint& a, const TDoublePoint& b,
                                  bool select)
{
    return InsertMadeFigure(
        TRectangle::Create(a, b, making.Style.Pen, making.Style.Brush, creationOf(making)), select, false);
}

TFigure* TDrawingModel::InsertBitmap(int layer, double x, double y, const std::string& fileName, bool transparent,
                                  bool select)
{
    auto picture = TBMPObject::CreateFromFile(fileName, x, y, LayerOrBase(layer), true, Services());
    if (!picture)
        return nullptr;
    // Set before the insertion, so that the host and the handler meet the picture in its final
    // state.
    picture->SetTransparent(transparent);
    TFigure* raw = InsertMadeFigure(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TDrawingModel::InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent,
                                        bool select)
{
    // One picture per bitmap: a handle already taken over gives nothing.
    const TBitmap* source = HandleRegistry::Find<TBitmap>(bitmap);
    // Refuses both an unknown handle and one that already gave a picture.
    if (!source || takenBitmaps_.count(bitmap))
        return nullptr;
    auto picture = TBMPObject::CreateFromBitmap(*source, x, y, LayerOrBase(layer), true, Services());
    if (!picture)
        return nullptr;
    // Recorded only once the picture exists, so a failed creation leaves the handle free for
    // another try.
    takenBitmaps_.insert(bitmap);
    picture->SetTransparent(transparent);
    TFigure* raw = InsertMadeFigure(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TDrawingModel::TextOut(const TFigureMaking& making, const std::string& text, const TDoublePoint& at,
                                double angle, bool select)
{
    const TCreationOptions& options = making.Options;
    const TFont& font = options.Font;
    auto figure = TText::Create(
        text, at, {options.TextHeight, options.TextCharWidth, font.Name, font.Charset, font.Color},
        creationOf(making));
    // Font style and angle are not among the arguments of Create. They are set before the
    // insertion, so a selected text is listed with its final look.
    figure->Font.Style = font.Style;
    figure->Angle = angle;
    return InsertMadeFigure(std::move(figure), select, false);
}

namespace {

// Every member of Figure, at any depth, on Target in Drawing: set as the
// walk meets it (a large imported group is walked once, with no list of
// its members made).
void placeMembers(TFigure& figure, TLayer* target, TDrawingServices* drawing)
{
    // A figure that is no group ends the recursion here.
    auto* group = dynamic_cast<TFigureGrp*>(&figure);
    if (!group)
        return;
    for (auto& member : group->Members) {
        member->Layer = target;
        member->Drawing = drawing;
        placeMembers(*member, target, drawing);
    }
}

} // namespace

// Takes a figure built elsewhere and overrides whatever layer and drawing it came with.
TFigure* TDrawingModel::AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select)
{
    // Checked here as well as in InsertMadeFigure, because the figure is dereferenced before it
    // gets there.
    if (!figure)
        return nullptr;
    TLayer* target = LayerOrBase(layer);
    figure->Layer = target;
    figure->Drawing = Services();
    // InsertMadeFigure sets the drawing on the outer figure only, so the members of a group have
    // to be placed here.
    placeMembers(*figure, target, Services());
    return InsertMadeFigure(std::move(figure), select, false);
}

} // namespace orvane
