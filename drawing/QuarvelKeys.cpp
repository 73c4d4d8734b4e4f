// The component's key commands. The view hands every key press that reaches
// the drawing here as a virtual-key code (VirtualKeys.h) with the shift
// value 1 Shift, 2 Ctrl, 4 Alt; hosts call KeyCommand the same way.
//
// Letter commands answer to the code of the capital letter and to the code
// 32 higher (65-90 and 97-122): a host may send either, and so Ctrl+F1 (112)
// prints like Ctrl+P.

#include "drawing/Quarvel.h"

#include "drawing/Guard.h"

namespace orvane {

namespace {

constexpr int32_t ShiftBit = 1;
constexpr int32_t CtrlBit = 2;

} // namespace

bool TQuarvel::KeyCommand(uint16_t key, int32_t shift)
{
    bool taken = false;
    Guarded([&] { taken = runKeyCommand(key, shift); });
    return taken;
}

bool TQuarvel::runKeyCommand(uint16_t key, int32_t shift)
{
    // The tracer of a figure in the making has its own keys first.
    if (tracer_) {
        eraseTrace();
        bool finish = false;
        const bool handled = tracer_->TraceKey(clickCount_, key, IntToShiftState(shift), finish);
        showTrace();
        if (finish) {
            finishTracerFigure(IntToShiftState(shift));
            return handled;
        }
        if (handled)
            return true;
    }

    bool canHandle = true;
    bool result = false;
    if (OnKeyStroke) {
        OnKeyStroke(this, key, IntToShiftState(shift), canHandle);
        result = true;
    }
    if (OnKeyStrokeVB) {
        OnKeyStrokeVB(this, key, shift, canHandle);
        result = true;
    }
    // A handler that cleared CanHandle keeps the table away from the key.
    if (!canHandle)
        return result;
    if (!KeyCommands)
        return false;
    return keyTable(key, shift);
}

bool TQuarvel::keyTable(uint16_t key, int32_t shift)
{
    const bool ctrl = (shift & CtrlBit) != 0;
    switch (key) {
    case 27:
        CancelActions();
        return true;
    case 37:
    case 38:
    case 39:
    case 40: {
        const double step = ctrl ? 20.0 : 1.0;
        double dx = 0, dy = 0;
        if (key == 37)
            dx = -step;
        else if (key == 38)
            dy = step;
        else if (key == 39)
            dx = step;
        else
            dy = -step;
        if (VerticalZero() == vzTop)
            dy = -dy;
        if (HorizontalZero() == hzRight)
            dx = -dx;
        bool canMove = true;
        if (OnMoveByArrows)
            OnMoveByArrows(this, dx, dy, canMove);
        if (canMove)
            MoveSelection(dx, dy);
        Refresh();
        return true;
    }
    case 46:
        if (hasFocus())
            RemoveSelection();
        return true;
    case '0':
    case '3':
    case '4':
    case '6':
    case '9':
        if (ctrl) {
            static constexpr TGuideTraces traces[10] = {gtNone, gtNone, gtNone, gtThirty, gtFortyFive,
                                                        gtNone, gtSixty, gtNone, gtNone, gtNinty};
            SetGuideTrace(traces[key - '0']);
        }
        return true;
    default:
        break;
    }

    uint16_t letter = key;
    if (letter >= 97 && letter <= 122)
        letter = uint16_t(letter - 32);
    if (letter < 'A' || letter > 'Z')
        return false;
    switch (letter) {
    case 'E':
    case 'H':
    case 'J':
    case 'K':
    case 'T':
        return false;
    default:
        break;
    }
    // A listed letter without Ctrl is taken and does nothing.
    if (!ctrl)
        return true;
    switch (letter) {
    case 'A': SelectAll(ActiveLayer()); break;
    case 'B': OrderSelection(0); break;
    case 'C': CopyToClipBoard(); break;
    case 'D': ExecuteTBCommand(CommandNumber(TCommandId::cmOffsetSelection)); break;
    case 'F': OrderSelection(1); break;
    case 'G':
        if (shift & ShiftBit)
            UngroupSelection();
        else
            GroupSelection();
        break;
    case 'I': InterBreakSelection(); break;
    case 'L': NameSelection(); break;
    case 'M': makeBlockCommand(); break;
    case 'N': CmdNewDrawing(); break;
    case 'O': CmdOpenDrawing(); break;
    case 'P': CmdPrintDrawing(); break;
    case 'S': CmdSaveDrawing(); break;
    case 'Q': SetDetailWindow(!DetailWindow()); break;
    case 'R': ExecuteTBCommand(CommandNumber(TCommandId::cmConvertToBezier)); break;
    case 'U': SimplfySelectedPolyline(); break;
    case 'V': PasteFromClipBoard(ActiveLayer()); break;
    case 'W': WeldIntoPolyline(); break;
    case 'X': CutToClipBoard(); break;
    case 'Y': ReDo(); break;
    case 'Z': UnDo(); break;
    default: break;
    }
    return true;
}

} // namespace orvane
