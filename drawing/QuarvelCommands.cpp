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

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvane {

namespace {

using TArgs = std::vector<TCommandArg>;

// Where a row's one variable argument comes from.
enum class TArgSource : uint8_t {
    None,
    Color,       // CurrentColor
    Style,       // CurrentStyle
    String,      // CurrentString
    Flag,        // CurrentFlag
    Value,       // CurrentValue
    FileName,    // CurrentFileName
    ActiveLayer, // the current layer
    Toggle,      // the opposite of the row's property now
    Charset,     // the character set CurrentStyle indexes (none beyond the table)
    PenWidth,    // the pen width CurrentStyle's width option stands for
};

// Marks the place of the source's value among a row's arguments.
struct TFromSource {};
constexpr TFromSource Src{};

// One argument as a row writes it: a number, a text, or the source's value.
struct TArgSpec {
    enum TKind : uint8_t { Number, Text, Source };
    TKind Kind = Number;
    double Value = 0;
    const char* Chars = "";

    template <typename T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    TArgSpec(T number) : Kind(Number), Value(static_cast<double>(number))
    {
    }
    TArgSpec(const char* text) : Kind(Text), Chars(text) {}
    TArgSpec(TFromSource) : Kind(Source) {}
};

} // namespace

// One number of the table: the operation it runs (by the name the
// operation hook sees), where its variable argument comes from, the offset
// added to a numeric source, and the arguments in call order. Rows that ask
// with an input box first run Asking instead.
struct TCommandRow {
    using TRun = void (*)(TQuarvel&, const TArgs&);

    TCommandId Id = TCommandId::cmNone;
    const char* Operation = "";
    TArgSource Source = TArgSource::None;
    double Offset = 0;
    std::vector<TArgSpec> Args;
    TRun Run = nullptr;
    // Toggle: the property the row turns over.
    bool (TQuarvel::*Current)() const = nullptr;
    // Flag: the operation run when CurrentFlag is clear.
    const char* OperationOff = nullptr;
    TRun RunOff = nullptr;
    void (*Asking)(TQuarvel&) = nullptr;
};

namespace {

// ---- calling a member with the recorded arguments ---------------------------------------------

template <typename T>
struct TMemberTraits;
template <typename C, typename R, typename... P>
struct TMemberTraits<R (C::*)(P...)> {
    using Params = std::tuple<P...>;
};
template <typename C, typename R, typename... P>
struct TMemberTraits<R (C::*)(P...) const> {
    using Params = std::tuple<P...>;
};

template <auto Member>
constexpr size_t Arity = std::tuple_size_v<typename TMemberTraits<decltype(Member)>::Params>;

// An argument as the parameter takes it. Numbers go through a 64-bit
// integer, so a narrower parameter gets the same value the field would
// have given it.
template <typename P>
std::remove_cvref_t<P> argAs(const TCommandArg& arg)
{
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, std::string>)
        return arg.Text;
    else if constexpr (std::is_same_v<T, bool>)
        return arg.Number != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(arg.Number);
    else
        return static_cast<T>(static_cast<int64_t>(arg.Number));
}

template <auto Member, size_t... I>
void callMember(TQuarvel& q, const TArgs& args, std::index_sequence<I...>)
{
    using Params = typename TMemberTraits<decltype(Member)>::Params;
    (q.*Member)(argAs<std::tuple_element_t<I, Params>>(args[I])...);
}

template <auto Member>
void invoke(TQuarvel& q, const TArgs& args)
{
    callMember<Member>(q, args, std::make_index_sequence<Arity<Member>>{});
}

// ---- building rows ------------------------------------------------------------------------------

template <auto Member, typename... A>
TCommandRow row(TCommandId id, const char* name, TArgSource source, double offset, A... args)
{
    static_assert(sizeof...(A) == Arity<Member>, "one argument per parameter of the operation");
    return TCommandRow{id, name, source, offset, {TArgSpec(args)...}, &invoke<Member>};
}

template <auto Member>
TCommandRow toggle(TCommandId id, const char* name, bool (TQuarvel::*current)() const)
{
    TCommandRow r = row<Member>(id, name, TArgSource::Toggle, 0, Src);
    r.Current = current;
    return r;
}

template <auto On, auto Off>
TCommandRow either(TCommandId id, const char* on, const char* off)
{
    TCommandRow r = row<On>(id, on, TArgSource::Flag, 0);
    static_assert(Arity<Off> == 0, "the flag only chooses the operation");
    r.OperationOff = off;
    r.RunOff = &invoke<Off>;
    return r;
}

// An operation that is not a member of the component.
template <typename... A>
TCommandRow call(TCommandId id, const char* name, TArgSource source, TCommandRow::TRun run, A... args)
{
    return TCommandRow{id, name, source, 0, {TArgSpec(args)...}, run};
}

TCommandRow asking(TCommandId id, void (*ask)(TQuarvel&))
{
    TCommandRow r;
    r.Id = id;
    r.Asking = ask;
    return r;
}

// The value of a row's source; false when the row has nothing to run with.
bool sourceValue(const TQuarvel& q, const TCommandRow& row, TCommandArg& value)
{
    switch (row.Source) {
    case TArgSource::None: return true;
    case TArgSource::Color: value = TCommandArg(q.CurrentColor + row.Offset); return true;
    case TArgSource::Style: value = TCommandArg(q.CurrentStyle + row.Offset); return true;
    case TArgSource::PenWidth: value = TCommandArg(PenWidthOfOption(q.CurrentStyle)); return true;
    case TArgSource::String: value = TCommandArg(q.CurrentString); return true;
    case TArgSource::Flag: value = TCommandArg(q.CurrentFlag); return true;
    case TArgSource::Value: value = TCommandArg(q.CurrentValue + row.Offset); return true;
    case TArgSource::FileName: value = TCommandArg(q.CurrentFileName); return true;
    case TArgSource::ActiveLayer: value = TCommandArg(q.ActiveLayer()); return true;
    case TArgSource::Toggle: value = TCommandArg(!(q.*row.Current)()); return true;
    case TArgSource::Charset:
        // A style beyond the character-set table (a host may set any) does nothing.
        if (q.CurrentStyle < 0 || size_t(q.CurrentStyle) >= TQVDrawing::CharsetCode.size())
            return false;
        value = TCommandArg(TQVDrawing::CharsetCode[size_t(q.CurrentStyle)]);
        return true;
    }
    return false;
}

} // namespace

