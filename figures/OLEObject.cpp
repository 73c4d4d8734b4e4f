/*
 * Implements a rectangle figure that carries an embedded object in a container and shows it
 * through a metafile. The container and the metafile are made in the constructor and live as long
 * as the figure. Inside a drawing, Draw renders the container and DrawDecorations adds a dashed
 * frame; outside one, the figure draws as a plain rectangle. Clone, SaveToStream and
 * SetStreamProperty carry the object's content along with the box, and an empty container adds
 * nothing to a record.
 */
#include "figures/OLEObject.h"

#include "figures/BoxFigure.h"
#include "figures/BoxMetafile.h"
#include "figures/FigureRecord.h"
#include "figures/HandleMarks.h"
#include "geometry/TaggedStream.h"
#include "platform/Metafile.h"
#include "platform/OleContainer.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TOLEObject)

TOLEObject::TOLEObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TRectangle(layer, inDrawing, drawing), container_(std::make_unique<TMFSOle>()),
      metafile_(std::make_unique<TMetafile>())
{
}

// Defined here and not in the header, because the header only forward-declares the two classes
// held by unique_ptr and deleting them needs their full definitions.
TOLEObject::~TOLEObject() = default;

std::unique_ptr<TOLEObject> TOLEObject::Create(const TDoublePoint& a, const TDoublePoint& b,
                                               const TStroke& stroke, const TFill& fill,
                                               const TCreation& creation)
{
    return CreateBoxFigure<TOLEObject>(a, b, stroke, fill, creation);
}

void TOLEObject::GetTypeName(std::string& text) const
{
    text = "OLEObject";
}
uint8_t TOLEObject::ShapeKind() const
{
    return skBox;
}

void TOLEObject::InitDefaults()
{
    TRectangle::InitDefaults();
    PointCount = 4;
    container_->Name = Name;
    container_->Visible = false;
}

std::unique_ptr<TFigure> TOLEObject::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Corners 1 and 3 lie diagonally opposite, so these two are enough to span the new box.
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint b = tracer.GetPointAt(3);
    return Create(a, b, making.Style.Pen, making.Style.Brush, making.Creation());
}

int TOLEObject::Edit()
{
    if (!Drawing)
        return 0;
    // The container tells the user that embedded objects cannot be opened,
    // edited or inserted here; nothing of the object runs and nothing changes.
    try {
        TMFSOle& ole = *container_;
        if (!ole.HasObject() && !ole.InsertObjectDialog())
            return 0;
        const std::vector<std::string> verbs = ole.ObjectVerbs();
        // Verb 0 is the fallback when no verb is called "Open". With the verbs "Edit", "Open" the
        // loop picks 1; if the name occurs twice, the last one wins.
        int verb = 0;
        for (size_t i = 0; i < verbs.size(); ++i) {
            if (verbs[i] == "Open")
                verb = int(i);
        }
        if (!ole.DoVerb(verb))
            return 0;
        ole.UpdateObject();
        return 1;
    } catch (const std::exception&) {
        // A failing container counts as an edit that changed nothing, so no exception reaches the
        // caller of Edit.
        return 0;
    }
}

// ---- drawing --------------------------------------------------------------------------------

void TOLEObject::Draw(TQVDrawEngine& engine, bool grayed)
{
    // A figure outside a drawing, such as a rubber band, shows just its box and leaves the
    // metafile untouched.
    if (!InDrawing) {
        TRectangle::Draw(engine, grayed);
        return;
    }
    if (!Drawing)
        return;
    DrawBoxThroughMetafile(*this, engine, *metafile_, [&](TCanvas& canvas, int width, int height) {
        engine.DrawOleObject(container_.get(), canvas, 1, 1, double(width) - 3, double(height) - 3, false);
    });
}

void TOLEObject::DrawDecorations(TQVDrawEngine& engine)
{
    TRectangle::DrawDecorations(engine);
    if (!InDrawing)
        return;
    THandleMarks::Flush(engine);
    engine.Canvas->Pen().Mode = pmCopy;
    HRGN none = 1;
    engine.DrawFilledPolygon({GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)}, clRed, 1, psDash,
                             clWhite, bsClear, none, nullptr);
}

bool TOLEObject::HitTest(double x, double y)
{
    return TRectangle::HitTest(x, y) || HitTestRegion(x, y);
}

// ---- copies and records ---------------------------------------------------------------------

std::unique_ptr<TFigure> TOLEObject::Clone()
{
    // The copy is built from the base corners, not the current ones, and CopyBoxPlacement then
    // carries over the placement of this box. Building it from the current points would start from
    // corners that are already transformed.
    const TDoublePoint b1 = GetBasePoint(1);
    const TDoublePoint b3 = GetBasePoint(3);
    auto copy = Create(DoublePoint(b1.X, b1.Y), DoublePoint(b3.X, b3.Y), {PenWidth, PenStyle, PenColor},
                       {BrushStyle, BrushColor}, {Layer, InDrawing, Drawing});
    CopyBoxPlacement(*this, *copy);
    if (container_->HasObject())
        copy->container_->Assign(*container_);
    return copy;
}

void TOLEObject::SaveToStream(TStream& stream)
{
    TRectangle::SaveToStream(stream);
    if (!container_->HasObject())
        return;
    // The block holds the container's own bytes, which SetStreamProperty hands back to
    // LoadFromBytes on reading.
    const std::vector<uint8_t> bytes = container_->SaveToBytes();
    WriteTaggedBlock(tagObject, stream, bytes.data(), int64_t(bytes.size()));
}

void TOLEObject::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // Only the object: the rectangle's tags are not read back.
    if (tag != tagObject || size < 0)
        return;
    // An empty block clears the container, so a figure that already held an object does not keep
    // the old one.
    if (size == 0 || !data) {
        container_->DestroyObject();
        return;
    }
    try {
        container_->LoadFromBytes(static_cast<const uint8_t*>(data), size_t(size));
    } catch (const EOleError& error) {
        // Callers reading records get the record error type, with the container's message kept.
        throw EFigureRecordError(error.what());
    }
}

} // namespace orvane
