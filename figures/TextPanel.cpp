/*
 * Shows a block of text inside a four-cornered box and carries it through editing, copying and the
 * tagged record. Create builds the box with the shared box helper, and InitDefaults supplies the
 * first text and font, which the memo dialog, the popup menu, style commands or a loaded record
 * then change. Draw passes the current text, font and height to the engine on each call, so those
 * changes need no cached text to be rebuilt. Only the box outline is cached, as the region in
 * RgnHandle.
 */
#include "figures/TextPanel.h"

#include "figures/BoxFigure.h"
#include "figures/FigureStyle.h"
#include "figures/PropertyValues.h"
#include "figures/ShellServices.h"
#include "figures/Text.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TTextPanel)

namespace {

// The engine's alignment codes of a panel alignment: vertical 1 top, 0
// middle, 2 bottom; horizontal 1 left, 0 centre, 2 right. A value beyond the
// nine alignments (from a damaged record) draws centred both ways.
void alignmentCodes(uint8_t alignment, uint8_t& vertical, uint8_t& horizontal)
{
    if (alignment > 8)
        alignment = TTextPanel::MiddleCenter;
    // Both tables have three entries, so the cap above also keeps the row index in range: 9 / 3
    // would already be 3.
    static constexpr uint8_t rows[3] = {1, 0, 2};
    static constexpr uint8_t columns[3] = {1, 0, 2};
    // Alignment 5 is row 1 and column 2, which gives vertical 0 (middle) and horizontal 2 (right).
    vertical = rows[alignment / 3];
    horizontal = columns[alignment % 3];
}

} // namespace

TTextPanel::TTextPanel(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TRectangle(layer, inDrawing, drawing)
{
}

std::unique_ptr<TTextPanel> TTextPanel::Create(const TDoublePoint& p1, const TDoublePoint& p3, TLayer* layer,
                                               bool, TDrawingServices* drawing)
{
    // A panel is always part of its drawing, whatever the caller says.
    return CreateBoxFigure<TTextPanel>(DoublePoint(p1.X, p1.Y), DoublePoint(p3.X, p3.Y), {1, psClear, 0},
                                       {bsClear, 0xFFFFFF}, {layer, true, drawing});
}

void TTextPanel::GetTypeName(std::string& text) const
{
    text = "TTextPanel";
}
uint8_t TTextPanel::ShapeKind() const
{
    return skBox;
}

void TTextPanel::InitDefaults()
{
    // The rectangle's defaults come first, so that the panel's own values below are the ones that
    // stand.
    TRectangle::InitDefaults();
    Text = DefaultText;
    Font = TFont();
    Font.Style = 0;
    Alignment = MiddleCenter;
    Spacing = 0;
    // Without a drawing there is no font or text height to take over: the font keeps the plain
    // values set above and Height is left as it was.
    if (!Drawing)
        return;
    const TFont& font = Drawing->Font();
    Font.Name = font.Name;
    Font.Charset = font.Charset;
    Font.Style = font.Style;
    Font.Color = font.Color;
    Height = Drawing->DefaultTextHeight();
}

std::unique_ptr<TFigure> TTextPanel::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    return Create(tracer.GetPointAt(1), tracer.GetPointAt(3), making.Layer, true, making.Drawing);
}

// ---- editing ----------------------------------------------------------------------------------

int TTextPanel::Edit()
{
    // The dialog works on a copy, so a cancelled edit leaves Text untouched and returns 0.
    std::string value = Text;
    if (!Shell().MemoExecute("Text Panel Content", "Type Text", value))
        return 0;
    Text = value;
    return 1;
}

bool TTextPanel::SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag)
{
    // ShapeChanged is raised only when the helper reports a change, while the result is true for
    // every code, even one that changed nothing.
    if (ApplyTextAttribute({Text, Font, Height, PenColor}, code, text, x, value, flag))
        ShapeChanged = true;
    return true;
}

void TTextPanel::ReplaceText(const std::string& oldText, const std::string& newText)
{
    if (ReplaceTextOnce(Text, oldText, newText))
        ShapeChanged = true;
}

void TTextPanel::AddPopupItems(TPopupItems& menu, int& id)
{
    // The menu block takes 13 ids: the first for the heading, the next nine for the alignments and
    // the last three for the heights. PopupItemClick decodes the same offsets, so the two must
    // change together.
    SetFirstPopupId(id);
    static const char* const alignments[9] = {
        "Text Top Left",    "Text Top Center",    "Text Top Right",
        "Text Middle Left", "Text Middle Center", "Text Middle Right",
        "Text Bottom Left", "Text Bottom Center", "Text Bottom Right",
    };
    menu.push_back({"Text Alignment", id, false, 0});
    for (int k = 0; k < 9; ++k)
        menu.push_back({alignments[k], id + 1 + k, Alignment == k, 1});
    menu.push_back({"-", 0, false, 0});
    menu.push_back({"Big Text", id + 10, false, 0});
    menu.push_back({"Medium Text", id + 11, false, 0});
    menu.push_back({"Small Text", id + 12, false, 0});
    // Moves the shared counter past this block, so that items added next do not reuse its ids.
    id += 13;
}

