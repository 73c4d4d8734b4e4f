// The drawing document's text style: text attributes of the selection or of
// the drawing's font, the Modify family that the host API and the style
// controls call, and the font common to the selection.

#include "document/DrawingModel.h"

#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "platform/Round.h"

namespace orvane {

// Applies one text attribute, chosen by a numeric code, to the selected figures, and falls back to
// the drawing's default font when none of them takes it. The Modify methods are thin wrappers that
// pass their code and value here, and the text height goes the same way but also updates its own
// default. The getters read through GetSlcFont, which yields the font of the single text in the
// selection or else the default font. Edits and reads therefore share selection_ and Defaults.
void TDrawingModel::SetSelectionTextAttribute(uint8_t code, const std::string& text, double value, int styles,
                                           bool on)
{
    bool taken = false;
    // Nothing selected: the drawing's font takes the attribute, with no step.
    if (!selection_.empty())
        CommitModify(nullptr, [&] {
            // Iterating over a copy keeps the loop valid if a call inside it changes selection_.
            const TFigureList list = selection_;
            for (TFigure* figure : list) {
                if (!figure->Selected || findFigure(figure) < 0)
                    continue;
                if (figure->SetTextAttribute(code, text, value, styles, on))
                    taken = true;
                // Fired for every figure that passes the check above, even if it did not take the
                // attribute.
                FireFigureModify(figure);
            }
        });
    // Also reached when figures are selected but none took the attribute, as with a selection
    // without text.
    if (!taken) {
        switch (code) {
        case 7:
            Defaults.Font.Name = text;
            break;
        case 9:
            Defaults.Font.Charset = uint8_t(Round(value));
            break;
        case 10:
            Defaults.Font.Color = Round(value);
            break;
        case 11:
            // Keeps the low four bits and replaces the whole style, unlike codes 12 to 15, which
            // change one bit each.
            Defaults.Font.Style = uint8_t(styles & 0x0F);
            break;
        case 12:
        case 13:
        case 14:
        case 15: {
            static constexpr uint8_t bits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
            // Code 13 gives index 1, fsItalic. The order of the table must follow the codes.
            const uint8_t bit = bits[code - 12];
            Defaults.Font.Style = on ? uint8_t(Defaults.Font.Style | bit) : uint8_t(Defaults.Font.Style & ~bit);
            break;
        }
        default:
            break;
        }
    }
    Refresh();
    SettingsChanged();
    Updated = true;
}

void TDrawingModel::SetDefaultTextHeight(double value)
{
    // Code 8 has no case in the fallback switch, so the default height is set below, whether or
    // not a figure took the value.
    if (!selection_.empty())
        SetSelectionTextAttribute(8, std::string(), value, 0, false);
    Defaults.TextHeight = value;
    Updated = true;
}

void TDrawingModel::ModifyFontName(const std::string& name)
{
    SetSelectionTextAttribute(7, name, 0, 0, true);
}

void TDrawingModel::ModifyFontBold(bool on)
{
    SetSelectionTextAttribute(12, std::string(), 0, 0, on);
}

void TDrawingModel::ModifyFontItalic(bool on)
{
    SetSelectionTextAttribute(13, std::string(), 0, 0, on);
}

void TDrawingModel::ModifyFontUnderline(bool on)
{
    SetSelectionTextAttribute(14, std::string(), 0, 0, on);
}

void TDrawingModel::ModifyFontStrike(bool on)
{
    SetSelectionTextAttribute(15, std::string(), 0, 0, on);
}

void TDrawingModel::ModifyFontCharset(int index)
{
    // Only the charsets of the table.
    if (index < 0 || index >= int(CharsetCode.size()))
        return;
    // Passes the table's entry, not the index, through the double parameter, and code 9 rounds it
    // back.
    SetSelectionTextAttribute(9, std::string(), CharsetCode[size_t(index)], 0, true);
}

void TDrawingModel::ModifyFontColor(TColor color)
{
    SetSelectionTextAttribute(10, std::string(), color, 0, true);
}

bool TDrawingModel::SelectionActive()
{
    // Figures mark a change of their selection; anything selected since makes the selection active.
    if (selectionChangedMark_) {
        // The mark is used up here, so a later call returns selectionActive_ as it then stands.
        selectionActive_ = true;
        selectionChangedMark_ = false;
    }
    return selectionActive_;
}

bool TDrawingModel::IsTextSelected()
{
    if (!SelectionActive())
        return false;
    for (TFigure* figure : selection_)
        if (dynamic_cast<TText*>(figure))
            return true;
    return false;
}

const TFont& TDrawingModel::GetSlcFont() const
{
    // Every text owns its font: two texts never share one.
    const TFont* found = nullptr;
    for (TFigure* figure : selection_) {
        const TFont* font = nullptr;
        if (auto* text = dynamic_cast<TText*>(figure))
            font = &text->Font;
        else if (auto* panel = dynamic_cast<TTextPanel*>(figure))
            font = &panel->Font;
        if (!font)
            continue;
        // A second font ends the search, even if it equals the first: text, line, text gives the
        // default font, while text, line gives that text's own.
        if (found)
            return Defaults.Font;
        found = font;
    }
    // The reference may point into a selected figure, so it must not outlive that figure.
    return found ? *found : Defaults.Font;
}

std::string TDrawingModel::GetSlcFontName() const
{
    return GetSlcFont().Name;
}

bool TDrawingModel::GetSlcFontBold() const
{
    return (GetSlcFont().Style & fsBold) != 0;
}

bool TDrawingModel::GetSlcFontItalic() const
{
    return (GetSlcFont().Style & fsItalic) != 0;
}

bool TDrawingModel::GetSlcFontStrike() const
{
    return (GetSlcFont().Style & fsStrikeOut) != 0;
}

TColor TDrawingModel::GetSlcFontColor() const
{
    return GetSlcFont().Color;
}

} // namespace orvane
