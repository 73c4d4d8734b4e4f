#pragma once
// The one vocabulary of numbers that runs between the menus, the tool bars,
// the GUI file, the drawing's command table, its notifiers, the host
// interface and the macros: the command numbers, the notifier ids (a
// property's notifier carries the number of the command that sets it), and
// the tool kinds of the view's ToolIdx. The numbers are stored in GUI files
// and passed by plug-ins and macros, so none of them may change.
//
// It lives with the figure model, the lowest layer its users share: the
// document (which raises the style and selection notifiers), the view and
// component, the application and the host interface all include it, while
// nothing here depends on any of them.

#include <cstdint>
#include <limits>

namespace orvane {

// ---- command numbers ----------------------------------------------------------------------------
// Numbers without a name (11, 68, 70, 88-90, 109-111, 115, 116, 120, 121,
// 127, 131, 144-146, 150-165, 174-179) belong to no command; 174-179 are
// notifiers only.
enum class TCommandId : int32_t {
    // A command of the application's own, run by its name.
    cmCustom = -1,
    cmNone = 0,

    // Files.
    cmNewDrawing = 1,
    cmOpenDrawing = 2,
    cmSaveDrawing = 3,
    cmSaveDrawingAs = 4,
    cmExit = 5,
    cmPrint = 6,
    cmPrintPreview = 7,
    cmPrinterSetup = 8,
    cmExport = 9,
    cmImport = 10,

    // Drawing tools.
    cmSelectTool = 12,
    cmLineTool = 13,
    cmRectangleTool = 14,
    cmCircleTool = 15,
    cmEllipseTool = 16,
    cmArcTool = 17,
    cmPolylineTool = 18,
    cmPointTool = 19,
    cmTextTool = 20,

    // Edit.
    cmUndo = 21,
    cmRedo = 22,
    cmCut = 23,
    cmCopy = 24,
    cmPaste = 25,
    cmDelete = 26,
    cmClearAll = 27,

    // Text attributes of the selection.
    cmTextBold = 28,
    cmTextItalic = 29,
    cmTextUnderline = 30,
    cmTextStrikeOut = 31,

    // Modifier tools.
    cmMoveTool = 32,
    cmDuplicateTool = 33,
    cmRotateTool = 34,
    cmMirrorTool = 35,
    cmPolarArrayTool = 36,
    cmRectArrayTool = 37,

    // Arrange.
    cmGroup = 38,
    cmUngroup = 39,
    cmBringToFront = 40,
    cmSendToBack = 41,
    cmBringForward = 42,
    cmSendBackwards = 43,
    cmInvertArc = 44,
    cmArcStyleOpen = 45,
    cmArcStylePie = 46,
    cmArcStyleChord = 47,
    cmFlipImageHorizontal = 48,
    cmFlipImageVertical = 49,
    cmImageTransparent = 50,
    cmClipImage = 51,
    cmBindLine = 52,
    cmWeldIntoPolyline = 53,
    cmSegmentsLinear = 54,
    cmSegmentsCurve = 55,
    cmPolylineClosed = 56,
    cmPictureTool = 57,
    cmInsertBlockTool = 58,
    cmMakeBlock = 59,
    cmAlignTops = 60,
    cmAlignBottoms = 61,
    cmAlignYCenters = 62,
    cmAlignLefts = 63,
    cmAlignRights = 64,
    cmAlignXCenters = 65,
    cmDistributeXCenters = 66,
    cmDistributeYCenters = 67,

    // Dialogs the application opens itself.
    cmLayersDialog = 69,
    cmBlockManager = 71,
    cmMacroManager = 72,

    // Zoom.
    cmActualSize = 73,
    cmFitToPage = 74,
    cmZoom50 = 75,
    cmZoom75 = 76,
    cmZoom25 = 77,
    cmZoom150 = 78,
    cmZoom200 = 79,
    cmZoom125 = 80,
    cmZoom175 = 81,
    cmZoomIn = 82,
    cmZoomOut = 83,

    cmCustomize = 84,

    // Insert tools.
    cmRichTextTool = 85,
    cmOleObjectTool = 86,
    cmMathGraphTool = 87,