void TQuarvel::RunCommandOperation(const TCommandCall& call, const std::function<void()>& operation)
{
    (void)call;
    operation();
}

// An operation run from an asking row: the member, recorded under its own
// name with the arguments it is called with.
#define ORVANE_OPERATION(q, name, ...) \
    (q).RunCommandOperation(TCommandCall{#name, {__VA_ARGS__}}, [&] { (q).name(__VA_ARGS__); })

// A row running the member Member of the component.
#define ORVANE_ROW(id, member, source, offset, ...) \
    row<&TQuarvel::member>(id, #member, source, offset __VA_OPT__(, ) __VA_ARGS__)

const TCommandRow* TQuarvel::commandRow(int32_t command)
{
    using enum TCommandId;
    using S = TArgSource;
    // The numbers not listed (the menus, the dialogs the application opens
    // itself, the status texts, the tool command whose SetTool the
    // application has run already, the transform dialog) do nothing here.
    static const std::vector<TCommandRow> rows = {
        // ---- files ----
        ORVANE_ROW(cmNewDrawing, CmdNewDrawing, S::None, 0),
        ORVANE_ROW(cmOpenDrawing, CmdOpenDrawing, S::None, 0),
        ORVANE_ROW(cmSaveDrawing, CmdSaveDrawing, S::None, 0),
        ORVANE_ROW(cmSaveDrawingAs, CmdSaveAsDrawing, S::None, 0),
        ORVANE_ROW(cmExit, ExitApplication, S::None, 0),
        ORVANE_ROW(cmPrint, CmdPrintDrawing, S::None, 0),
        ORVANE_ROW(cmPrintPreview, PrintPreview, S::None, 0),
        call(cmPrinterSetup, "PrinterSetup", S::None,
             [](TQuarvel&, const TArgs&) { DrawingDialogs().PrinterSetup(); }),
        ORVANE_ROW(cmExport, CmdExportAs, S::None, 0),
        ORVANE_ROW(cmImport, CmdImportDxf, S::None, 0),

        // ---- tools ----
        ORVANE_ROW(cmSelectTool, SelectTool, S::None, 0, toolSelect, ""),
        ORVANE_ROW(cmLineTool, SelectTool, S::None, 0, toolFigure, "TLine"),
        ORVANE_ROW(cmRectangleTool, SelectTool, S::None, 0, toolFigure, "TRectangle"),
        ORVANE_ROW(cmCircleTool, SelectTool, S::None, 0, toolFigure, "TCircle"),
        ORVANE_ROW(cmEllipseTool, SelectTool, S::None, 0, toolFigure, "TEllipse"),
        ORVANE_ROW(cmArcTool, SelectTool, S::None, 0, toolFigure, "TArc"),
        ORVANE_ROW(cmPolylineTool, SelectTool, S::None, 0, toolFigure, "TPolyline"),
        ORVANE_ROW(cmPointTool, SelectTool, S::None, 0, toolFigure, "TVertex"),
        ORVANE_ROW(cmTextTool, SelectTool, S::None, 0, toolFigure, "TText"),
        ORVANE_ROW(cmMoveTool, SelectTool, S::None, 0, toolModifier, "TMove"),
        ORVANE_ROW(cmDuplicateTool, SelectTool, S::None, 0, toolModifier, "TDuplicate"),
        ORVANE_ROW(cmRotateTool, SelectTool, S::None, 0, toolModifier, "TRotate"),
        ORVANE_ROW(cmMirrorTool, SelectTool, S::None, 0, toolModifier, "TMirror"),
        ORVANE_ROW(cmPolarArrayTool, SelectTool, S::None, 0, toolModifier, "TArrayPol"),
        ORVANE_ROW(cmRectArrayTool, SelectTool, S::None, 0, toolModifier, "TArrayRect"),
        ORVANE_ROW(cmPictureTool, SelectTool, S::None, 0, toolFigure, "TBmpObject"),
        // The block comes from a dialog at the click; the class name is not used.
        ORVANE_ROW(cmInsertBlockTool, SelectTool, S::None, 0, toolBlockDialog, "TBmpObject"),
        ORVANE_ROW(cmRichTextTool, SelectTool, S::None, 0, toolFigure, "TRichText"),
        ORVANE_ROW(cmOleObjectTool, SelectTool, S::None, 0, toolFigure, "TOleObject"),
        ORVANE_ROW(cmMathGraphTool, SelectTool, S::None, 0, toolFigure, "TMathGraph"),
        ORVANE_ROW(cmZoomAreaTool, SelectTool, S::None, 0, toolZoomArea, ""),
        ORVANE_ROW(cmBlockFileTool, SelectTool, S::FileName, 0, toolBlockFile, Src),
        ORVANE_ROW(cmHorzDimLineTool, SelectTool, S::None, 0, toolFigure, "THDimLine"),
        ORVANE_ROW(cmVertDimLineTool, SelectTool, S::None, 0, toolFigure, "TVDimLine"),
        ORVANE_ROW(cmAlignedDimLineTool, SelectTool, S::None, 0, toolFigure, "TADimLine"),
        ORVANE_ROW(cmRadiusDimLineTool, SelectTool, S::None, 0, toolFigure, "TCDimLine"),
        ORVANE_ROW(cmAngleDimLineTool, SelectTool, S::None, 0, toolFigure, "TArcDimLine"),
        ORVANE_ROW(cmDuplicateAsBezierTool, SelectTool, S::None, 0, toolModifier, "TDuplicateAsBezier"),
        ORVANE_ROW(cmEllipticArcTool, SelectTool, S::None, 0, toolFigure, "TElpArc"),
        // The knife is a modifier tool: back to selecting after one cut.
        ORVANE_ROW(cmKnifeTool, SelectTool, S::None, 0, toolModifier, "TKnife"),
        ORVANE_ROW(cmFreehandTool, SelectTool, S::None, 0, toolFigure, "TFreehand"),

        // ---- edit ----
        ORVANE_ROW(cmUndo, UnDo, S::None, 0),
        ORVANE_ROW(cmRedo, ReDo, S::None, 0),
        ORVANE_ROW(cmCut, CutToClipBoard, S::None, 0),
        ORVANE_ROW(cmCopy, CopyToClipBoard, S::None, 0),
        ORVANE_ROW(cmPaste, PasteFromClipBoard, S::ActiveLayer, 0, Src),
        ORVANE_ROW(cmDelete, RemoveSelection, S::None, 0),
        // Every layer (0), with undo.
        ORVANE_ROW(cmClearAll, ClearFigures, S::None, 0, 0, true),
        ORVANE_ROW(cmSelectAll, SelectAll, S::None, 0, 0),
        ORVANE_ROW(cmDeselectAll, DeselectAll, S::None, 0, 0),
        ORVANE_ROW(cmInvertSelection, InvertSelection, S::None, 0),

        // ---- text: attribute code, text, value, styles, on ----
        ORVANE_ROW(cmTextBold, SetSelectionTextAttribute, S::Flag, 0, 12, "", 0, 0, Src),
        ORVANE_ROW(cmTextItalic, SetSelectionTextAttribute, S::Flag, 0, 13, "", 0, 0, Src),
        ORVANE_ROW(cmTextUnderline, SetSelectionTextAttribute, S::Flag, 0, 14, "", 0, 0, Src),
        ORVANE_ROW(cmTextStrikeOut, SetSelectionTextAttribute, S::Flag, 0, 15, "", 0, 0, Src),
        ORVANE_ROW(cmTextColor, SetSelectionTextAttribute, S::Color, 0, 10, "", Src, 0, true),
        ORVANE_ROW(cmFontName, SetSelectionTextAttribute, S::String, 0, 7, Src, 0, 0, true),
        ORVANE_ROW(cmTextCharset, SetSelectionTextAttribute, S::Charset, 0, 9, "", Src, 0, true),
        ORVANE_ROW(cmTextSize, SetDefaultTextHeight, S::Value, 0, Src),

        // ---- arrange ----
        ORVANE_ROW(cmGroup, GroupSelection, S::None, 0),
        ORVANE_ROW(cmUngroup, UngroupSelection, S::None, 0),
        ORVANE_ROW(cmBringToFront, OrderSelection, S::None, 0, 1),
        ORVANE_ROW(cmSendToBack, OrderSelection, S::None, 0, 0),
        ORVANE_ROW(cmBringForward, OrderSelection, S::None, 0, 3),
        ORVANE_ROW(cmSendBackwards, OrderSelection, S::None, 0, 2),
        ORVANE_ROW(cmInvertArc, InvertArcsOfSelection, S::None, 0),
        ORVANE_ROW(cmArcStyleOpen, ArrangeArcStyleOfSelection, S::None, 0, asOpen),
        ORVANE_ROW(cmArcStylePie, ArrangeArcStyleOfSelection, S::None, 0, asPie),
        ORVANE_ROW(cmArcStyleChord, ArrangeArcStyleOfSelection, S::None, 0, asChord),
        ORVANE_ROW(cmFlipImageHorizontal, FlipImagesOfSelection, S::None, 0, true),
        ORVANE_ROW(cmFlipImageVertical, FlipImagesOfSelection, S::None, 0, false),
        ORVANE_ROW(cmImageTransparent, SetTransparentOfSelection, S::Flag, 0, Src),
        either<&TQuarvel::ClipSelBitmapToSelFigure, &TQuarvel::UnClipSelBitmap>(
            cmClipImage, "ClipSelBitmapToSelFigure", "UnClipSelBitmap"),
        either<&TQuarvel::BoundSelectedLine, &TQuarvel::UnBoundLine>(cmBindLine, "BoundSelectedLine",
                                                                     "UnBoundLine"),
        ORVANE_ROW(cmWeldIntoPolyline, WeldIntoPolyline, S::None, 0),
        ORVANE_ROW(cmSegmentsLinear, ConvertPLToPolyline, S::None, 0),
        ORVANE_ROW(cmSegmentsCurve, ConvertPLToBezier, S::None, 0),
        ORVANE_ROW(cmPolylineClosed, SetDefaultPLineClosed, S::Flag, 0, Src),
        asking(cmMakeBlock, [](TQuarvel& q) { q.makeBlockCommand(); }),
        // Vertical mode, horizontal mode.
        ORVANE_ROW(cmAlignTops, AlignSelection, S::None, 0, 1, 0),
        ORVANE_ROW(cmAlignBottoms, AlignSelection, S::None, 0, 2, 0),
        ORVANE_ROW(cmAlignYCenters, AlignSelection, S::None, 0, 3, 0),
        ORVANE_ROW(cmAlignLefts, AlignSelection, S::None, 0, 0, 1),
        ORVANE_ROW(cmAlignRights, AlignSelection, S::None, 0, 0, 2),
        ORVANE_ROW(cmAlignXCenters, AlignSelection, S::None, 0, 0, 3),
        ORVANE_ROW(cmDistributeXCenters, AlignSelection, S::None, 0, 4, 0),
        ORVANE_ROW(cmDistributeYCenters, AlignSelection, S::None, 0, 0, 4),
        asking(cmOffsetSelection, [](TQuarvel& q) { q.offsetSelectionCommand(); }),
        ORVANE_ROW(cmConvertToBezier, ConvertSelectionToBezier, S::None, 0),
        ORVANE_ROW(cmInterBreak, InterBreakSelection, S::None, 0),

        // ---- zoom ----
        ORVANE_ROW(cmActualSize, ActualSize, S::None, 0),
        ORVANE_ROW(cmFitToPage, FitToWindow, S::None, 0),
        ORVANE_ROW(cmZoom50, SetZoomScale, S::None, 0, 50),
        ORVANE_ROW(cmZoom75, SetZoomScale, S::None, 0, 75),
        ORVANE_ROW(cmZoom25, SetZoomScale, S::None, 0, 25),
        ORVANE_ROW(cmZoom150, SetZoomScale, S::None, 0, 150),
        ORVANE_ROW(cmZoom200, SetZoomScale, S::None, 0, 200),
        ORVANE_ROW(cmZoom125, SetZoomScale, S::None, 0, 125),
        ORVANE_ROW(cmZoom175, SetZoomScale, S::None, 0, 175),
        ORVANE_ROW(cmZoomIn, ZoomIn, S::None, 0),
        ORVANE_ROW(cmZoomOut, ZoomOut, S::None, 0),

        // ---- style defaults ----
        ORVANE_ROW(cmPenColor, SetDefaultPenColor, S::Color, 0, Src),
        ORVANE_ROW(cmBrushColor, SetDefaultBrushColor, S::Color, 0, Src),
        ORVANE_ROW(cmPenStyle, SetDefaultPenStyle, S::Style, 0, Src),
        ORVANE_ROW(cmBrushStyle, SetDefaultBrushStyle, S::Style, 0, Src),
        ORVANE_ROW(cmRowStyle, SetDefaultRowStyle, S::Style, 0, Src),
        ORVANE_ROW(cmPenWidth, SetDefaultPenWidth, S::PenWidth, 0, Src),
        ORVANE_ROW(cmArcStyle, SetDefaultArcStyle, S::Style, 0, Src),

        // ---- view and page ----
        toggle<&TQuarvel::SetGrids>(cmShowGrids, "SetGrids", &TQuarvel::Grids),
        toggle<&TQuarvel::SetRulerVisible>(cmShowRulers, "SetRulerVisible", &TQuarvel::RulerVisible),
        toggle<&TQuarvel::SetGuidesVisible>(cmShowGuideLines, "SetGuidesVisible", &TQuarvel::GuidesVisible),
        toggle<&TQuarvel::SetSnapToGrids>(cmSnapToGrid, "SetSnapToGrids", &TQuarvel::SnapToGrids),
        toggle<&TQuarvel::SetSnapToGuides>(cmSnapToGuides, "SetSnapToGuides", &TQuarvel::SnapToGuides),
        toggle<&TQuarvel::SetSnapToNearPoint>(cmSnapToNearObject, "SetSnapToNearPoint",
                                              &TQuarvel::SnapToNearPoint),
        toggle<&TQuarvel::SetCenterGuide>(cmShowCenterGuides, "SetCenterGuide", &TQuarvel::CenterGuide),
        ORVANE_ROW(cmGridColor, SetGridColor, S::Color, 0, Src),
        ORVANE_ROW(cmGuideColor, SetGuideColor, S::Color, 0, Src),
        ORVANE_ROW(cmAngularGuides, SetGuideTrace, S::Style, 0, Src),
        ORVANE_ROW(cmRulerSystem, SetRulerSystem, S::Style, 0, Src),
        ORVANE_ROW(cmPageLayout, SetPageLayout, S::Style, 0, Src),
        ORVANE_ROW(cmPageOrientation, SetPageOrient, S::Style, 0, Src),
        ORVANE_ROW(cmBackgroundColor, SetBackGround, S::Color, 0, Src),
        ORVANE_ROW(cmCommandText, ExecuteVerbalCommand, S::String, 0, Src),
        ORVANE_ROW(cmPageColor, SetPageColor, S::Color, 0, Src),
        asking(cmGridStep, [](TQuarvel& q) { q.gridStepCommand(); }),
        asking(cmMapScale, [](TQuarvel& q) { q.mapScaleCommand(); }),
        asking(cmPageWidth, [](TQuarvel& q) { q.pageSideCommand(true); }),
        asking(cmPageHeight, [](TQuarvel& q) { q.pageSideCommand(false); }),
        ORVANE_ROW(cmRulerMode, SetRulerMode, S::Style, 0, Src),
        ORVANE_ROW(cmGridType, SetGridType, S::Style, 0, Src),

        // ---- the macro file of the macro commands ----
        call(cmMacroFile, "RunMacroFile", S::FileName,
             [](TQuarvel&, const TArgs& args) { ProgramShell().RunMacroFile(args[0].Text); }, Src),
    };
    static const std::array<const TCommandRow*, size_t(CommandNumber(LastCommandId)) + 1> byNumber = [] {
        std::array<const TCommandRow*, size_t(CommandNumber(LastCommandId)) + 1> index{};
        for (const TCommandRow& r : rows)
            index[size_t(CommandNumber(r.Id))] = &r;
        return index;
    }();
    if (command < 0 || size_t(command) >= byNumber.size())
        return nullptr;
    return byNumber[size_t(command)];
}

#undef ORVANE_ROW

void TQuarvel::ExecuteTBCommand(int32_t command)
{
    const TCommandRow* r = commandRow(command);
    if (!r)
        return;
    if (r->Asking) {
        r->Asking(*this);
        return;
    }
    TCommandArg value(0);
    if (!sourceValue(*this, *r, value))
        return;
    if (r->RunOff && !CurrentFlag) {
        RunCommandOperation(TCommandCall{r->OperationOff, {}}, [&] { r->RunOff(*this, {}); });
        return;
    }
    TCommandCall call{r->Operation, {}};
    for (const TArgSpec& spec : r->Args) {
        switch (spec.Kind) {
        case TArgSpec::Number: call.Args.emplace_back(spec.Value); break;
        case TArgSpec::Text: call.Args.emplace_back(std::string(spec.Chars)); break;
        case TArgSpec::Source: call.Args.push_back(value); break;
        }
    }
    RunCommandOperation(call, [&] { r->Run(*this, call.Args); });
}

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

void TQuarvel::pageSideCommand(bool width)
{
    double side = 0;
    if (!askPageSide(width ? "Page Width..." : "Page Height...", width ? WorkWidth() : WorkHeight(), side))
        return;
    if (width)
        ORVANE_OPERATION(*this, SetWorkWidth, side);
    else
        ORVANE_OPERATION(*this, SetWorkHeight, side);
}

void TQuarvel::gridStepCommand()
{
    double step = GridStep();
    const char* prompt =
        RulerSystem() == rsWhitworth ? "Enter the value as 1/16 Inch" : "Enter the value as mm";
    // A step of zero or less would draw the grid for ever.
    if (Dialogs().InputFloat("Grid Step...", prompt, step) && step > 0)
        ORVANE_OPERATION(*this, SetGridStep, step);
}

void TQuarvel::mapScaleCommand()
{
    int scale = MapScale();
    if (Dialogs().InputInteger("Map Scale...", "Enter the value as 1/X", scale) && scale > 0)
        ORVANE_OPERATION(*this, SetMapScale, scale);
}

void TQuarvel::offsetSelectionCommand()
{
    double distance = 3.0;
    if (Dialogs().InputFloat("Offset Selection...", "Enter the value as mm", distance))
        ORVANE_OPERATION(*this, OffSetSelection, distance);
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
    ORVANE_OPERATION(*this, MakeSelectionBlock, path);
}

#undef ORVANE_OPERATION

} // namespace orvane
