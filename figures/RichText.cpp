/*
 * Gives a rectangle figure a formatted document and takes care of its editing, drawing, copying
 * and storage. RTF is the common currency: the editor form, the clone and the record all get the
 * text from DocumentRtf and hand it back through LoadDocument, so two figures never share an
 * editor object. InDrawing decides how the figure paints: a figure not yet in the drawing shows an
 * inverted outline, a placed one plays its document through the metafile. A rejected document ends
 * quietly in Edit but as a record error in SetStreamProperty.
 */
#include "figures/RichText.h"

#include "figures/BoxFigure.h"
#include "figures/BoxMetafile.h"
#include "figures/FigureRecord.h"
#include "figures/HandleMarks.h"
#include "figures/ShapeFill.h"
#include "figures/ShellServices.h"
#include "geometry/TaggedStream.h"
#include "platform/Metafile.h"
#include "platform/RichText.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TRichText)

TRichText::TRichText(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TRectangle(layer, inDrawing, drawing), editor_(std::make_unique<TRichEdit98>()),
      metafile_(std::make_unique<TMetafile>())
{
}

// Defaulted here and not in the header, where TRichEdit98 and TMetafile are only forward declared:
// the unique_ptr members need the complete types to delete them.
TRichText::~TRichText() = default;

std::unique_ptr<TRichText> TRichText::Create(const TDoublePoint& a, const TDoublePoint& b,
                                             const TStroke& stroke, const TFill& fill,
                                             const TCreation& creation)
{
    return CreateBoxFigure<TRichText>(a, b, stroke, fill, creation);
}

void TRichText::GetTypeName(std::string& text) const
{
    text = "RichText";
}
uint8_t TRichText::ShapeKind() const
{
    return skBox;
}

// The rectangle's defaults go first so that the values set here win over them.
void TRichText::InitDefaults()
{
    TRectangle::InitDefaults();
    PointCount = 4;
    ShowBorder = true;
    // Every rich text keeps its document, with or without a drawing, so that
    // records and copies of a figure outside a drawing lose nothing.
    editor_->IncludeOLE = true;
    editor_->SetFontSize(DefaultFontSize);
}

// Points 1 and 3 are opposite corners of the traced box, which is all Create needs; the new figure
// starts with an empty document.
std::unique_ptr<TFigure> TRichText::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint b = tracer.GetPointAt(3);
    return Create(a, b, making.Style.Pen, making.Style.Brush, making.Creation());
}

// ---- document --------------------------------------------------------------------------------

std::string TRichText::DocumentRtf() const
{
    return editor_->SaveToRtf();
}

void TRichText::LoadDocument(std::string_view data)
{
    editor_->LoadFromStream(data);
}

// Returns 1 when an edited document was taken over and 0 when the figure keeps the one it had. The
// editor works on a copy in a memory stream, so the figure's own document changes only in
// LoadDocument.
int TRichText::Edit()
{
    if (!Drawing)
        return 0;
    TMemoryStream document;
    const std::string rtf = DocumentRtf();
    document.Write(rtf.data(), int64_t(rtf.size()));
    // Writing leaves the position at the end; rewound so that a reader starts at the first byte.
    document.SetPosition(0);
    // Closing the editor counts as OK; only an editor that was not shown
    // (or gave nothing back) leaves the document unchanged.
    if (!Shell().EditRichText(document))
        return 0;
    const auto bytes = document.Bytes();
    try {
        LoadDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ERichTextError&) {
        // Text the reader rejects counts as no edit, so the caller sees the same 0 as for an
        // editor that was not shown.
        return 0;
    }
    return 1;
}

// ---- drawing --------------------------------------------------------------------------------

