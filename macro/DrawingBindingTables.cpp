// The registration of the drawing bindings: the host function table walked
// once, with what differs from the plain rule, and the routines of the
// macro's own (the point array, PolyLine, the custom streams, the bounds).

#include "macro/DrawingBindings.h"
#include "macro/DrawingBindingsImpl.h"

#include "macro/MacroProgram.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

using namespace orvane::drawbind;

namespace orvane {

namespace {

// ---- the host function table --------------------------------------------------------------------

struct TExportRow {
    // Points at the literal the table macro makes from the function's own name, so the view stays
    // valid for the whole run.
    std::string_view Name;
    // Builds the binding when called, from the parameter letters and the result letter; the table
    // itself holds only function pointers and can be constexpr.
    TMade (*Routine)(std::string letters, char result);
    // Null unless the host function splits into fields; the registration tests this pointer to
    // choose between one routine and one per field.
    TMade (*Field)(int field);
    int Fields;
};

// The host function is a template argument, so each one gets its own generated wrapper and its
// parameter types come from the declaration, not from this table.
template <auto F>
constexpr TExportRow Row(std::string_view name)
{
    using Trait = TSplitTrait<decltype(F)>;
    // The constexpr branch keeps TSplit<F>::Make from being named for a function that has nothing
    // to split.
    if constexpr (Trait::value)
        return {name, &TExport<F>::Make, &TSplit<F>::Make, Trait::Fields};
    else
        return {name, &TExport<F>::Make, nullptr, 0};
}

// The list header is included inside the array's braces, each QV_FUNC line becoming one row with
// its trailing comma. Result and params are dropped here, since Row takes the types from the
// function itself. The rows keep the header's order, which is also the order of registration.
#define QV_FUNC(result, name, params) Row<&::name>(#name),
const TExportRow exportRows[] = {
#include "hostapi/qvlists.h"
};
#undef QV_FUNC

// ---- what differs from the plain rule -------------------------------------------------------------

// Parameter letters (see DrawingBindingsImpl.h), one per C parameter.
const std::map<std::string_view, std::string_view>& paramLetters()
{
    // A dot leaves its parameter to the plain rule, and letters count from the first parameter:
    // "...B" for qvSelectByPoint changes only the fourth. A function not listed here is made with
    // an empty string. The keys are full host names, with their qv prefix.
    static const std::map<std::string_view, std::string_view> letters = {
        {"qvFigureSetFontBold", ".B"},
        {"qvFigureSetFontItalic", ".B"},
        {"qvFigureSetFontUnderline", ".B"},
        {"qvFigureSetFontStrike", ".B"},
        {"qvFigureSetDiagonal", ".B"},
        {"qvFigureSetLockMove", ".B"},
        {"qvFigureSetLockModify", ".B"},
        {"qvFigureGrpSetCombined", ".B"},
        {"qvFigureSetClosed", ".B"},
        {"qvFigureSetTransparent", ".B"},
        {"qvModifyFontBold", "B"},
        {"qvModifyFontItalic", "B"},
        {"qvModifyFontUnderline", "B"},
        {"qvModifyFontStrike", "B"},
        {"qvsetTransparentOfSelection", "B"},
        {"qvLockSelectionToMove", "B"},
        {"qvLockSelectionToModify", "B"},
        {"qvSetHScrollPosition", ".B"},
        {"qvSetVScrollPosition", ".B"},
        {"qvSetHScrollDelta", ".B"},
        {"qvSetVScrollDelta", ".B"},
        {"qvSetCustomSurface", "LL"},
        {"qvConvertXY", "..z"},
        {"qvDeConvertXY", "..z"},
        {"qvSelectByPoint", "...B"},
        {"qvSelectByFigure", "..B"},
        {"qvSelectWithInArea", "..B"},
        {"qvMirrorSelection", "..B"},
        {"qvLine", ".........B"},
        {"qvVertex", "...B"},
        {"qvDrawCircle", ".........B"},
        {"qvEllipse", "...........B"},
        {"qvArc", "............B"},
        {"qvElpArc", "..............B"},
        {"qvRectangle", "..........B"},
        {"qvTextOut", "..........B"},
        {"qvInsertBitmap", "....BB"},
        {"qvInsertBitmapHandle", "...LBB"},
        {"qvInsertWMF", "....B"},
        {"qvImportWMF", "..B"},
        {"qvImportDrawing", "....B"},
        {"qvImportDXF", ".BB"},
        {"qvDrawUserFigureEvent", "...B"},
        {"qvPointInUserFigureEvent", "....b"},
        {"qvPrnDoJob", "B"},
    };
    return letters;
}

// Result letters other than the C type's own.
const std::map<std::string_view, char>& resultLetters()
{
    // Filled by a lambda that runs once, on the first call. The keys are views of string literals,
    // so they outlive the temporary lists the loops walk.
    static const std::map<std::string_view, char> letters = [] {
        std::map<std::string_view, char> m;
        for (const char* name :
             {"qvFigureGetFontBold", "qvFigureGetFontItalic", "qvFigureGetFontUnderline", "qvFigureGetFontStrike",
              "qvFigureGetDiagonal", "qvFigureGetLockMove", "qvFigureGetLockModify", "qvFigureGetSelected",
              "qvFigureGetClosed", "qvFigureGetTransparent", "qvFigureGrpGetCombined", "qvFigureTestPoint",
              "qvFigureTestRect", "qvDrawUserFigureEvent", "qvPointInUserFigureEvent", "qvPointInView",
              "qvPointInHScroll", "qvPointInVScroll", "qvPointInHRuler", "qvPointInVRuler", "qvCheckGuideLine",
              "qvCheckForGuideDrop", "qvDoKeyStroke", "qvIsBlinking", "qvIsTextSelected", "qvSelectByPoint",
              "qvSelectByFigure", "qvSelectWithInArea", "qvGetSlcFontBold", "qvGetSlcFontItalic",
              "qvGetSlcFontStrike", "qvGetSlcPolylineClosed", "qvGetSlcImageTransparent", "qvGetSlcImageClipped",
              "qvGetSlcLineBounded", "qvDeleteLayer", "qvDeleteLayerWithNbr", "qvGetLayerVisible",
              "qvGetLayerGrayed", "qvcNewDrawing", "qvExitApplication", "qvIsUnNamed"})
            m[name] = 'B';
        for (const char* name : {"qvFigureGetPenStyle", "qvFigureGetBrushStyle", "qvFigureGetRowStyle",
                                 "qvFigureGetArcStyle", "qvFigureGetSegmentType", "qvGetSlcArcStyle"})
            m[name] = 'E';
        // Pictures handed out: the macro's program frees them when it goes
        // (a routine that takes one over, InsertBitmapHandle, leaves nothing
        // to free).
        for (const char* name : {"qvDrawingAsMetaFile", "qvSelectionAsMetaFile", "qvFigureAsMetaFile",
                                 "qvBlockAsMetafile", "qvSelectionAsBmpHandle", "qvCreatePreviewBitmapHandle"})
            m[name] = 'H';
        return m;
    }();
    return letters;
}

// Properties whose 32-bit value is a Boolean or an enumeration.
const std::set<std::string_view>& booleanProperties()
{
    // Names stand here without qvGetProp, as the registration cuts them. This set is asked before
    // the enumerations, and it settles the setter's parameter letter as well as the getter's
    // result.
    static const std::set<std::string_view> names = {
        "RulerVisible",  "GuidesVisible",   "Grids",          "CenterGuide",   "PageGuide",         "DrawShadow",
        "DrawPageBorder", "SnapToGuides",   "SnapToNearPoint", "SnapToGrids",  "ScrollBars",        "DrawInCursor",
        "DefaultPLineClosed", "AutoSelect", "ZoomRect",       "RangeCheck",    "FigureGuides",      "KeyCommands",
        "SaveWithPreview", "AutoTilePrint", "NativeFill",     "MouseCommands", "MirrorStraight",    "DrawingPop",
        "RecordUndo",    "Locked",          "Updated",        "AutoRefresh",   "RealScale",         "WmfPrinting",
        "CurrentFlag",   "MultiSelect"};
    return names;
}
const std::set<std::string_view>& enumProperties()
{
    // Affects only what the getter returns: the setter of such a property is made with no letters,
    // by the plain rule. A property in neither set reads as 'I'.
    static const std::set<std::string_view> names = {
        "VerticalZero",    "HorizontalZero",    "GridType",        "PageLayout",      "PageOrient",
        "GuideTrace",      "RulerSystem",       "DefaultPenStyle", "DefaultBrushStyle", "DefaultRowStyle",
        "DefaultArcStyle", "RulerMode",         "AcceptFiles",     "RescaleToMap",    "PopStyle",
        "ToolIdx",         "CurrentStyle"};
    return names;
}

// The field names of a split function, in registration order, with the
// record field each reads.
struct TFieldName {
    const char* Suffix;
    // Index of the field in the record, which need not be the entry's place in the table.
    int Field;
};
const TFieldName pointFields[] = {{"_X", 0}, {"_Y", 1}};
// Registered as Left, Right, Top, Bottom, while the record holds Left, Top, Right, Bottom; hence
// the indices 0, 2, 1, 3.
const TFieldName rectFields[] = {{"_Left", 0}, {"_Right", 2}, {"_Top", 1}, {"_Bottom", 3}};

// ---- the macro's own routines -------------------------------------------------------------------------

std::vector<TDoublePoint>& pointArray()
{
    // One list for the whole process, shared by SetPointArray, FillPointArray, PolyLine and
    // ScriptPointArray. It outlives a macro's run, and only FillPointArray empties it.
    static std::vector<TDoublePoint> points;
    return points;
}

// Runs a host function on the script target, raising what it kept.
template <class Call>
auto onTarget(Call&& call)
{
    // Target is looked up anew for each call, and the scope is opened on it before the host
    // function runs.
    TQuarvel& q = Target();
    hostapi::TCallScope scope(&q);
    // A void result cannot be kept in a variable, so the two cases are written apart; both must
    // reach Rethrow after the call.
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        scope.Rethrow();
    } else {
        auto value = call();
        // Comes before the return, so a call that failed raises its error and its value never
        // reaches the macro.
        scope.Rethrow();
        return value;
    }
}

// A stream handed to the macro: a block its program owns, by id; 0 for none.
ScriptValue handStream(const void* data, int32_t size, ScriptValue& sizeArg)
{
    // A null pointer or a size of zero or less gives no block: both the result and the size
    // variable become 0, so the macro can test either.
    if (!data || size <= 0) {
        sizeArg = ScriptValue(int32_t(0));
        return ScriptValue(int32_t(0));
    }
    auto block = std::make_unique<TMacroBlock>();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the block does not depend on how long the host keeps its own
    // buffer.
    block->Bytes.assign(bytes, bytes + size);
    const THandle id = OwnedHandles::Give(std::move(block));
    // The block already belongs to OwnedHandles; the program only notes the id. When no program is
    // calling, that step is passed over.
    if (MacroProgram* program = MacroProgram::Calling())
        program->KeepHandle(id);
    sizeArg = ScriptValue(size);
    return ScriptValue(int32_t(id));
}

// The bytes a stream writer stores: the data byte, then zeros up to Size.
std::vector<uint8_t> streamBytes(int32_t size, ScriptValue& dataArg)
{
    // Checked before the vector is made, so an oversized request raises an error instead of
    // allocating.
    if (size > CustomStreamLimit)
        throw std::runtime_error("Custom stream too large (" + std::to_string(size) + " bytes)");
    const uint8_t byte = uint8_t(Int(dataArg) & 0xFF);
    // At least one byte is allocated even for a size of zero or less, because the next line writes
    // bytes[0]. Size 4 with data 65 gives 65, 0, 0, 0.
    std::vector<uint8_t> bytes(size_t(std::max(size, 1)), 0);
    bytes[0] = byte;
    // The variable gets back the byte really stored, as a Byte: a macro that passed 300 finds 44
    // in it, the low eight bits.
    dataArg = ScriptValue::Int(TScriptKind::Byte, byte);
    return bytes;
}

// The four extremes written back as MaxX, MaxY, MinY, MinX.
// With nothing selected the selection's bounds write nothing: the
// variables keep their values, as Reals.
template <void (*Bounds)(double*, double*, double*, double*) noexcept, bool OfSelection>
void bounds(TScriptArgs& a)
{
    // All four are read up front, so they have values to write back when the host is not asked.
    // The macro's order is MinY before MinX, the reverse of the host call below; the named locals
    // keep the two apart.
    double maxX = Real(a[0]), maxY = Real(a[1]), minY = Real(a[2]), minX = Real(a[3]);
    // One host function per call scope.
    const bool any = !OfSelection || onTarget([] { return qvGetPropSelectedCount(); }) > 0;
    // For the drawing's bounds the count is not asked for and the call is always made. Each
    // onTarget closes its scope before the next one opens.
    if (any)
        onTarget([&] { Bounds(&maxX, &maxY, &minX, &minY); });
    a[0] = ScriptValue(maxX);
    a[1] = ScriptValue(maxY);
    a[2] = ScriptValue(minY);
    a[3] = ScriptValue(minX);
}

struct TOwnRoutine {
    const char* Name;
    // The host function this routine stands in for, or an empty string for none. A name given here
    // keeps the general walk from binding the same function by the plain rule.
    const char* Export;
    // True for a routine without a result; it decides between RegisterProcedure and
    // RegisterFunction.
    bool Procedure;
    // One kind per argument, in order; pkVar marks those that the routine writes back to the
    // macro's variable.
    std::vector<uint8_t> Kinds;
    BoundRoutine Routine;
};

// Adapts a callable that takes only the arguments to the full BoundRoutine signature, dropping the
// handle and the name.
template <class F>
BoundRoutine routine(F f)
{
    // The callable is captured by copy, so the routine stays usable after ownRoutines has
    // returned. For a void callable the result is left as it came.
    return [f](THandle, const std::string&, TScriptArgs& a, ScriptValue& result) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, TScriptArgs&>>)
            f(a);
        else
            result = f(a);
    };
}

