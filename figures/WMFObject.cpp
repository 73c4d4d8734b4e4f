/*
 * Places a metafile picture in a drawing as a figure with four corners. Both factories start with
 * make, which puts all corners on one point, then fill the metafile, and only then call
 * placeByFrame, which spreads the corners by the picture's own size. The figure owns its TMetafile
 * from construction on, and loading, copying and clearing change that object rather than the
 * pointer. The record holds the picture's bytes themselves, so loading it does not go back to the
 * file named beside them.
 */
#include "figures/WMFObject.h"

#include "figures/BMPObject.h"
#include "figures/FigureRecord.h"
#include "figures/FigureStyle.h"
#include "figures/PropertyValues.h"
#include "figures/ShapeFill.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "render/DrawEngine.h"

#include <filesystem>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TWMFObject)

namespace {

// The platform brush of a fill code; the figure's own fills (gradients,
// textures, hatches of the figure fill) give a clear brush here.
TBrushStyle platformBrushStyle(int code)
{
    return code >= bsSolid && code <= bsDiagCross ? TBrushStyle(code) : bsClear;
}

} // namespace

// The metafile object is created here because InitDefaults and the loaders write through the
// pointer without a check.
TWMFObject::TWMFObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing), metafile_(std::make_unique<TMetafile>())
{
}

// Defined here, where TMetafile is a complete type, as the unique_ptr member needs in order to
// delete it.
TWMFObject::~TWMFObject() = default;

void TWMFObject::GetTypeName(std::string& text) const
{
    text = "WMFObject";
}
uint8_t TWMFObject::ShapeKind() const
{
    return skBox;
}
bool TWMFObject::FinishOnFirstClick() const
{
    // One click is enough, since the size comes from the picture and not from a second corner.
    return true;
}

void TWMFObject::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 4;
    *metafile_ = TMetafile();
    Diagonal = true;
    PenWidth = 1;
    PenColor = 0;
    BrushColor = GrayedColor;
    BrushStyle = bsClear;
    PenStyle = psClear;
}

std::unique_ptr<TWMFObject> TWMFObject::make(double x, double y, TLayer* layer, bool inDrawing,
                                             TDrawingServices* drawing)
{
    auto figure = TFigure::New<TWMFObject>(layer, inDrawing, drawing);
    const TDoublePoint p = DoublePoint(x, y);
    // All four corners start on the same point. Outside a drawing they stay there, because the
    // factories then skip placeByFrame.
    for (int i = 1; i <= 4; ++i) {
        figure->SetPointAt(i, p);
        figure->SetBasePoint(i, p);
    }
    return figure;
}

void TWMFObject::placeByFrame(double x, double y)
{
    // The frame size is in hundredths of a millimetre, so 2500 becomes 25.
    double w = metafile_->MMWidth() / 100.0;
    double h = metafile_->MMHeight() / 100.0;
    if (HorzZero == 1)
        w = -w;
    if (VertZero == 1)
        h = -h;
    // Corner 1 stays at (x, y) and the others follow from it. A 25 by 15 picture at (10, 100) gets
    // (35, 100), (35, 85) and (10, 85); with HorzZero at 1 the width turns to -25 and corner 2
    // lands at (-15, 100).
    const TDoublePoint corners[3] = {DoublePoint(x + w, y), DoublePoint(x + w, y - h), DoublePoint(x, y - h)};
    for (int i = 0; i < 3; ++i) {
        SetPointAt(i + 2, corners[i]);
        SetBasePoint(i + 2, corners[i]);
    }
}

std::unique_ptr<TWMFObject> TWMFObject::CreateFromFile(const std::string& fileName, double x, double y,
                                                       TLayer* layer, bool inDrawing,
                                                       TDrawingServices* drawing)
{
    auto figure = make(x, y, layer, inDrawing, drawing);
    if (inDrawing) {
        // Only the last part of the path is kept: "pictures/plan.wmf" is stored as "plan.wmf".
        figure->FileName = std::filesystem::path(fileName).filename().string();
        // A file the loader cannot read ends here: no figure results.
        figure->metafile_->LoadFromFile(fileName);
        figure->placeByFrame(x, y);
    }
    return figure;
}

std::unique_ptr<TWMFObject> TWMFObject::CreateFromMetafile(const TMetafile& metafile, double x, double y,
                                                           TLayer* layer, bool inDrawing,
                                                           TDrawingServices* drawing)
{
    auto figure = make(x, y, layer, inDrawing, drawing);
    if (inDrawing) {
        *figure->metafile_ = metafile;
        figure->placeByFrame(x, y);
    }
    return figure;
}

std::unique_ptr<TFigure> TWMFObject::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const std::string fileName = Dialogs().OpenPicture("Open", making.Options.PictureFolder, OpenFilter);
    // An empty name means no file was chosen, and the caller gets no figure.
    if (fileName.empty())
        return nullptr;
    const TDoublePoint p = tracer.GetPointAt(1);
    return CreateFromFile(fileName, p.X, p.Y, making.Layer, true, making.Drawing);
}

// ---- popup --------------------------------------------------------------------------------

void TWMFObject::AddPopupItems(TPopupItems& menu, int& id)
{
    SetFirstPopupId(id);
    // This figure uses a single id, which PopupItemClick compares with the stored first id.
    menu.push_back({"Clone As Edit-Objects", id, false, 0});
    ++id;
}

