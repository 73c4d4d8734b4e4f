// The numbered command table: every menu item, tool button, key and host
// call that acts on the drawing ends here with its number. Arguments come
// from the argument fields (CurrentColor, CurrentStyle, CurrentString,
// CurrentFlag, CurrentValue, CurrentFileName) that the caller fills first.
// Nothing is caught here: a failing operation's exception goes to the entry
// that ran the command, which shows it.

#include "drawing/DrawingDialogs.h"
#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace orvane {

namespace {

// Numbers that reach the component but have no operation here: the menus,
// the dialog commands the application carries out itself, the status texts
// and the tool command (whose SetTool the application has run already).
constexpr int32_t LastCommand = 195;

} // namespace

void TQuarvel::RunCommandOperation(const TCommandCall& call, const std::function<void()>& operation)
{
    (void)call;
    operation();
}

// One operation of the table: the member, recorded under its own name with
// the arguments it is called with.
#define ORVANE_OPERATION(name, ...) \
    RunCommandOperation(TCommandCall{#name, {__VA_ARGS__}}, [&] { name(__VA_ARGS__); })

void TQuarvel::ExecuteTBCommand(int32_t command)
{
    if (command < 0 || command > LastCommand)
        return;
    const auto tool = [this](uint8_t kind, const char* name) { ORVANE_OPERATION(SelectTool, kind, std::string(name)); };
    const auto textAttribute = [this](uint8_t code, const std::string& text, double value, bool on) {
        ORVANE_OPERATION(SetSelectionTextAttribute, code, text, value, 0, on);
    };
    switch (command) {
    // ---- files ----
    case 1: ORVANE_OPERATION(CmdNewDrawing); break;
    case 2: ORVANE_OPERATION(CmdOpenDrawing); break;
    case 3: ORVANE_OPERATION(CmdSaveDrawing); break;
    case 4: ORVANE_OPERATION(CmdSaveAsDrawing); break;
    case 5: ORVANE_OPERATION(ExitApplication); break;
    case 6: ORVANE_OPERATION(CmdPrintDrawing); break;
    case 7: ORVANE_OPERATION(PrintPreview); break;
    case 8: RunCommandOperation(TCommandCall{"PrinterSetup", {}}, [] { DrawingDialogs().PrinterSetup(); }); break;
    case 9: ORVANE_OPERATION(CmdExportAs); break;
    case 10: ORVANE_OPERATION(CmdImportDxf); break;

    // ---- tools ----
    case 12: tool(0, ""); break;
    case 13: tool(4, "TLine"); break;
    case 14: tool(4, "TRectangle"); break;
    case 15: tool(4, "TCircle"); break;
    case 16: tool(4, "TEllipse"); break;
    case 17: tool(4, "TArc"); break;
    case 18: tool(4, "TPolyline"); break;
    case 19: tool(4, "TVertex"); break;
    case 20: tool(4, "TText"); break;
    case 32: tool(5, "TMove"); break;
    case 33: tool(5, "TDuplicate"); break;
    case 34: tool(5, "TRotate"); break;
    case 35: tool(5, "TMirror"); break;
    case 36: tool(5, "TArrayPol"); break;
    case 37: tool(5, "TArrayRect"); break;
    case 57: tool(4, "TBmpObject"); break;
    // The block comes from a dialog at the click; the class name is not used.
    case 58: tool(2, "TBmpObject"); break;
    case 85: tool(4, "TRichText"); break;
    case 86: tool(4, "TOleObject"); break;
    case 87: tool(4, "TMathGraph"); break;
    case 117: tool(1, ""); break;
    case 118: ORVANE_OPERATION(SelectTool, 3, CurrentFileName); break;
    case 122: tool(4, "THDimLine"); break;
    case 123: tool(4, "TVDimLine"); break;
    case 124: tool(4, "TADimLine"); break;
    case 187: tool(4, "TCDimLine"); break;
    case 188: tool(4, "TArcDimLine"); break;
    case 191: tool(5, "TDuplicateAsBezier"); break;
    case 192: tool(4, "TElpArc"); break;
    // The knife is a modifier tool: back to selecting after one cut.
    case 194: tool(5, "TKnife"); break;
    case 195: tool(4, "TFreehand"); break;

    // ---- edit ----
    case 21: ORVANE_OPERATION(UnDo); break;
    case 22: ORVANE_OPERATION(ReDo); break;
    case 23: ORVANE_OPERATION(CutToClipBoard); break;
    case 24: ORVANE_OPERATION(CopyToClipBoard); break;
    case 25: ORVANE_OPERATION(PasteFromClipBoard, ActiveLayer()); break;
    case 26: ORVANE_OPERATION(RemoveSelection); break;
    case 27: ORVANE_OPERATION(ClearFigures, 0, true); break;
    case 112: ORVANE_OPERATION(SelectAll, 0); break;
    case 113: ORVANE_OPERATION(DeselectAll, 0); break;
    case 114: ORVANE_OPERATION(InvertSelection); break;

    // ---- text ----
    case 28: textAttribute(12, {}, 0, CurrentFlag); break;
    case 29: textAttribute(13, {}, 0, CurrentFlag); break;
    case 30: textAttribute(14, {}, 0, CurrentFlag); break;
    case 31: textAttribute(15, {}, 0, CurrentFlag); break;
    case 91: textAttribute(10, {}, CurrentColor, true); break;
    case 98: textAttribute(7, CurrentString, 0, true); break;
    case 125:
        // A style beyond the character-set table (a host may set any) does nothing.
        if (CurrentStyle >= 0 && size_t(CurrentStyle) < CharsetCode.size())
            textAttribute(9, {}, CharsetCode[size_t(CurrentStyle)], true);
        break;
    case 126: ORVANE_OPERATION(SetDefaultTextHeight, CurrentValue); break;

    // ---- arrange ----
    case 38: ORVANE_OPERATION(GroupSelection); break;
    case 39: ORVANE_OPERATION(UngroupSelection); break;
    case 40: ORVANE_OPERATION(OrderSelection, 1); break;
    case 41: ORVANE_OPERATION(OrderSelection, 0); break;
    case 42: ORVANE_OPERATION(OrderSelection, 3); break;
    case 43: ORVANE_OPERATION(OrderSelection, 2); break;
    case 44: ORVANE_OPERATION(InvertArcsOfSelection); break;
    case 45: ORVANE_OPERATION(ArrangeArcStyleOfSelection, asOpen); break;
    case 46: ORVANE_OPERATION(ArrangeArcStyleOfSelection, asPie); break;
    case 47: ORVANE_OPERATION(ArrangeArcStyleOfSelection, asChord); break;
    case 48: ORVANE_OPERATION(FlipImagesOfSelection, true); break;
    case 49: ORVANE_OPERATION(FlipImagesOfSelection, false); break;
    case 50: ORVANE_OPERATION(SetTransparentOfSelection, CurrentFlag); break;
    case 51:
        if (CurrentFlag)
            ORVANE_OPERATION(ClipSelBitmapToSelFigure);
        else
            ORVANE_OPERATION(UnClipSelBitmap);
        break;
    case 52:
        if (CurrentFlag)
            ORVANE_OPERATION(BoundSelectedLine);
        else
            ORVANE_OPERATION(UnBoundLine);
        break;
    case 53: ORVANE_OPERATION(WeldIntoPolyline); break;
    case 54: ORVANE_OPERATION(ConvertPLToPolyline); break;
    case 55: ORVANE_OPERATION(ConvertPLToBezier); break;
    case 56: ORVANE_OPERATION(SetDefaultPLineClosed, CurrentFlag); break;
    case 59: makeBlockCommand(); break;
    case 60: ORVANE_OPERATION(AlignSelection, 1, 0); break;
    case 61: ORVANE_OPERATION(AlignSelection, 2, 0); break;
    case 62: ORVANE_OPERATION(AlignSelection, 3, 0); break;
    case 63: ORVANE_OPERATION(AlignSelection, 0, 1); break;
    case 64: ORVANE_OPERATION(AlignSelection, 0, 2); break;
    case 65: ORVANE_OPERATION(AlignSelection, 0, 3); break;
    case 66: ORVANE_OPERATION(AlignSelection, 4, 0); break;
    case 67: ORVANE_OPERATION(AlignSelection, 0, 4); break;
    case 189: {
        double distance = 3.0;
        if (Dialogs().InputFloat("Offset Selection...", "Enter the value as mm", distance))
            ORVANE_OPERATION(OffSetSelection, distance);
        break;
    }
    case 190: ORVANE_OPERATION(ConvertSelectionToBezier); break;
    case 193: ORVANE_OPERATION(InterBreakSelection); break;

    // ---- zoom ----
    case 73: ORVANE_OPERATION(ActualSize); break;
    case 74: ORVANE_OPERATION(FitToWindow); break;
    case 75: ORVANE_OPERATION(SetZoomScale, 50); break;
    case 76: ORVANE_OPERATION(SetZoomScale, 75); break;
    case 77: ORVANE_OPERATION(SetZoomScale, 25); break;
    case 78: ORVANE_OPERATION(SetZoomScale, 150); break;
    case 79: ORVANE_OPERATION(SetZoomScale, 200); break;
    case 80: ORVANE_OPERATION(SetZoomScale, 125); break;
    case 81: ORVANE_OPERATION(SetZoomScale, 175); break;
    case 82: ORVANE_OPERATION(ZoomIn); break;
    case 83: ORVANE_OPERATION(ZoomOut); break;

    // ---- style defaults ----
    case 92: ORVANE_OPERATION(SetDefaultPenColor, CurrentColor); break;
    case 93: ORVANE_OPERATION(SetDefaultBrushColor, CurrentColor); break;
    case 94: ORVANE_OPERATION(SetDefaultPenStyle, CurrentStyle); break;
    case 95: ORVANE_OPERATION(SetDefaultBrushStyle, CurrentStyle); break;
    case 96: ORVANE_OPERATION(SetDefaultRowStyle, CurrentStyle); break;
    case 97: ORVANE_OPERATION(SetDefaultPenWidth, CurrentStyle + 1); break;
    case 104: ORVANE_OPERATION(SetDefaultArcStyle, CurrentStyle); break;

    // ---- view and page ----
    case 134: ORVANE_OPERATION(SetGrids, !Grids()); break;
    case 135: ORVANE_OPERATION(SetRulerVisible, !RulerVisible()); break;
    case 136: ORVANE_OPERATION(SetGuidesVisible, !GuidesVisible()); break;
    case 137: ORVANE_OPERATION(SetSnapToGrids, !SnapToGrids()); break;
    case 138: ORVANE_OPERATION(SetSnapToGuides, !SnapToGuides()); break;
    case 139: ORVANE_OPERATION(SetSnapToNearPoint, !SnapToNearPoint()); break;
    case 140: ORVANE_OPERATION(SetGridColor, CurrentColor); break;
    case 141: ORVANE_OPERATION(SetGuideColor, CurrentColor); break;
    case 142: ORVANE_OPERATION(SetGuideTrace, TGuideTraces(CurrentStyle)); break;
    case 143: ORVANE_OPERATION(SetRulerSystem, TRulerSystem(CurrentStyle)); break;
    case 147: ORVANE_OPERATION(SetPageLayout, TPageLayout(CurrentStyle)); break;
    case 148: ORVANE_OPERATION(SetPageOrient, TPageOrient(CurrentStyle)); break;
    case 149: ORVANE_OPERATION(SetBackGround, CurrentColor); break;
    case 169: ORVANE_OPERATION(ExecuteVerbalCommand, CurrentString); break;
    case 170: ORVANE_OPERATION(SetPageColor, CurrentColor); break;
    case 172: {
        double step = GridStep();
        const char* prompt = RulerSystem() == rsWhitworth ? "Enter the value as 1/16 Inch" : "Enter the value as mm";
        // A step of zero or less would draw the grid for ever.
        if (Dialogs().InputFloat("Grid Step...", prompt, step) && step > 0)
            ORVANE_OPERATION(SetGridStep, step);
        break;
    }
    case 173: {
        int scale = MapScale();
        if (Dialogs().InputInteger("Map Scale...", "Enter the value as 1/X", scale) && scale > 0)
            ORVANE_OPERATION(SetMapScale, scale);
        break;
    }
    case 181: ORVANE_OPERATION(SetCenterGuide, !CenterGuide()); break;
    case 183: {
        double width = 0;
        if (askPageSide("Page Width...", WorkWidth(), width))
            ORVANE_OPERATION(SetWorkWidth, width);
        break;
    }
    case 184: {
        double height = 0;
        if (askPageSide("Page Height...", WorkHeight(), height))
            ORVANE_OPERATION(SetWorkHeight, height);
        break;
    }
    case 185: ORVANE_OPERATION(SetRulerMode, TRulerMode(CurrentStyle)); break;
    case 186: ORVANE_OPERATION(SetGridType, TGridType(CurrentStyle)); break;

    // ---- the macro file of the macro commands ----
    case 119:
        RunCommandOperation(TCommandCall{"RunMacroFile", {CurrentFileName}},
                            [this] { ProgramShell().RunMacroFile(CurrentFileName); });
        break;

    // Every other number (the menus, the dialogs, the status texts, the
    // tool command, the transform dialog) does nothing here.
    default: break;
    }
}

#undef ORVANE_OPERATION

bool TQuarvel::askPageSide(const char* caption, double current, double& value)
{
    const bool inches = RulerSystem() == rsWhitworth;
    value = inches ? current / 25.4 : current;
    if (!Dialogs().InputFloat(caption, inches ? "Enter the value as Inch" : "Enter the value as mm", value))
        return false;
    if (inches)
        value *= 25.4;
    // A page of zero or less has no size to lay out or print.
    return value > 0;
}

void TQuarvel::makeBlockCommand()
{
    std::string name;
    if (!Dialogs().InputQuery("Make Block", "Block Name", name))
        return;
    // One plain file name in the blocks folder: no folders, nothing outside it.
    const std::string path = BlockFilePath(name);
    if (path.empty()) {
        Dialogs().MessageBox("\"" + name + "\" is not a valid block name.\nA block name is one file name without "
                             "\"/\" or \"\\\".",
                             "Make Block", MB_OK | MB_ICONWARNING);
        return;
    }
    RunCommandOperation(TCommandCall{"MakeSelectionBlock", {path}}, [&] { MakeSelectionBlock(path); });
}

} // namespace orvane