// The order matters: RegisterHostBindings registers the first three entries ahead of the
// properties and the rest at the very end, by index. An entry inserted among the first three would
// push one of them out of that group.
std::vector<TOwnRoutine> ownRoutines()
{
    std::vector<TOwnRoutine> own;
    own.push_back({"SetPointArray", "", true, {pkValue, pkValue, pkValue}, routine([](TScriptArgs& a) {
                       const int32_t index = Int(a[0]);
                       const double x = Real(a[1]), y = Real(a[2]);
                       // Refused before the array grows; the highest index accepted is
                       // ScriptPointLimit - 1.
                       if (index < 0 || index >= ScriptPointLimit)
                           throw std::runtime_error("Point index out of range");
                       auto& points = pointArray();
                       // The array grows to fit and the gap is filled with origin points: index 5
                       // on an empty array gives six points, 0 to 4 at (0, 0). A lower index later
                       // replaces its point and never shortens the list.
                       if (size_t(index) >= points.size())
                           points.resize(size_t(index) + 1, TDoublePoint{0, 0, 0});
                       points[size_t(index)] = {x, y, 0};
                   })});
    own.push_back({"FillPointArray", "", true, {pkValue}, routine([](TScriptArgs& a) {
                       // Converted before the array is cleared, so an argument that fails to
                       // convert leaves the old points in place.
                       const std::string text = Str(a[0]);
                       pointArray().clear();
                       ParsePointText(text, pointArray());
                   })});
    own.push_back({"PolyLine", "qvPolyLine", false, std::vector<uint8_t>(9, pkValue), routine([](TScriptArgs& a) {
                       const auto& points = pointArray();
                       const int32_t layer = Int(a[0]), penWidth = Int(a[1]), penStyle = Int(a[2]),
                                     penColor = Int(a[3]), rowStyle = Int(a[4]),
                                     brushStyle = Int(a[5]), brushColor = Int(a[6]);
                       const bool closed = Bool(a[7]), select = Bool(a[8]);
                       // Asked for ahead of the point count, so an error raised by Target() comes
                       // before the -1 answer.
                       TQuarvel& q = Target();
                       (void)q;
                       // Fewer than two points make no line: the macro gets -1 and the host is not
                       // called.
                       if (points.size() < 2)
                           return ScriptValue(int32_t(-1));
                       // The host takes a flat run of x, y pairs, without the third coordinate.
                       // Three points give six doubles, yet the count passed is 3, points and not
                       // doubles.
                       std::vector<double> xy;
                       xy.reserve(points.size() * 2);
                       for (const TDoublePoint& p : points) {
                           xy.push_back(p.X);
                           xy.push_back(p.Y);
                       }
                       // The point array is left as it was, so a second PolyLine draws the same
                       // points again.
                       return ScriptValue(onTarget([&] {
                           return qvPolyLine(layer, xy.data(), int32_t(points.size()), penWidth, penStyle, penColor,
                                             rowStyle, brushStyle, brushColor, closed ? 1 : 0, select ? 1 : 0);
                       }));
                   })});
    own.push_back({"GetCustomStream", "qvGetCustomStream", false, {pkVar}, routine([](TScriptArgs& a) {
                       (void)Int(a[0]);
                       // Starts at 0, so a host call that leaves it alone counts as no stream in
                       // handStream.
                       int32_t size = 0;
                       const void* data = onTarget([&] { return qvGetCustomStream(&size); });
                       return handStream(data, size, a[0]);
                   })});
    own.push_back({"SetCustomStream", "qvSetCustomStream", true, {pkValue, pkVar}, routine([](TScriptArgs& a) {
                       const int32_t size = Int(a[0]);
                       // Comes before streamBytes, which writes to the macro's variable: if
                       // Target() raises, that variable is still untouched.
                       Target();
                       std::vector<uint8_t> bytes = streamBytes(size, a[1]);
                       // The size passed is the macro's own, not the vector's: for size 0 the
                       // buffer holds one byte but the host is told 0.
                       onTarget([&] { qvSetCustomStream(size, bytes.data()); });
                   })});
    own.push_back({"GetFigureCustomStream", "qvGetFigureCustomStream", false, {pkValue, pkVar},
                   routine([](TScriptArgs& a) {
                       const int32_t figure = Int(a[0]);
                       (void)Int(a[1]);
                       int32_t size = 0;
                       const void* data = onTarget([&] { return qvGetFigureCustomStream(figure, &size); });
                       // The size goes back through the second argument and the block's id is the
                       // result, as in GetCustomStream, whose size is its first.
                       return handStream(data, size, a[1]);
                   })});
    own.push_back({"SetFigureCustomStream", "qvSetFigureCustomStream", true, {pkValue, pkValue, pkVar},
                   routine([](TScriptArgs& a) {
                       const int32_t figure = Int(a[0]), size = Int(a[1]);
                       // Same order as in SetCustomStream: the target first, then the bytes and
                       // the write-back to the third argument.
                       Target();
                       std::vector<uint8_t> bytes = streamBytes(size, a[2]);
                       onTarget([&] { qvSetFigureCustomStream(figure, size, bytes.data()); });
                   })});
    own.push_back({"GetSelectionBoundS", "qvGetSelectionBoundS", true, {pkVar, pkVar, pkVar, pkVar},
                   routine([](TScriptArgs& a) { bounds<&qvGetSelectionBoundS, true>(a); })});
    own.push_back({"GetDrawingBounds", "qvGetDrawingBounds", true, {pkVar, pkVar, pkVar, pkVar},
                   routine([](TScriptArgs& a) { bounds<&qvGetDrawingBounds, false>(a); })});
    return own;
}