void TWMFObject::PopupItemClick(int id)
{
    // The picture becomes ordinary figures on the active layer, centred on
    // the page; this figure stays.
    if (id == FirstPopupId() && Drawing)
        Drawing->ImportEnhMetafile(Drawing->ActiveLayer(), *metafile_, 1, -1, -1);
}

// ---- drawing and hit test ---------------------------------------------------------------------

void TWMFObject::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TColor penColor = EffectivePenColor(grayed);
    const TColor brushColor = shapefill::EffectiveBrushColor(*this, grayed);
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    const TDoublePointArr c = {GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)};
    // Outside a drawing the engine gets this local 1 as its region, so RgnHandle is not touched by
    // drawing a tracer.
    HRGN none = 1;
    HRGN& region = InDrawing ? RgnHandle : none;
    // Inside a drawing the region is dropped before each draw, so it can be made again from the
    // current corners. The polygon and the picture below share the same handle.
    if (InDrawing)
        InvalidateRegion();
    // A frame and background for the picture, unless both are clear.
    if (PenStyle != psClear || BrushStyle != bsClear)
        engine.DrawFilledPolygon(c, penColor, PenWidth, PenStyle, brushColor, platformBrushStyle(BrushStyle),
                                 region, nullptr);
    // The picture comes after the background polygon, which would otherwise cover it.
    engine.DrawMetafile({c[0], c[1], c[2], c[3]}, {0, psClear, clWhite}, *metafile_, true, region);
}

bool TWMFObject::HitTest(double x, double y)
{
    return TFigure::HitTest(x, y) || HitTestRegion(x, y);
}

// ---- copies and records ---------------------------------------------------------------------

std::unique_ptr<TFigure> TWMFObject::Clone()
{
    const TDoublePoint b1 = GetBasePoint(1);
    // The copy starts with all corners on the first base point; the loop then sets each current
    // and base corner, so a turned or resized picture keeps its shape.
    auto copy = make(b1.X, b1.Y, Layer, InDrawing, Drawing);
    copy->FileName = FileName;
    copy->Angle = Angle;
    for (int i = 1; i <= 4; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    *copy->metafile_ = *metafile_;
    copy->RotationCentre = RotationCentre;
    copy->SetRotationAngle(RotationAngle());
    // The frame and background too.
    copy->PenWidth = PenWidth;
    copy->PenColor = PenColor;
    copy->PenStyle = PenStyle;
    copy->BrushColor = BrushColor;
    copy->BrushStyle = BrushStyle;
    return copy;
}

void TWMFObject::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedString(tagFileName, stream, FileName);
    // Only the low byte is stored, so a style code has to lie within 0 to 255 to come back
    // unchanged.
    WriteTaggedByte(tagBrushStyle, stream, uint8_t(BrushStyle & 0xFF));
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    // An empty picture is an empty block.
    const std::vector<uint8_t> bytes = metafile_->Empty() ? std::vector<uint8_t>() : metafile_->SaveToBytes();
    WriteTaggedBlock(tagMetafile, stream, bytes.data(), int64_t(bytes.size()));
}

void TWMFObject::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    // A picture is always its four corners: a record short of them gets the
    // missing ones at its first corner.
    if (PointCount < 4) {
        const TDoublePoint first = GetPointAt(1);
        // A record without base points uses the current first corner for them as well.
        const TDoublePoint firstBase = BasePointCount() == 0 ? first : GetBasePoint(1);
        // With two corners read, those two stay and corners 3 and 4 are filled in. Points, base
        // points and the count are all brought to 4, so later loops over the corners find each
        // one.
        Points.resize(4, first);
        ResizeBasePoints(4, firstBase);
        PointCount = 4;
    }
}

void TWMFObject::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    int32_t i = 0;
    uint8_t b = 0;
    switch (tag) {
    case tagFileName: record::ReadString(data, FileName); break;
    case tagBrushStyle:
        if (record::ReadByte(data, size, b))
            BrushStyle = b;
        break;
    case tagBrushColor:
        if (record::ReadInt(data, size, i))
            BrushColor = i;
        break;
    case tagMetafile:
        // A negative size, or bytes announced without data, leaves the present picture as it is.
        if (size < 0 || (size > 0 && !data))
            return;
        // This is the counterpart of the empty block that SaveToStream writes for an empty
        // picture.
        if (size == 0) {
            metafile_->Clear();
            return;
        }
        // The picture's bytes go only through the metafile reader, which
        // checks every size, count and offset.
        try {
            metafile_->LoadFromBytes(static_cast<const uint8_t*>(data), size_t(size));
        } catch (const EMetafileError& error) {
            // The metafile reader's error leaves as a record error with the same message, so a
            // caller loading records has one error type to handle for both.
            throw EFigureRecordError(error.what());
        }
        break;
    default: break;
    }
}

void InstallMetafileFigureMaker()
{
    // Registers CreateFromFile as the maker, so code that knows only the maker can create these
    // figures. It has to run before the first such request.
    SetMetafileFigureMaker([](const std::string& fileName, double x, double y, TLayer* layer, bool inDrawing,
                              TDrawingServices* drawing) -> std::unique_ptr<TFigure> {
        return TWMFObject::CreateFromFile(fileName, x, y, layer, inDrawing, drawing);
    });
}

} // namespace orvane