    // Style: of the selection, or the drawing's defaults.
    cmTextColor = 91,
    cmPenColor = 92,
    cmBrushColor = 93,
    cmPenStyle = 94,
    cmBrushStyle = 95,
    cmRowStyle = 96,
    cmPenWidth = 97,
    cmFontName = 98,

    // Menus: they only group commands.
    cmFileMenu = 99,
    cmEditMenu = 100,
    cmArrangeMenu = 101,
    cmOrderMenu = 102,
    cmAlignMenu = 103,

    cmArcStyle = 104,

    cmInsertMenu = 105,
    cmViewMenu = 106,
    cmToolsMenu = 107,
    cmZoomMenu = 108,

    // Selection.
    cmSelectAll = 112,
    cmDeselectAll = 113,
    cmInvertSelection = 114,

    cmZoomAreaTool = 117,
    cmBlockFileTool = 118,
    cmMacroFile = 119,

    // Dimension tools.
    cmHorzDimLineTool = 122,
    cmVertDimLineTool = 123,
    cmAlignedDimLineTool = 124,

    cmTextCharset = 125,
    cmTextSize = 126,

    // Every tool command carries this number; its work (SetTool) is done
    // before it would reach the drawing.
    cmTool = 128,

    cmFormatMenu = 129,
    cmFontStyleMenu = 130,
    cmTransformDialog = 132,
    cmOptionsMenu = 133,

    // View and page.
    cmShowGrids = 134,
    cmShowRulers = 135,
    cmShowGuideLines = 136,
    cmSnapToGrid = 137,
    cmSnapToGuides = 138,
    cmSnapToNearObject = 139,
    cmGridColor = 140,
    cmGuideColor = 141,
    cmAngularGuides = 142,
    cmRulerSystem = 143,
    cmPageLayout = 147,
    cmPageOrientation = 148,
    cmBackgroundColor = 149,

    // The status texts.
    cmCursorPosition = 166,
    cmObjectDimensions = 167,
    cmSystemMessages = 168,

    cmCommandText = 169,
    cmPageColor = 170,
    cmPluginVerb = 171,
    cmGridStep = 172,
    cmMapScale = 173,
    cmPluginMenu = 180,
    cmShowCenterGuides = 181,
    cmPluginManager = 182,
    cmPageWidth = 183,
    cmPageHeight = 184,
    cmRulerMode = 185,
    cmGridType = 186,
    cmRadiusDimLineTool = 187,
    cmAngleDimLineTool = 188,
    cmOffsetSelection = 189,
    cmConvertToBezier = 190,
    cmDuplicateAsBezierTool = 191,
    cmEllipticArcTool = 192,
    cmInterBreak = 193,
    cmKnifeTool = 194,
    cmFreehandTool = 195,
    cmFillEditor = 196,
};

// The number a command is stored and passed as.
constexpr int32_t CommandNumber(TCommandId id)
{
    return static_cast<int32_t>(id);
}

// Whether a stored or passed number is this command (either way round, and
// with != as well).
constexpr bool operator==(int32_t number, TCommandId id)
{
    return number == CommandNumber(id);
}

// The first and last numbers of the vocabulary.
inline constexpr TCommandId FirstCommandId = TCommandId::cmNewDrawing;
inline constexpr TCommandId LastCommandId = TCommandId::cmFillEditor;

// ---- notifier ids -------------------------------------------------------------------------------
// The numbered notifiers of the drawing. A property's notifier has the
// number of the command that sets or toggles it, so a command subscribes to
// its own number; the selection's contents (174-179) have notifiers only.
enum TNotifierId : int32_t {
    evNone = 0,

    // The panel.
    evRulerVisible = CommandNumber(TCommandId::cmShowRulers),

    // The view.
    evGrids = CommandNumber(TCommandId::cmShowGrids),
    evGridType = CommandNumber(TCommandId::cmGridType),
    evCenterGuide = CommandNumber(TCommandId::cmShowCenterGuides),
    evGuidesVisible = CommandNumber(TCommandId::cmShowGuideLines),
    evSnapToGrids = CommandNumber(TCommandId::cmSnapToGrid),
    evSnapToGuides = CommandNumber(TCommandId::cmSnapToGuides),
    evSnapToNearPoint = CommandNumber(TCommandId::cmSnapToNearObject),
    evGridColor = CommandNumber(TCommandId::cmGridColor),
    evGuideColor = CommandNumber(TCommandId::cmGuideColor),
    evBackGround = CommandNumber(TCommandId::cmBackgroundColor),
    evPageColor = CommandNumber(TCommandId::cmPageColor),
    evGuideTrace = CommandNumber(TCommandId::cmAngularGuides),
    evPageLayout = CommandNumber(TCommandId::cmPageLayout),
    evPageOrient = CommandNumber(TCommandId::cmPageOrientation),
    evRulerSystem = CommandNumber(TCommandId::cmRulerSystem),