// ---- constants -------------------------------------------------------------------------------------

struct TConstant {
    const char* Name;
    // Registered as a Byte, so a value must lie between 0 and 255; OEM_CHARSET takes the last one.
    uint8_t Value;
};
// Only the names must be unique; values repeat from group to group. They are written out because
// the order does not give them: bsCross is 6 though listed second, and toOperation follows
// toInsertBlock with 5.
const TConstant constants[] = {
    {"gtNone", 0}, {"gtNinty", 1}, {"gtThirty", 2}, {"gtFortyFive", 3}, {"gtSixty", 4},
    {"plA0", 0}, {"plA1", 1}, {"plA2", 2}, {"plA3", 3}, {"plA4", 4}, {"plA5", 5}, {"plA6", 6}, {"plB4", 7},
    {"plB5", 8}, {"plTabloid", 9}, {"plLetter", 10}, {"plCustom", 11},
    {"poLandscape", 0}, {"poPortrait", 1},
    {"toSelect", 0}, {"toZoom", 1}, {"toInsertBlock", 2}, {"toOperation", 5},
    {"fmVert", 0}, {"fmHorz", 1},
    {"haNoChange", 0}, {"haTop", 1}, {"haBottom", 2}, {"haCenter", 3}, {"haDistHorz", 4},
    {"vaNoChange", 0}, {"vaLeft", 1}, {"vaRight", 2}, {"vaCenter", 3}, {"vaDistVert", 4},
    {"psSolid", 0}, {"psDash", 1}, {"psDot", 2}, {"psDashDot", 3}, {"psDashDotDot", 4}, {"psClear", 5},
    {"bsSolid", 0}, {"bsCross", 6}, {"bsClear", 1}, {"bsDiagCross", 7}, {"bsBDiagonal", 5}, {"bsHorizontal", 2},
    {"bsFDiagonal", 4}, {"bsVertical", 3},
    {"rsNone", 0}, {"rsRightSolid", 1}, {"rsLeftSolid", 2}, {"rsBothSolid", 3}, {"rsRightLight", 4},
    {"rsLeftLight", 5}, {"rsBothLight", 6},
    {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// ---- registration -----------------------------------------------------------------------------------

std::vector<TDrawingBinding>& made()
{
    // What was registered, in order of registration; entry adds to it and DrawingBindings hands it
    // out.
    static std::vector<TDrawingBinding> list;
    return list;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    // substr cuts to the length there is, so a name shorter than the prefix compares unequal
    // instead of failing.
    return s.substr(0, prefix.size()) == prefix;
}

// Searches the table from the start; null means the host has no such function, which for a setter
// is an ordinary answer.
const TExportRow* findRow(std::string_view name)
{
    for (const TExportRow& row : exportRows)
        if (row.Name == name)
            return &row;
    return nullptr;
}

// Registers one entry; a name taken already, or a registration that
// fails, stops the start-up with an error naming the entry.
template <class Register>
void entry(const std::string& name, const std::string_view exportName, TDrawingBindingKind kind, Register&& reg)
{
    try {
        // Constants are looked up among the constants, and properties, functions and procedures
        // together among the bound names.
        const bool taken = kind == TDrawingBindingKind::Constant ? FindConst(name) >= 0 : FindBound(name) >= 0;
        if (taken)
            throw std::logic_error("the name is taken");
        reg();
        // Reached only when reg() has not thrown, so the list never names an entry that failed.
        made().push_back({name, std::string(exportName), kind});
    } catch (const std::exception& e) {
        // The taken-name error is caught here too, so both cases carry the entry's name. What
        // leaves is a runtime_error, which the logic_error handler in RegisterHostBindings lets
        // pass, so the text is not wrapped twice.
        throw std::runtime_error("The macro binding " + name + " could not be registered: " + e.what());
    }
}

// Takes the binding by value, so that its parts can be moved into the registration; entry runs the
// lambda once at most.
void routineEntry(const std::string& name, std::string_view exportName, TMade m)
{
    // A function with a direct form and few enough plain arguments is
    // called by the machine with its own values.
    const int32_t args = m.Kinds.size() == 1 && m.Kinds[0] == pkNone ? 0 : int32_t(m.Kinds.size());
    // A lone pkNone stands for no arguments and counts as 0. One pkVar is enough to rule the
    // direct form out, as the routine must then write back to a variable. The macro's own routines
    // come with a null Direct and so take the ordinary path.
    const bool direct = m.Direct && !m.Procedure && args <= MaxDirectArgs &&
                        std::all_of(m.Kinds.begin(), m.Kinds.end(), [](uint8_t k) { return k == pkValue || k == pkNone; });
    entry(name, exportName, m.Procedure ? TDrawingBindingKind::Procedure : TDrawingBindingKind::Function, [&] {
        if (m.Procedure)
            RegisterProcedure(name, std::move(m.Routine), std::move(m.InPlace), std::move(m.Kinds));
        else if (direct)
            RegisterDirectFunction(name, m.Direct, args);
        else
            RegisterFunction(name, std::move(m.Routine), std::move(m.InPlace), std::move(m.Kinds));
    });
}

} // namespace

const std::vector<TDrawingBinding>& DrawingBindings()
{
    // The live list, empty until RegisterHostBindings has run.
    return made();
}

const std::vector<TDoublePoint>& ScriptPointArray() noexcept
{
    // The live array and not a copy: SetPointArray may reallocate it, so pointers to its points
    // should not be kept across macro calls.
    return pointArray();
}

void RegisterHostBindings()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a second call returns at once even if the first one ended in an
    // error; it would otherwise stop at names already taken.
    done = true;

    for (const TConstant& c : constants)
        entry(c.Name, "", TDrawingBindingKind::Constant,
              [&] { RegisterConst(c.Name, ScriptValue::Int(TScriptKind::Byte, c.Value)); });

    std::vector<TOwnRoutine> own = ownRoutines();
    // Host functions that have a routine of the macro's own. Without this set the general walk
    // would bind qvPolyLine as PolyLine, a name taken by then, and start-up would stop.
    std::set<std::string_view> ownExports;
    for (const TOwnRoutine& r : own)
        if (*r.Export)
            ownExports.insert(r.Export);
    // Registers own[from] up to but not including own[to]; the entries are copied, so the list
    // stays whole for the second call.
    const auto registerOwn = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            routineEntry(own[k].Name, own[k].Export,
                         TMade{own[k].Routine, own[k].Kinds, own[k].Procedure, nullptr, {}});
    };
    // The point array's three first, as the macro language has always had them.
    registerOwn(0, 3);

    // The properties: each qvGetProp with its qvSetProp.
    for (const TExportRow& row : exportRows) {
        if (!startsWith(row.Name, "qvGetProp"))
            continue;
        // 9 is the length of "qvGetProp": qvGetPropGridType gives the property GridType, whose
        // setter is looked for as qvSetPropGridType.
        const std::string_view prop = row.Name.substr(9);
        const bool isBool = booleanProperties().count(prop) > 0;
        const char kind = isBool ? 'B' : enumProperties().count(prop) ? 'E' : 'I';
        const std::string setName = "qvSetProp" + std::string(prop);
        const TExportRow* setter = findRow(setName);
        entry(std::string(prop), row.Name, TDrawingBindingKind::Property, [&] {
            TMade get = row.Routine("", kind);
            // Stays empty when the host has no setter, and is handed to RegisterProperty that way.
            BoundRoutine set;
            if (setter)
                set = setter->Routine(isBool ? "B" : "", 'V').Routine;
            RegisterProperty(std::string(prop), std::move(get.Routine), std::move(set));
        });
    }

    for (const TExportRow& row : exportRows) {
        const std::string_view name = row.Name;
        // The property functions were dealt with above, in pairs led by the getter. The qvSetEvent
        // functions and qvSetControlForPlugins get no macro name at all.
        if (startsWith(name, "qvGetProp") || startsWith(name, "qvSetProp") || startsWith(name, "qvSetEvent") ||
            name == "qvSetControlForPlugins" || ownExports.count(name))
            continue;
        // Only the two letters qv go, so qvcNewDrawing becomes cNewDrawing.
        const std::string macroName(name.substr(2));
        if (row.Field) {
            // Four fields mean a rectangle and anything else a point, whose table has two entries;
            // a record with another number of fields needs a table of its own here.
            const auto* fields = row.Fields == 4 ? rectFields : pointFields;
            // One macro function per field, the name ending in _X and _Y or in _Left, _Right, _Top
            // and _Bottom. All of them list the same host function as their export.
            for (int k = 0; k < row.Fields; ++k)
                routineEntry(macroName + fields[k].Suffix, name, row.Field(fields[k].Field));
            continue;
        }
        std::string letters;
        if (const auto it = paramLetters().find(name); it != paramLetters().end())
            letters = it->second;
        // The letter for a result with no entry in resultLetters, the same one a plain property
        // gets.
        char result = 'I';
        if (const auto it = resultLetters().find(name); it != resultLetters().end())
            result = it->second;
        // Catches what Routine itself throws while making the binding, before entry is reached,
        // and gives it the same wording with the entry's name.
        try {
            routineEntry(macroName, name, row.Routine(letters, result));
        } catch (const std::logic_error& e) {
            throw std::runtime_error("The macro binding " + macroName + " could not be registered: " + e.what());
        }
    }

    // The streams and the bounds, from index 3 on, come last of all.
    registerOwn(3, own.size());
}

} // namespace orvane
