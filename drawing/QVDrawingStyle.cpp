// The drawing document's text style: text attributes of the selection or of
// the drawing's font, the Modify family that the host API and the style
// controls call, and the font common to the selection. The pen and brush
// setters are in QVDrawing.cpp, the common pen and brush values in
// QVDrawingSelection.cpp.

#include "drawing/QVDrawing.h"

#include "figures/Text.h"
#include "platform/Round.h"

namespace orvane {

// Offers one text attribute to the selected figures first; the drawing's own font_ changes only
// when none of them took it. Which argument counts depends on the code: text for 7, value for 9
// and 10, styles for 11, on for 12 to 15.
void TQVDrawing::SetSelectionTextAttribute(uint8_t code, const std::string& text, double value, int styles,
                                           bool on)
{
    if (!model_->selection_.empty())
        RecordModifyUndo(nullptr);
    bool taken = false;
    // Walks a copy, so a selection changed by code that runs during the loop does not invalidate
    // the iteration.
    const TFigureList list = model_->selection_;
    for (TFigure* figure : list) {
        if (!figure->Selected || model_->findFigure(figure) < 0)
            continue;
        if (figure->SetTextAttribute(code, text, value, styles, on))
            taken = true;
        // Fired for a figure that refused the attribute too; only taken records the difference.
        FireFigureModify(figure);
    }
    if (!taken) {
        switch (code) {
        case 7:
            font_.Name = text;
            break;
        case 9:
            font_.Charset = uint8_t(Round(value));
            break;
        case 10:
            font_.Color = Round(value);
            break;
        case 11:
            // Keeps the low four bits, so styles 0x13 is stored as 0x03.
            font_.Style = uint8_t(styles & 0x0F);
            break;
        case 12:
        case 13:
        case 14:
        case 15: {
            // The order must follow codes 12 to 15: code 14 gives index 2, fsUnderline. The other
            // style bits stay as they were.
            static constexpr uint8_t bits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
            const uint8_t bit = bits[code - 12];
            font_.Style = on ? uint8_t(font_.Style | bit) : uint8_t(font_.Style & ~bit);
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

void TQVDrawing::SetDefaultTextHeight(double value)
{
    // Code 8 has no case in the font_ fallback, so it reaches selected figures only; the height
    // for the drawing itself is kept in defaultTextHeight_, with or without a selection.
    if (!model_->selection_.empty())
        SetSelectionTextAttribute(8, std::string(), value, 0, false);
    defaultTextHeight_ = value;
    Updated = true;
}

void TQVDrawing::ModifyFontName(const std::string& name)
{
    SetSelectionTextAttribute(7, name, 0, 0, true);
}

void TQVDrawing::ModifyFontBold(bool on)
{
    SetSelectionTextAttribute(12, std::string(), 0, 0, on);
}

void TQVDrawing::ModifyFontItalic(bool on)
{
    SetSelectionTextAttribute(13, std::string(), 0, 0, on);
}

void TQVDrawing::ModifyFontUnderline(bool on)
{
    SetSelectionTextAttribute(14, std::string(), 0, 0, on);
}

void TQVDrawing::ModifyFontStrike(bool on)
{
    SetSelectionTextAttribute(15, std::string(), 0, 0, on);
}

void TQVDrawing::ModifyFontCharset(int index)
{
    // Only the charsets of the table.
    if (index < 0 || index >= int(CharsetCode.size()))
        return;
    // The charset travels as a double and is rounded back to a byte when it ends up in font_.
    SetSelectionTextAttribute(9, std::string(), CharsetCode[size_t(index)], 0, true);
}

void TQVDrawing::ModifyFontColor(TColor color)
{
    SetSelectionTextAttribute(10, std::string(), color, 0, true);
}

// One text figure in a mixed selection is enough, and classes derived from TText count as well.
bool TQVDrawing::IsTextSelected()
{
    if (!SelectionActive())
        return false;
    for (TFigure* figure : model_->selection_)
        if (dynamic_cast<TText*>(figure))
            return true;
    return false;
}

std::string TQVDrawing::GetSlcFontName()
{
    return GetSlcFont().Name;
}

bool TQVDrawing::GetSlcFontBold()
{
    return (GetSlcFont().Style & fsBold) != 0;
}

bool TQVDrawing::GetSlcFontItalic()
{
    return (GetSlcFont().Style & fsItalic) != 0;
}

bool TQVDrawing::GetSlcFontStrike()
{
    return (GetSlcFont().Style & fsStrikeOut) != 0;
}

TColor TQVDrawing::GetSlcFontColor()
{
    return GetSlcFont().Color;
}

} // namespace orvane