    // The document: the style of the selection or the defaults.
    evBrushStyle = CommandNumber(TCommandId::cmBrushStyle),
    evPenStyle = CommandNumber(TCommandId::cmPenStyle),
    evPenWidth = CommandNumber(TCommandId::cmPenWidth),
    evRowStyle = CommandNumber(TCommandId::cmRowStyle),
    evPenColor = CommandNumber(TCommandId::cmPenColor),
    evBrushColor = CommandNumber(TCommandId::cmBrushColor),
    evFontColor = CommandNumber(TCommandId::cmTextColor),
    evFontName = CommandNumber(TCommandId::cmFontName),
    evTextSize = CommandNumber(TCommandId::cmTextSize),
    evCharset = CommandNumber(TCommandId::cmTextCharset),
    evBold = CommandNumber(TCommandId::cmTextBold),
    evItalic = CommandNumber(TCommandId::cmTextItalic),
    evUnderline = CommandNumber(TCommandId::cmTextUnderline),
    evStrikeOut = CommandNumber(TCommandId::cmTextStrikeOut),
    // The tool changed (its value is the component).
    evTool = CommandNumber(TCommandId::cmTool),
    evPolylineClosed = CommandNumber(TCommandId::cmPolylineClosed),
    evImageTransparent = CommandNumber(TCommandId::cmImageTransparent),
    evImageClipped = CommandNumber(TCommandId::cmClipImage),
    evArcStyle = CommandNumber(TCommandId::cmArcStyle),
    evLineBound = CommandNumber(TCommandId::cmBindLine),
    // What the selection holds: enabled when it holds one of these.
    evArcsSelected = 174,
    evBitmapsSelected = 175,
    evLinesSelected = 176,
    evPolylinesSelected = 177,
    evGroupsSelected = 178,
    evSelection = 179,
    evRulerMode = CommandNumber(TCommandId::cmRulerMode),

    // The component's status texts.
    evCursorPosition = CommandNumber(TCommandId::cmCursorPosition),
    evObjectDimensions = CommandNumber(TCommandId::cmObjectDimensions),
    evSystemMessages = CommandNumber(TCommandId::cmSystemMessages),
};

// The pen width control (command cmPenWidth, notifier evPenWidth) lists the
// widths from one pixel up: its option N stands for width N + 1. The control
// sends and shows options; everything behind it (the drawing's style, the
// figures, their records, the host interface) holds the width itself. A host
// may send any number: the highest option wraps round to the lowest width,
// and the lowest width, which has no option below it, shows as itself.
constexpr int PenWidthOfOption(int option) { return static_cast<int>(static_cast<int64_t>(option) + 1); }
constexpr int PenWidthOption(int width) { return width == std::numeric_limits<int>::min() ? width : width - 1; }

// The notifier a command's own property reports on.
constexpr TNotifierId NotifierOf(TCommandId id)
{
    return static_cast<TNotifierId>(CommandNumber(id));
}

// ---- tool kinds ---------------------------------------------------------------------------------
// What the mouse does on the drawing (the view's ToolIdx); ToolInfo names
// the class, block file or bitmap file the kind needs.
enum TToolKind : uint8_t {
    toolSelect = 0,
    toolZoomArea = 1,
    // A block chosen in a dialog, inserted at the click.
    toolBlockDialog = 2,
    // The block file ToolInfo, inserted at the click.
    toolBlockFile = 3,
    // Draws a figure of the class ToolInfo.
    toolFigure = 4,
    // A modifier of the class ToolInfo; back to selecting after one use.
    toolModifier = 5,
    // The bitmap file ToolInfo, or the bitmap ToolData.
    toolBitmap = 6,
    toolDetailArea = 7,
    toolMoveAll = 8,
    toolDelete = 9,
    toolMagicWand = 10,
};

} // namespace orvane