void TRichText::Draw(TQVDrawEngine& engine, bool grayed)
{
    // Corners in point order 1 to 4, so the outline follows the box when it is turned.
    const TDoublePointArr corners = {GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)};
    // XOR lets the same outline drawn a second time erase itself, which a rubber band relies on
    // while the pointer moves.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    if (!InDrawing) {
        // The rubber band: the outline of the box.
        HRGN none = 1;
        // The brush style is clear, so only the outline shows; the local region handle keeps the
        // figure's own RgnHandle out of this pass.
        engine.DrawFilledPolygon(corners, EffectivePenColor(grayed), PenWidth, PenStyle,
                                 shapefill::EffectiveBrushColor(*this, grayed), bsClear, none, nullptr);
        return;
    }
    if (!Drawing)
        return;
    // The callback gets the metafile's canvas and size and lays the text out just inside its
    // edges: a metafile of 200 by 120 gives the bounds 1, 1, 197, 117.
    DrawBoxThroughMetafile(*this, engine, *metafile_, [&](TCanvas& canvas, int width, int height) {
        engine.DrawRichText(editor_.get(), canvas, 1, 1, double(width) - 3, double(height) - 3, false);
    });
}

void TRichText::DrawDecorations(TQVDrawEngine& engine)
{
    TRectangle::DrawDecorations(engine);
    // The frame belongs to a placed figure with ShowBorder set; the rubber band already draws its
    // own outline.
    if (!InDrawing || !ShowBorder)
        return;
    // Handle marks still pending go out first, so the frame is drawn after them and with its own
    // pen mode.
    THandleMarks::Flush(engine);
    engine.Canvas->Pen().Mode = pmCopy;
    HRGN none = 1;
    engine.DrawFilledPolygon({GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)}, clRed, 1, psDash,
                             clWhite, bsClear, none, nullptr);
}

bool TRichText::HitTest(double x, double y)
{
    // The region is asked only when the rectangle's own test fails; a hit in either one is enough.
    return TRectangle::HitTest(x, y) || HitTestRegion(x, y);
}

// ---- copies and records ---------------------------------------------------------------------

std::unique_ptr<TFigure> TRichText::Clone()
{
    // Built from the base points, not the current ones: CopyBoxPlacement then brings over the
    // placement, which would otherwise be applied on top of corners already moved.
    const TDoublePoint b1 = GetBasePoint(1);
    const TDoublePoint b3 = GetBasePoint(3);
    auto copy = Create(DoublePoint(b1.X, b1.Y), DoublePoint(b3.X, b3.Y), {PenWidth, PenStyle, PenColor},
                       {BrushStyle, BrushColor}, {Layer, InDrawing, Drawing});
    CopyBoxPlacement(*this, *copy);
    copy->LoadDocument(DocumentRtf());
    // Set after Create, whose defaults turn the border on; a hidden border would come back in the
    // copy without this.
    copy->ShowBorder = ShowBorder;
    return copy;
}

void TRichText::SaveToStream(TStream& stream)
{
    TRectangle::SaveToStream(stream);
    const std::string rtf = DocumentRtf();
    // The length is stored with the block, so the RTF needs no terminator. The figure's own tags
    // must follow the rectangle's section.
    WriteTaggedBlock(tagDocument, stream, rtf.data(), int64_t(rtf.size()));
    WriteTaggedBool(tagShowBorder, stream, ShowBorder);
}

void TRichText::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // Only the figure's own tags: the rectangle writes a tag 91 of its own
    // before them, which the later one overrides.
    switch (tag) {
    case tagDocument:
        // A negative size would turn into a huge size_t below. Size 0 passes even with null data
        // and loads an empty text.
        if (size < 0 || (size > 0 && !data))
            return;
        try {
            LoadDocument(std::string_view(static_cast<const char*>(data), size_t(size)));
        } catch (const ERichTextError& error) {
            // Rethrown as a record error, so code reading records need not know the rich-text
            // exception.
            throw EFigureRecordError(error.what());
        }
        break;
    case tagShowBorder:
        // Only the byte 1 means true: 0 and 2 both hide the border, while a payload of another
        // size leaves the flag as it is.
        if (size == 1 && data)
            ShowBorder = *static_cast<const uint8_t*>(data) == 1;
        break;
    default: break;
    }
}

} // namespace orvane