void TTextPanel::PopupItemClick(int id)
{
    // If the first id is 200, a click on 205 gives item 5 and so Alignment 4, middle centre. The
    // heading (item 0) and ids outside the block change nothing.
    const int item = id - FirstPopupId();
    if (item >= 1 && item <= 9)
        Alignment = uint8_t(item - 1);
    else if (item == 10)
        Height = BigHeight;
    else if (item == 11)
        Height = MediumHeight;
    else if (item == 12)
        Height = SmallHeight;
}

// ---- drawing and hit test -------------------------------------------------------------------

void TTextPanel::Draw(TQVDrawEngine& engine, bool)
{
    // The box itself never shows, whatever a style command set.
    BrushStyle = bsClear;
    PenStyle = psClear;
    // The region is built only while the handle is 0, so code that moves the corners has to reset
    // it, or the outline of the old corners stays in use.
    if (RgnHandle == 0)
        RgnHandle = engine.CreateQuadRegion(GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4));
    uint8_t vertical = 0, horizontal = 0;
    alignmentCodes(Alignment, vertical, horizontal);
    // The engine's previous font comes back from this call and must be put back after the text, or
    // later drawing would use the panel's font.
    const TSavedFont saved =
        engine.MakeTextPanelFont(Font.Name, Font.Style, Height, 0, Spacing, 0, Font.Charset, Font.Color);
    engine.DrawTextPanel(GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4), Text, vertical,
                         horizontal);
    engine.SetFont(saved);
}

bool TTextPanel::HitTest(double x, double y)
{
    return HitTestRegion(x, y);
}

// ---- copies and records ---------------------------------------------------------------------

std::unique_ptr<TFigure> TTextPanel::Clone()
{
    // Create gives the copy the default text and font, so the panel's own values are set one by
    // one below.
    auto copy = Create(GetPointAt(1), GetPointAt(3), Layer, InDrawing, Drawing);
    // The whole placement: a turned panel stays turned.
    CopyBoxPlacement(*this, *copy);
    copy->Angle = Angle;
    copy->Text = Text;
    copy->Alignment = Alignment;
    copy->Height = Height;
    copy->Spacing = Spacing;
    copy->Font = Font;
    return copy;
}

void TTextPanel::SaveToStream(TStream& stream)
{
    TRectangle::SaveToStream(stream);
    WriteTaggedString(tagText, stream, Text);
    WriteTaggedString(tagFontName, stream, Font.Name);
    WriteTaggedInt(tagPenColor, stream, PenColor);
    WriteTaggedDouble(tagHeight, stream, Height);
    WriteTaggedDouble(tagSpacing, stream, Spacing);
    // A style that is off writes no tag at all, because the reader would switch it on even for a
    // byte of 0.
    if (Font.Style & fsBold)
        WriteTaggedByte(tagBold, stream, 1);
    if (Font.Style & fsItalic)
        WriteTaggedByte(tagItalic, stream, 1);
    if (Font.Style & fsStrikeOut)
        WriteTaggedByte(tagStrikeOut, stream, 1);
    if (Font.Style & fsUnderline)
        WriteTaggedByte(tagUnderline, stream, 1);
    WriteTaggedByte(tagAlignment, stream, Alignment);
}

void TTextPanel::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // The rectangle is offered every tag first, then the panel's own tags are picked out. A number
    // or byte that cannot be read leaves its field unchanged.
    TRectangle::SetStreamProperty(tag, data, size);
    int32_t i = 0;
    uint8_t b = 0;
    double d = 0;
    switch (tag) {
    case tagText: record::ReadString(data, Text); break;
    case tagFontName: record::ReadString(data, Font.Name); break;
    case tagPenColor:
        // The text is drawn in the font colour: the stored colour is both.
        if (record::ReadInt(data, size, i)) {
            PenColor = i;
            Font.Color = i;
        }
        break;
    case tagHeight:
        if (record::ReadDouble(data, size, d))
            Height = d;
        break;
    case tagSpacing:
        if (record::ReadDouble(data, size, d))
            Spacing = d;
        break;
    // The style tags add their style whatever their byte holds.
    case tagBold:
        if (record::ReadByte(data, size, b))
            Font.Style |= fsBold;
        break;
    case tagItalic:
        if (record::ReadByte(data, size, b))
            Font.Style |= fsItalic;
        break;
    case tagStrikeOut:
        if (record::ReadByte(data, size, b))
            Font.Style |= fsStrikeOut;
        break;
    case tagUnderline:
        if (record::ReadByte(data, size, b))
            Font.Style |= fsUnderline;
        break;
    // The byte is kept as read, even above 8; alignmentCodes turns such a value into the centre
    // when drawing.
    case tagAlignment:
        if (record::ReadByte(data, size, b))
            Alignment = b;
        break;
    default: break;
    }
}

} // namespace orvane
