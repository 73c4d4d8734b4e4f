// The property functions through the exported interface: every write reads
// back through its getter; a write through the component's setter tells the
// property's notifier and marks the drawing changed as that setter does,
// a plain field write tells no notifier and leaves Updated alone; the
// getter-only properties; the zero results unbound; Booleans and
// enumerations by their low byte; null texts; the invalid layer number.

#include "QvTestSupport.h"
#include "platform/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::test {
namespace {

// Only Bool is ever tested for: such a row writes the opposite of its reading. Int, Dbl and Text
// rows write the value given in the table.
enum class TKind { Bool, Int, Dbl, Text };
using TValue = std::variant<int32_t, double, std::string>;

// The getter's return type picks the overload, so Booleans and enumerations both travel as
// int32_t. The text overload copies the characters at once, so a kept reading cannot change with a
// later call. It needs a pointer that is not null, as std::string cannot be built from null.
TValue read(int32_t (*get)()) { return get(); }
TValue read(double (*get)()) { return get(); }
TValue read(const char* (*get)()) { return std::string(get()); }
// The setter's parameter type picks the overload, and std::get throws std::bad_variant_access if
// the value holds another type. A row for a double property therefore needs a literal such as 5.5,
// not 5. The text overload passes a pointer into v, which is good only as long as v lives.
void write(void (*set)(int32_t), const TValue& v) { set(std::get<int32_t>(v)); }
void write(void (*set)(double), const TValue& v) { set(std::get<double>(v)); }
void write(void (*set)(const char*), const TValue& v) { set(std::get<std::string>(v).c_str()); }

// One line of the write table. It is filled as an aggregate, so the order of the members matters:
// ROW supplies the first four and the braces in the table supply the last four.
struct TPropRow {
    const char* Name;
    TKind Kind;
    std::function<TValue()> Get;
    std::function<void(const TValue&)> Set;
    // The value written (a Boolean is written as the opposite of what it
    // reads, so that every write is a change).
    TValue Value;
    // Through the component's setter or operation; else a field write.
    bool Setter;
    // The notifier that tells the change (evNone: none of its own).
    int32_t Notifier;
    // The drawing's Updated flag is set.
    bool MarksUpdated;
};

// Gives the first four members of a TPropRow. ROW(Grids, Bool) becomes "Grids", TKind::Bool, a
// lambda reading qvGetPropGrids and a lambda writing qvSetPropGrids, so a name without both
// exported functions does not compile. Qv() is called when a lambda runs, not when the table is
// built.
#define ROW(Name, Kind) \
    #Name, TKind::Kind, [] { return read(Qv().qvGetProp##Name); }, \
        [](const TValue& v) { write(Qv().qvSetProp##Name, v); }
// Names for the true and false of the table's Setter column, so that a row shows which way its
// write goes.
constexpr bool Field = false;
constexpr bool Setter = true;

// Every property with a setter, in the order of the list.
std::vector<TPropRow> readWriteRows()
{
    // The 0 in a Bool row is a filler that neither test writes. Other values must differ from what
    // a fresh component reads, or the first test stops at that row. ActiveLayer can be 1 only
    // because TBoundComponent adds a second layer. Updated is a plain field and still has true in
    // the last column, because the write itself turns the flag from false to true.
    return {
        {ROW(Locked, Bool), 0, Field, evNone, false},
        {ROW(Updated, Bool), 0, Field, evNone, true},
        {ROW(AutoRefresh, Bool), 0, Setter, evNone, false},
        {ROW(RulerVisible, Bool), 0, Setter, evRulerVisible, false},
        {ROW(VerticalZero, Int), 0, Setter, evNone, false},
        {ROW(HorizontalZero, Int), 1, Setter, evNone, false},
        {ROW(DotsPerMilOrig, Dbl), 5.5, Setter, evNone, false},
        {ROW(ActiveLayer, Int), 1, Setter, evNone, true},
        {ROW(ZoomScale, Int), 250, Setter, evNone, false},
        {ROW(GuidesVisible, Bool), 0, Setter, evGuidesVisible, true},
        {ROW(BackGround, Int), 0x123456, Setter, evBackGround, true},
        {ROW(PageColor, Int), 0x123456, Setter, evPageColor, true},
        {ROW(Grids, Bool), 0, Setter, evGrids, true},
        {ROW(GridType, Int), 2, Setter, evGridType, true},
        {ROW(CenterGuide, Bool), 0, Setter, evCenterGuide, true},
        {ROW(PageGuide, Bool), 0, Setter, evNone, false},
        {ROW(DrawShadow, Bool), 0, Setter, evNone, false},
        {ROW(DrawPageBorder, Bool), 0, Setter, evNone, false},
        {ROW(GridColor, Int), 0x123456, Setter, evGridColor, true},
        {ROW(GuideColor, Int), 0x123456, Setter, evGuideColor, true},
        {ROW(RulerColor, Int), 0x123456, Setter, evNone, false},
        {ROW(GridStep, Dbl), 2.5, Setter, evNone, true},
        {ROW(WorkHeight, Dbl), 150.5, Setter, evNone, true},
        {ROW(WorkWidth, Dbl), 170.25, Setter, evNone, true},
        {ROW(PageLayout, Int), 4, Setter, evPageLayout, true},
        {ROW(PageOrient, Int), 0, Setter, evPageOrient, true},
        {ROW(GuideTrace, Int), 3, Setter, evGuideTrace, true},
        {ROW(SnapToGuides, Bool), 0, Setter, evSnapToGuides, true},
        {ROW(SnapToNearPoint, Bool), 0, Setter, evSnapToNearPoint, true},
        {ROW(SnapToGrids, Bool), 0, Setter, evSnapToGrids, true},
        {ROW(ScrollBars, Bool), 0, Setter, evNone, false},
        {ROW(RulerSystem, Int), 1, Setter, evRulerSystem, true},
        {ROW(DrawInCursor, Bool), 0, Setter, evNone, false},
        {ROW(RealScale, Bool), 0, Field, evNone, false},
        {ROW(MetricMode, Int), 0, Field, evNone, false},
        {ROW(AngularMode, Int), 0, Field, evNone, false},
        {ROW(WmfPrinting, Bool), 0, Field, evNone, false},
        {ROW(DefaultPenColor, Int), 0x123456, Setter, evPenColor, true},
        {ROW(DefaultBrushColor, Int), 0x123456, Setter, evBrushColor, true},
        {ROW(DefaultPenWidth, Int), 3, Setter, evPenWidth, true},
        {ROW(DefaultPenStyle, Int), 2, Setter, evPenStyle, true},
        {ROW(DefaultBrushStyle, Int), 3, Setter, evBrushStyle, true},
        {ROW(DefaultRowStyle, Int), 2, Setter, evRowStyle, true},
        {ROW(DefaultTextHeight, Dbl), 7.5, Setter, evNone, true},
        {ROW(DefaultTextRatio, Dbl), 0.75, Setter, evNone, true},
        {ROW(DefaultPLineClosed, Bool), 0, Setter, evNone, false},
        {ROW(DefaultArcStyle, Int), 2, Setter, evNone, false},
        {ROW(MapScale, Int), 200, Setter, evNone, true},
        {ROW(RescaleToMap, Int), 2, Field, evNone, false},
        {ROW(AutoSelect, Bool), 0, Setter, evNone, false},
        {ROW(KeyCommands, Bool), 0, Field, evNone, false},
        {ROW(RecordUndo, Bool), 0, Field, evNone, false},
        {ROW(UndoCount, Int), 5, Field, evNone, false},
        {ROW(DefaultPictureFolder, Text), std::string("set text"), Field, evNone, false},
        {ROW(SaveWithPreview, Bool), 0, Field, evNone, false},
        {ROW(RulerMode, Int), 1, Setter, evRulerMode, false},
        {ROW(ZoomRect, Bool), 0, Setter, evNone, false},
        {ROW(RangeCheck, Bool), 0, Setter, evNone, false},
        {ROW(AutoTilePrint, Bool), 0, Field, evNone, false},
        {ROW(FigureGuides, Bool), 0, Setter, evNone, false},
        {ROW(NativeFill, Bool), 0, Field, evNone, false},
        {ROW(TextureFolder, Text), std::string("set text"), Field, evNone, false},
        {ROW(ActiveFile, Text), std::string("set text"), Field, evNone, false},
        {ROW(CurrentColor, Int), 0x123456, Field, evNone, false},
        {ROW(CurrentStyle, Int), 7, Field, evNone, false},
        {ROW(CurrentString, Text), std::string("set text"), Field, evNone, false},
        {ROW(CurrentFlag, Bool), 0, Field, evNone, false},
        {ROW(CurrentFileName, Text), std::string("set text"), Field, evNone, false},
        {ROW(CurrentValue, Dbl), -3.25, Field, evNone, false},
        {ROW(FileExtension, Text), std::string("set text"), Field, evNone, false},
        {ROW(MultiSelect, Bool), 0, Field, evNone, false},
        {ROW(OpenDialogTitle, Text), std::string("set text"), Field, evNone, false},
        {ROW(OpenDialogFilter, Text), std::string("set text"), Field, evNone, false},
        {ROW(SaveDialogTitle, Text), std::string("set text"), Field, evNone, false},
        {ROW(SaveDialogFilter, Text), std::string("set text"), Field, evNone, false},
        {ROW(AcceptFiles, Int), 2, Setter, evNone, false},
        {ROW(MouseCommands, Bool), 0, Field, evNone, false},
        {ROW(PopStyle, Int), 2, Field, evNone, false},
        {ROW(CustomPopItems, Text), std::string("set text"), Field, evNone, false},
        {ROW(MirrorStraight, Bool), 0, Field, evNone, false},
        {ROW(DrawingPop, Bool), 0, Field, evNone, false},
    };
}
#undef ROW

// A getter with its name for the failure trace. It is separate from TPropRow because some
// properties can be read but have no setter for ROW to name.
struct TGetterRow {
    const char* Name;
    std::function<TValue()> Get;
};

// Every getter, in the order of the list.
std::vector<TGetterRow> getterRows()
{
    // Holds the properties of readWriteRows and seven more: DotsPerMil, ToolIdx, ToolInfo,
    // ToolData, LayerCount, FigureCount and SelectedCount. A property with a setter has to be
    // entered in both tables, or the size check in the first test fails.
    return {
        {"DotsPerMil", [] { return read(Qv().qvGetPropDotsPerMil); }},
        {"Locked", [] { return read(Qv().qvGetPropLocked); }},
        {"Updated", [] { return read(Qv().qvGetPropUpdated); }},
        {"AutoRefresh", [] { return read(Qv().qvGetPropAutoRefresh); }},
        {"RulerVisible", [] { return read(Qv().qvGetPropRulerVisible); }},
        {"VerticalZero", [] { return read(Qv().qvGetPropVerticalZero); }},
        {"HorizontalZero", [] { return read(Qv().qvGetPropHorizontalZero); }},
        {"ToolIdx", [] { return read(Qv().qvGetPropToolIdx); }},
        {"ToolInfo", [] { return read(Qv().qvGetPropToolInfo); }},
        {"ToolData", [] { return read(Qv().qvGetPropToolData); }},
        {"DotsPerMilOrig", [] { return read(Qv().qvGetPropDotsPerMilOrig); }},
        {"ActiveLayer", [] { return read(Qv().qvGetPropActiveLayer); }},
        {"ZoomScale", [] { return read(Qv().qvGetPropZoomScale); }},
        {"GuidesVisible", [] { return read(Qv().qvGetPropGuidesVisible); }},
        {"BackGround", [] { return read(Qv().qvGetPropBackGround); }},
        {"PageColor", [] { return read(Qv().qvGetPropPageColor); }},
        {"Grids", [] { return read(Qv().qvGetPropGrids); }},
        {"GridType", [] { return read(Qv().qvGetPropGridType); }},
        {"CenterGuide", [] { return read(Qv().qvGetPropCenterGuide); }},
        {"PageGuide", [] { return read(Qv().qvGetPropPageGuide); }},
        {"DrawShadow", [] { return read(Qv().qvGetPropDrawShadow); }},
        {"DrawPageBorder", [] { return read(Qv().qvGetPropDrawPageBorder); }},
        {"GridColor", [] { return read(Qv().qvGetPropGridColor); }},
        {"GuideColor", [] { return read(Qv().qvGetPropGuideColor); }},
        {"RulerColor", [] { return read(Qv().qvGetPropRulerColor); }},
        {"GridStep", [] { return read(Qv().qvGetPropGridStep); }},
        {"WorkHeight", [] { return read(Qv().qvGetPropWorkHeight); }},
        {"WorkWidth", [] { return read(Qv().qvGetPropWorkWidth); }},
        {"PageLayout", [] { return read(Qv().qvGetPropPageLayout); }},
        {"PageOrient", [] { return read(Qv().qvGetPropPageOrient); }},
        {"GuideTrace", [] { return read(Qv().qvGetPropGuideTrace); }},
        {"SnapToGuides", [] { return read(Qv().qvGetPropSnapToGuides); }},
        {"SnapToNearPoint", [] { return read(Qv().qvGetPropSnapToNearPoint); }},
        {"SnapToGrids", [] { return read(Qv().qvGetPropSnapToGrids); }},
        {"ScrollBars", [] { return read(Qv().qvGetPropScrollBars); }},
        {"RulerSystem", [] { return read(Qv().qvGetPropRulerSystem); }},
        {"DrawInCursor", [] { return read(Qv().qvGetPropDrawInCursor); }},
        {"RealScale", [] { return read(Qv().qvGetPropRealScale); }},
        {"MetricMode", [] { return read(Qv().qvGetPropMetricMode); }},
        {"AngularMode", [] { return read(Qv().qvGetPropAngularMode); }},
        {"WmfPrinting", [] { return read(Qv().qvGetPropWmfPrinting); }},
        {"DefaultPenColor", [] { return read(Qv().qvGetPropDefaultPenColor); }},
        {"DefaultBrushColor", [] { return read(Qv().qvGetPropDefaultBrushColor); }},
        {"DefaultPenWidth", [] { return read(Qv().qvGetPropDefaultPenWidth); }},
        {"DefaultPenStyle", [] { return read(Qv().qvGetPropDefaultPenStyle); }},
        {"DefaultBrushStyle", [] { return read(Qv().qvGetPropDefaultBrushStyle); }},
        {"DefaultRowStyle", [] { return read(Qv().qvGetPropDefaultRowStyle); }},
        {"DefaultTextHeight", [] { return read(Qv().qvGetPropDefaultTextHeight); }},
        {"DefaultTextRatio", [] { return read(Qv().qvGetPropDefaultTextRatio); }},
        {"DefaultPLineClosed", [] { return read(Qv().qvGetPropDefaultPLineClosed); }},
        {"DefaultArcStyle", [] { return read(Qv().qvGetPropDefaultArcStyle); }},
        {"LayerCount", [] { return read(Qv().qvGetPropLayerCount); }},
        {"FigureCount", [] { return read(Qv().qvGetPropFigureCount); }},
        {"SelectedCount", [] { return read(Qv().qvGetPropSelectedCount); }},
        {"MapScale", [] { return read(Qv().qvGetPropMapScale); }},
        {"RescaleToMap", [] { return read(Qv().qvGetPropRescaleToMap); }},
        {"AutoSelect", [] { return read(Qv().qvGetPropAutoSelect); }},
        {"KeyCommands", [] { return read(Qv().qvGetPropKeyCommands); }},
        {"RecordUndo", [] { return read(Qv().qvGetPropRecordUndo); }},
        {"UndoCount", [] { return read(Qv().qvGetPropUndoCount); }},
        {"DefaultPictureFolder", [] { return read(Qv().qvGetPropDefaultPictureFolder); }},
        {"SaveWithPreview", [] { return read(Qv().qvGetPropSaveWithPreview); }},
        {"RulerMode", [] { return read(Qv().qvGetPropRulerMode); }},
        {"ZoomRect", [] { return read(Qv().qvGetPropZoomRect); }},
        {"RangeCheck", [] { return read(Qv().qvGetPropRangeCheck); }},
        {"AutoTilePrint", [] { return read(Qv().qvGetPropAutoTilePrint); }},
        {"FigureGuides", [] { return read(Qv().qvGetPropFigureGuides); }},
        {"NativeFill", [] { return read(Qv().qvGetPropNativeFill); }},
        {"TextureFolder", [] { return read(Qv().qvGetPropTextureFolder); }},
        {"ActiveFile", [] { return read(Qv().qvGetPropActiveFile); }},
        {"CurrentColor", [] { return read(Qv().qvGetPropCurrentColor); }},
        {"CurrentStyle", [] { return read(Qv().qvGetPropCurrentStyle); }},
        {"CurrentString", [] { return read(Qv().qvGetPropCurrentString); }},
        {"CurrentFlag", [] { return read(Qv().qvGetPropCurrentFlag); }},
        {"CurrentFileName", [] { return read(Qv().qvGetPropCurrentFileName); }},
        {"CurrentValue", [] { return read(Qv().qvGetPropCurrentValue); }},
        {"FileExtension", [] { return read(Qv().qvGetPropFileExtension); }},
        {"MultiSelect", [] { return read(Qv().qvGetPropMultiSelect); }},
        {"OpenDialogTitle", [] { return read(Qv().qvGetPropOpenDialogTitle); }},
        {"OpenDialogFilter", [] { return read(Qv().qvGetPropOpenDialogFilter); }},
        {"SaveDialogTitle", [] { return read(Qv().qvGetPropSaveDialogTitle); }},
        {"SaveDialogFilter", [] { return read(Qv().qvGetPropSaveDialogFilter); }},
        {"AcceptFiles", [] { return read(Qv().qvGetPropAcceptFiles); }},
        {"MouseCommands", [] { return read(Qv().qvGetPropMouseCommands); }},
        {"PopStyle", [] { return read(Qv().qvGetPropPopStyle); }},
        {"CustomPopItems", [] { return read(Qv().qvGetPropCustomPopItems); }},
        {"MirrorStraight", [] { return read(Qv().qvGetPropMirrorStraight); }},
        {"DrawingPop", [] { return read(Qv().qvGetPropDrawingPop); }},
    };
}

// Puts a line into the component directly, past the exported functions. Both x arguments move
// together, so lines made with different x have the same extent and differ in place only.
TFigure* addLine(TQuarvel& q, double x)
{
    return q.Line(0, x, 0, x + 10, 10, 1, 0, 0, 0, false);
}

// A component bound for one row, with scripted dialogs and a record of the
// notifiers that told a change.
class TBoundComponent {
public:
    // The order matters. The layer is added and the handler assigned first, and only then are Told
    // and Updated reset, so that a test sees nothing but the effects of its own writes.
    TBoundComponent()
    {
        // Makes layer number 1 valid and 2 the first invalid one. The new layer does not become
        // the active one, which stays 0.
        q.NewLayer("second");
        // From here the exported functions act on q, which they find by its handle. Handle 0 binds
        // none.
        Qv().qvSetControlForPlugins(int32_t(q.UserHandle()));
        // The handler keeps this, so the object has to stay where it was built. Only the
        // notifier's id is recorded; the values passed along are dropped.
        q.SetOnGUIEvent([this](QObject*, int32_t id, int32_t, const std::string&, double, bool) { Told.push_back(id); });
        // Assigning the handler told every notifier once.
        Told.clear();
        // Gives the MarksUpdated column a known start: a true found later was set by the write
        // under test.
        q.Updated = false;
    }
    // The body runs before the members are destroyed, so the exported functions are unbound while
    // q still exists and are not left bound to a component that is gone.
    ~TBoundComponent() { Qv().qvSetControlForPlugins(0); }
    // True if the notifier was told at least once. Repeats and the order of the calls do not
    // count.
    bool WasTold(int32_t id) const { return std::find(Told.begin(), Told.end(), id) != Told.end(); }

    // The order of these members matters. InForce takes ownership of the object that Dialogs
    // points to, so Dialogs has to be initialised first and must not be deleted here. q comes
    // after both, so it is built with the scripted dialogs in place and destroyed before them.
    TScriptedDialogs* Dialogs = new TScriptedDialogs;
    TDialogsOverride InForce{std::unique_ptr<TDialogs>(Dialogs)};
    TQuarvel q;
    // The ids in the order they were told, with repeats kept.
    std::vector<int32_t> Told;
};

// Each row gets a new component, so a value written for one property cannot change what the next
// row reads or tells.
TEST(QvProps, EveryWriteReadsBackAndTellsAsItsKindSays)
{
    const std::vector<TPropRow> rows = readWriteRows();
    // Compares the sizes only, not the names. It is an ASSERT, so tables out of step end the test
    // before any row is tried.
    ASSERT_EQ(rows.size(), getterRows().size() - 7) << "the getter-only properties are seven";
    for (const TPropRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TBoundComponent c;
        // A Boolean that reads 1 is written as 0, and one that reads 0 as 1, so the row does not
        // depend on the property's default.
        const TValue value =
            row.Kind == TKind::Bool ? TValue(int32_t(std::get<int32_t>(row.Get()) == 0)) : row.Value;
        // If the property already read this value, a setter that did nothing would pass the
        // comparison after the write.
        ASSERT_NE(row.Get(), value) << "the write must be a change";
        row.Set(value);
        EXPECT_EQ(row.Get(), value);
        // A setter row with evNone gets no check of Told, so its setter may tell notifiers that
        // belong to other properties.
        if (!row.Setter) {
            EXPECT_TRUE(c.Told.empty()) << "a field write tells no notifier";
        }
        // Asks only that the row's own notifier is among those told; a setter may tell more than
        // one.
        if (row.Notifier != evNone) {
            EXPECT_TRUE(c.WasTold(row.Notifier));
        }
        // Checked both ways: a write that should leave the flag alone fails here if it sets it.
        EXPECT_EQ(c.q.Updated, row.MarksUpdated);
        // No table value may bring up a dialog, so each has to be one its setter accepts without a
        // message.
        EXPECT_TRUE(c.Dialogs->Calls().empty());
    }
}

// Uses a bare TQuarvel because the test does its own binding: bound to take the first readings,
// unbound for the calls under test, then bound again to the same component to compare.
TEST(QvProps, UnboundEveryGetterGivesZeroAndEverySetterChangesNothing)
{
    TQuarvel q;
    Qv().qvSetControlForPlugins(int32_t(q.UserHandle()));
    // Taken from every getter, not just those with setters, so a side effect on a count or on the
    // tool would show as well.
    std::vector<TValue> before;
    for (const TGetterRow& row : getterRows())
        before.push_back(row.Get());
    Qv().qvSetControlForPlugins(0);
    for (const TGetterRow& row : getterRows()) {
        SCOPED_TRACE(row.Name);
        // The type held in the variant says which zero to expect: an empty text, 0.0 or 0.
        const TValue v = row.Get();
        if (std::holds_alternative<std::string>(v))
            EXPECT_EQ(std::get<std::string>(v), "");
        else if (std::holds_alternative<double>(v))
            EXPECT_EQ(std::get<double>(v), 0.0);
        else
            EXPECT_EQ(std::get<int32_t>(v), 0);
    }
    // The text getters give an empty text, never null.
    EXPECT_NE(Qv().qvGetPropCurrentString(), nullptr);
    EXPECT_NE(Qv().qvGetPropTextureFolder(), nullptr);
    // Writes with nothing bound. Booleans are written as 1 because every unbound getter reads 0,
    // and the table's filler would repeat that.
    for (const TPropRow& row : readWriteRows()) {
        const TValue value = row.Kind == TKind::Bool ? TValue(int32_t(1)) : row.Value;
        row.Set(value);
    }
    // The same component is bound again, so the second readings can be compared with the first one
    // by one, in table order.
    Qv().qvSetControlForPlugins(int32_t(q.UserHandle()));
    std::vector<TValue> after;
    for (const TGetterRow& row : getterRows())
        after.push_back(row.Get());
    EXPECT_EQ(before, after);
    // There is no TBoundComponent here to unbind, so it is done by hand before q goes out of
    // scope.
    Qv().qvSetControlForPlugins(0);
}

TEST(QvProps, BooleansAndEnumerationsCountByTheLowByte)
{
    TBoundComponent c;
    // 257 is 0x101, low byte 1, so it counts as true. 256 is 0x100, low byte 0, so it counts as
    // false although the whole number is not zero.
    Qv().qvSetPropLocked(257);
    EXPECT_TRUE(c.q.Locked);
    EXPECT_EQ(Qv().qvGetPropLocked(), 1);
    Qv().qvSetPropLocked(256);
    EXPECT_FALSE(c.q.Locked);
    Qv().qvSetPropGrids(256);
    EXPECT_FALSE(c.q.Grids());
    // The low byte of 0x7702 is 2, which selects grtCross; the 0x77 above it is dropped.
    Qv().qvSetPropGridType(0x7702);
    EXPECT_EQ(c.q.GridType(), grtCross);
    // 300 is 256 + 44, so 44 is stored and read back.
    Qv().qvSetPropCurrentStyle(300);
    EXPECT_EQ(Qv().qvGetPropCurrentStyle(), 44);
    // -256 is 0xFFFFFF00, low byte 0, so false. -1 has the low byte 0xFF, so true, and it reads
    // back as 1 rather than 255.
    Qv().qvSetPropCurrentFlag(-256);
    EXPECT_EQ(Qv().qvGetPropCurrentFlag(), 0);
    Qv().qvSetPropCurrentFlag(-1);
    EXPECT_EQ(Qv().qvGetPropCurrentFlag(), 1);
}

TEST(QvProps, ExtremeNumbersAreStoredWithoutOverflow)
{
    TBoundComponent c;
    // The pen-width notifier counts from width 1: the lowest integer has
    // nothing below it.
    Qv().qvSetPropDefaultPenWidth(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Qv().qvGetPropDefaultPenWidth(), std::numeric_limits<int32_t>::min());
    // NaN is not equal even to itself, so the reading is checked with isnan; EXPECT_EQ would fail
    // on a correct result.
    Qv().qvSetPropCurrentValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(Qv().qvGetPropCurrentValue()));
}

TEST(QvProps, TextsCopiedInNullAsEmptyAndMirroredOut)
{
    TBoundComponent c;
    std::string text = "first";
    Qv().qvSetPropCurrentString(text.c_str());
    // If the setter kept the pointer instead of copying the characters, this change would show in
    // CurrentString.
    text = "changed by the caller";
    EXPECT_EQ(c.q.CurrentString, "first");
    const char* mirrored = Qv().qvGetPropCurrentString();
    // EXPECT_EQ on two char pointers compares addresses: the getter hands out the component's own
    // characters, not a copy. A caller who needs the text after the next write has to copy it.
    EXPECT_EQ(mirrored, c.q.CurrentString.c_str());
    Qv().qvSetPropCurrentString(nullptr);
    EXPECT_STREQ(Qv().qvGetPropCurrentString(), "");
    Qv().qvSetPropTextureFolder(nullptr);
    EXPECT_STREQ(Qv().qvGetPropTextureFolder(), "");
    // UTF-8 passes unchanged.
    Qv().qvSetPropCustomPopItems("Größe,Ünder");
    EXPECT_STREQ(Qv().qvGetPropCustomPopItems(), "Größe,Ünder");
    // A built text keeps its characters until its function's next call.
    Qv().qvSetPropDefaultPictureFolder("/pictures");
    const char* folder = Qv().qvGetPropDefaultPictureFolder();
    // Another text getter is called while folder is still held. If the two shared one buffer,
    // folder would now show the texture folder.
    Qv().qvGetPropTextureFolder();
    EXPECT_STREQ(folder, "/pictures");
}

TEST(QvProps, ActiveFileWriteRenamesOnlyWithoutTheEvent)
{
    TBoundComponent c;
    int changes = 0;
    c.q.SetOnFileNameChange([&](QObject*) { ++changes; });
    // Drops any call made while the handler was being assigned, so that only the write below is
    // counted.
    changes = 0;
    Qv().qvSetPropActiveFile("/tmp/other.qvd");
    EXPECT_EQ(c.q.ActiveFile(), "/tmp/other.qvd");
    EXPECT_EQ(changes, 0);
}

TEST(QvProps, InvalidActiveLayerShowsTheMessageOnceAndKeepsTheLayer)
{
    // One value below the range, the first one past the two layers 0 and 1, and one far past. Each
    // gets a new component, so the count of dialog calls starts from zero.
    for (int32_t invalid : {-1, 2, 1000}) {
        SCOPED_TRACE(invalid);
        TBoundComponent c;
        // The answer has to be scripted before the write, because the message box opens inside the
        // setter.
        c.Dialogs->AnswerMessage(IDOK);
        Qv().qvSetPropActiveLayer(invalid);
        EXPECT_EQ(Qv().qvGetPropActiveLayer(), 0);
        // An ASSERT, because the next line reads the first call and there has to be one.
        ASSERT_EQ(c.Dialogs->Calls().size(), 1u);
        EXPECT_EQ(c.Dialogs->Calls()[0].Text, "Invalid Layer Number");
        EXPECT_EQ(c.Dialogs->Unexpected(), 0);
        // A valid layer number marks the drawing changed, as the ActiveLayer row says; a refused
        // one must not.
        EXPECT_FALSE(c.q.Updated);
    }
}

TEST(QvProps, GetterOnlyPropertiesFollowTheComponent)
{
    TBoundComponent c;
    Qv().qvSetPropZoomScale(200);
    EXPECT_DOUBLE_EQ(Qv().qvGetPropDotsPerMil(), 8.0);
    // The layer a new component starts with and the one TBoundComponent adds.
    EXPECT_EQ(Qv().qvGetPropLayerCount(), 2);
    EXPECT_EQ(Qv().qvGetPropFigureCount(), 0);
    addLine(c.q, 0);
    addLine(c.q, 5);
    EXPECT_EQ(Qv().qvGetPropFigureCount(), 2);
    // Adding lines selects none of them, so the count of 1 further down comes from SelectFigure
    // alone.
    EXPECT_EQ(Qv().qvGetPropSelectedCount(), 0);
    c.q.SelectFigure(c.q.FigureAt(0));
    EXPECT_EQ(Qv().qvGetPropSelectedCount(), 1);
    // One call feeds three getters: its arguments come back as ToolIdx, ToolInfo and ToolData.
    Qv().qvSetTool(toolFigure, "TLine", 0);
    EXPECT_EQ(Qv().qvGetPropToolIdx(), toolFigure);
    EXPECT_STREQ(Qv().qvGetPropToolInfo(), "TLine");
    EXPECT_EQ(Qv().qvGetPropToolData(), 0);
}

TEST(QvProps, LockedDrawingShowsNothingUntilUnlockedAndRefreshed)
{
    TBoundComponent c;
    c.q.resize(400, 300);
    c.q.show();
    c.q.ManualRefresh();
    // The screen bitmap is used through this pointer in the rest of the test, so the test ends
    // here if showing and refreshing did not create one.
    ASSERT_NE(c.q.Screen(), nullptr);
    // copy() takes the pixels themselves, so later drawing on the screen bitmap cannot change the
    // picture compared against.
    const QImage before = c.q.Screen()->Image().copy();
    Qv().qvSetPropLocked(1);
    Qv().qvSetPropMetricMode(0);
    Qv().qvExecuteVerbalCommand("LINE 10 10 50 40");
    // The command does run while the drawing is locked and the figure is in the model; only the
    // picture is held back.
    EXPECT_EQ(c.q.FigureCount(), 1);
    EXPECT_EQ(c.q.Screen()->Image(), before) << "nothing shows while locked";
    Qv().qvSetPropLocked(0);
    // Unlocking is a plain field write, so the refresh is asked for explicitly before the new line
    // is looked for in the picture.
    c.q.ManualRefresh();
    EXPECT_NE(c.q.Screen()->Image(), before);
}

TEST(QvProps, UndoSettingsAreWrittenWithoutTrimming)
{
    TBoundComponent c;
    for (int i = 0; i < 6; ++i)
        addLine(c.q, i);
    const int steps = c.q.Model().UndoStepCount();
    // There must be clearly more steps than the limit of 1 written next, or keeping them all would
    // prove nothing.
    ASSERT_GE(steps, 3);
    Qv().qvSetPropUndoCount(1);
    // The write stores the new limit only; the steps already recorded stay.
    EXPECT_EQ(c.q.Model().UndoStepCount(), steps);
    EXPECT_EQ(Qv().qvGetPropUndoCount(), 1);
    Qv().qvSetPropRecordUndo(0);
    EXPECT_EQ(Qv().qvGetPropRecordUndo(), 0);
    // Reads False while a custom undo handler is assigned, whatever was written.
    Qv().qvSetPropRecordUndo(1);
    // The handler does nothing: that one is assigned is enough to turn the reading to 0, even
    // straight after a 1 was written.
    c.q.OnCustomUndo = [](QObject*, bool) {};
    EXPECT_EQ(Qv().qvGetPropRecordUndo(), 0);
}

} // namespace
} // namespace orvane::test
