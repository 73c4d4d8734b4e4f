// The layer, undo and selection functions on a bound drawing: layers by
// number and name, selecting by handle, point and area, the selection's
// extent, the style of the selection, and the operations that copy the
// selection many times, which refuse with a message counts that would
// never end or make more figures than a drawing needs.

#include "QvDocFixture.h"

#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "hostapi/FigureAdapter.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using QvLayers = QvDoc;

TEST_F(QvLayers, LayersByNumberAndName)
{
    EXPECT_EQ(qvNewLayer("Walls"), 1);
    EXPECT_EQ(qvNewLayer(nullptr), 2); // a null name is the empty name
    EXPECT_STREQ(qvGetLayerName(1), "Walls");
    EXPECT_STREQ(qvGetLayerName(2), "");
    EXPECT_STREQ(qvGetLayerName(3), "");
    EXPECT_STREQ(qvGetLayerName(-1), "");
    EXPECT_EQ(qvGetLayerNbr("Walls"), 1);
    EXPECT_EQ(qvGetLayerNbr("Roof"), -1);
    EXPECT_EQ(qvGetLayerHandle(1), int32_t(D().LayerAt(1)->Handle()));
    EXPECT_EQ(LayerOf(D(), qvGetLayerHandle(1)), D().LayerAt(1));
    EXPECT_EQ(qvGetLayerHandle(7), 0);

    qvHideLayer(1);
    qvGrayLayer(2);
    EXPECT_FALSE(qvGetLayerVisible(1));
    EXPECT_TRUE(qvGetLayerGrayed(2));
    qvShowAllLayers();
    EXPECT_TRUE(qvGetLayerVisible(1));
    qvHideLayer(99); // outside the layers: nothing
    qvExHideLayer(1);
    EXPECT_FALSE(qvGetLayerVisible(0));
    EXPECT_TRUE(qvGetLayerVisible(1));
    qvShowAllLayers();

    // Layer 0 and a number past the last are not deleted; a name nobody has neither.
    EXPECT_FALSE(qvDeleteLayerWithNbr(0));
    EXPECT_FALSE(qvDeleteLayerWithNbr(3));
    EXPECT_FALSE(qvDeleteLayer("Roof"));
    EXPECT_EQ(D().LayerCount(), 3);
    const int32_t onWalls = Line(0, 0, 10, 10, 1);
    EXPECT_TRUE(qvDeleteLayer("Walls"));
    EXPECT_EQ(D().LayerCount(), 2);
    EXPECT_EQ(Fig(onWalls), nullptr) << "the layer's figures went with it";
    qvDeleteAllUserLayers();
    EXPECT_EQ(D().LayerCount(), 1);
}

TEST_F(QvLayers, MergingPutsEveryFigureOnTheBaseLayer)
{
    qvNewLayer("A");
    const int32_t line = Line(0, 0, 10, 10, 1);
    qvMergeAllLayers();
    EXPECT_EQ(LayerOfFigure(line), 0);
}

TEST_F(QvLayers, UndoAndRedoOfACreatedLine)
{
    Line(0, 0, 10, 10);
    ASSERT_EQ(D().FigureCount(), 1);
    qvUnDo();
    EXPECT_EQ(D().FigureCount(), 0);
    qvReDo();
    EXPECT_EQ(D().FigureCount(), 1);
    qvClearUndoList();
    EXPECT_EQ(D().Model().UndoStepCount(), 0);
    qvUnDo();
    EXPECT_EQ(D().FigureCount(), 1);
}

TEST_F(QvLayers, CalibrationReportsTheCurrentLayerTheDistanceAndTheUnit)
{
    int layer = -1;
    double distance = 0;
    int unit = -1;
    D().OnCalibrateLayer = [&](QObject*, int l, double d, uint8_t u) {
        layer = l, distance = d, unit = u;
    };
    const qvDoublePoint a{0, 0, 0}, b{30, 40, 0};
    qvCalibrateLayerScale(&a, &b, 0x102);
    EXPECT_EQ(layer, 0);
    EXPECT_DOUBLE_EQ(distance, 50);
    EXPECT_EQ(unit, 2);
    layer = -1;
    qvCalibrateLayerScale(nullptr, &b, 1);
    EXPECT_EQ(layer, -1) << "a missing point refuses the call";
}

TEST_F(QvLayers, SelectingByHandlePointAndArea)
{
    const int32_t a = Line(0, 0, 10, 0);
    const int32_t b = Line(50, 50, 60, 60);
    qvSelectFigure(a);
    EXPECT_TRUE(Fig(a)->Selected);
    EXPECT_EQ(qvGetSelectedHandle(0), a);
    EXPECT_EQ(qvGetSelectedHandle(1), 0);
    qvDeSelectFigure(a);
    EXPECT_FALSE(Fig(a)->Selected);

    // Forged and stale handles do nothing.
    qvSelectFigure(0x7FFFFFF1);
    qvSelectFigure(int32_t(D().LayerAt(0)->Handle()));
    EXPECT_EQ(qvGetSelectedHandle(0), 0);

    EXPECT_TRUE(qvSelectByFigure(0, b, 0));
    EXPECT_TRUE(Fig(b)->Selected);
    EXPECT_FALSE(qvSelectByFigure(0, 12345678, 0));

    // A point on a layer that does not exist selects nothing and keeps the selection.
    for (int32_t layer : {-1, 1, 5}) {
        EXPECT_FALSE(qvSelectByPoint(layer, 5, 0, 0)) << layer;
        EXPECT_TRUE(Fig(b)->Selected) << layer;
    }
    EXPECT_TRUE(qvSelectByPoint(0, 5, 0, 0));
    EXPECT_TRUE(Fig(a)->Selected);
    EXPECT_FALSE(Fig(b)->Selected);

    const qvDoubleRect all{-5, 100, 100, -5};
    qvDeselectAll(0);
    EXPECT_TRUE(qvSelectWithInArea(0, &all, 0));
    EXPECT_TRUE(Fig(a)->Selected && Fig(b)->Selected);
    qvDeselectAll(0);
    EXPECT_FALSE(qvSelectWithInArea(0, nullptr, 0));
    EXPECT_FALSE(Fig(a)->Selected);

    qvSelectAll(0);
    EXPECT_EQ(D().SelectedCount(), 2);
    qvInvertSelection();
    EXPECT_EQ(D().SelectedCount(), 0);
}

TEST_F(QvLayers, LockedSelectionChangeRaisesNoEvent)
{
    const int32_t a = Line(0, 0, 10, 0);
    int changes = 0;
    D().OnSelectionChange = [&](QObject*) { ++changes; };
    qvLockSelChange();
    qvSelectFigure(a);
    EXPECT_EQ(changes, 0);
    qvUnLockSelChange();
    qvDeselectAll(0);
    qvSelectFigure(a);
    EXPECT_GT(changes, 0);
}

TEST_F(QvLayers, BoundsComeInTheOrderMaxXMaxYMinXMinYAndAreZeroWithoutFigures)
{
    double v[4] = {99, 99, 99, 99};
    qvGetSelectionBoundS(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{0, 0, 0, 0}));
    std::fill(v, v + 4, 99);
    qvGetDrawingBounds(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{0, 0, 0, 0}));

    const int32_t a = Line(0, 0, 10, 20);
    Line(5, -5, 30, 8);
    qvGetDrawingBounds(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{30, 20, 0, -5}));
    qvSelectFigure(a);
    qvGetSelectionBoundS(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{10, 20, 0, 0}));
    // Null outputs are skipped, the others written.
    double minY = 99;
    qvGetSelectionBoundS(nullptr, nullptr, nullptr, &minY);
    EXPECT_EQ(minY, 0);
}

TEST_F(QvLayers, CharsetIndexOutsideTheTableChangesNothing)
{
    struct Case {
        int32_t index;
        int expected;
    };
    const uint8_t before = D().Font().Charset;
    for (Case c : {Case{18, before}, Case{-1, before}, Case{256, before}, Case{3, 128}, Case{0, 0}}) {
        qvModifyFontCharset(c.index);
        EXPECT_EQ(D().Font().Charset, c.expected) << c.index;
    }
}

TEST_F(QvLayers, StyleOfTheSelectionFollowsTheModifiers)
{
    const int32_t a = Line(0, 0, 10, 0);
    qvSelectFigure(a);
    qvModifyPenColor(clRed);
    qvModifyPenWidth(4);
    qvModifyPenStyle(0x102); // the low byte counts
    EXPECT_EQ(qvGetSlcPenColor(), clRed);
    EXPECT_EQ(qvGetSlcPenWidth(), 4);
    EXPECT_EQ(qvGetSlcPenStyle(), 2);
    EXPECT_EQ(Fig(a)->PenColor, clRed);
    // The built font name stays until the next call.
    const char* name = qvGetSlcFontName();
    EXPECT_EQ(std::string(name), D().GetSlcFontName());
    EXPECT_FALSE(qvIsTextSelected());
}

// What a command that would make more figures than a drawing needs says;
// Command is the name the user knows it by.
std::string TooManyFigures(const std::string& command)
{
    return command
           + " would make more than 10000 figures or more than 1000000 points, more than a drawing "
             "needs. Nothing was changed.";
}

// A grid of more copies than a command may make is refused with its message
// (200 x 100 too, which the tool asks for); one of no cell makes nothing
// and says nothing. Neither touches the undo list.
TEST_F(QvLayers, RectangularArrayMakesOneCopyPerCellButTheFirst)
{
    struct Case {
        int32_t columns, rows;
        int copies;
        bool refused;
    };
    const Case cases[] = {
        {3, 2, 5, false},
        {1, 1, 0, false},
        {0, 4, 0, false},
        {-3, 2, 0, false},
        {3, -2, 0, false},
        {61, 60, 3659, false},
        {200, 100, 0, true},
        {std::numeric_limits<int32_t>::max(), 2, 0, true}, // far too many: refused, no hang
        {2, std::numeric_limits<int32_t>::max(), 0, true},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 0, true},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        qvClear(0);
        qvClearUndoList();
        const int32_t a = Line(0, 0, 10, 0);
        qvSelectFigure(a);
        const int steps = D().Model().UndoStepCount();
        const size_t shown = dialogs->MessageTexts().size();
        if (c.refused)
            dialogs->AnswerMessage(IDOK);
        qvArrayRectSelection(20, 30, c.columns, c.rows);
        EXPECT_EQ(D().FigureCount() - 1, c.copies);
        EXPECT_EQ(D().Model().UndoStepCount(), steps + (c.copies > 0 ? 1 : 0));
        const std::vector<std::string> texts = dialogs->MessageTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + std::ptrdiff_t(shown), texts.end()),
                  c.refused ? std::vector<std::string>{TooManyFigures("Rectangular Array")}
                            : std::vector<std::string>{});
        EXPECT_TRUE(Fig(a)->Selected);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    // The copy of cell (column 2, row 1) sits at (2 DX, 1 DY).
    qvClear(0);
    qvSelectFigure(Line(0, 0, 10, 0));
    qvArrayRectSelection(20, 30, 3, 2);
    double v[4];
    qvGetDrawingBounds(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{50, 30, 0, 0}));
}

// An angle that gives no count of copies (zero, not a number) or a count
// past what a command may make is refused with the message of too many
// figures; an infinite angle gives no copy and says nothing.
TEST_F(QvLayers, PolarArrayRefusesAnglesThatWouldNeverEnd)
{
    struct Case {
        double angle;
        int copies;
        bool refused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 0, true},          {1e-9, 0, true},      {-1e-9, 0, true},  {nan, 0, true},
        {inf, 0, false},       {M_PI / 2, 3, false}, {-M_PI, 1, false}, {M_PI / 1800, 3599, false},
        {M_PI / 6000, 0, true}};
    const qvDoublePoint centre{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        qvClear(0);
        qvClearUndoList();
        qvSelectFigure(Line(10, 0, 20, 0));
        const int steps = D().Model().UndoStepCount();
        const size_t shown = dialogs->MessageTexts().size();
        if (c.refused)
            dialogs->AnswerMessage(IDOK);
        qvArrayPolarSelection(&centre, c.angle);
        EXPECT_EQ(D().FigureCount() - 1, c.copies);
        EXPECT_EQ(D().Model().UndoStepCount(), steps + (c.copies > 0 ? 1 : 0));
        const std::vector<std::string> texts = dialogs->MessageTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + std::ptrdiff_t(shown), texts.end()),
                  c.refused ? std::vector<std::string>{TooManyFigures("Polar Array")}
                            : std::vector<std::string>{});
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    // No centre: nothing.
    const int before = D().FigureCount();
    qvArrayPolarSelection(nullptr, M_PI / 2);
    EXPECT_EQ(D().FigureCount(), before);
}

// A line made a polyline of curves and a second line, turned and then
// scaled by an exact 0 across, both lie on x = 0: the curve is flat, its
// control points on the line the other one runs along. InterBreak finds no
// crossing along that line, and where a level line crosses the flat curve
// it cuts the curve and the level line there once.
TEST_F(QvLayers, ACurveFlattenedByAZeroScaleBreaksOnlyWhereALineCrossesIt)
{
    qvSelectFigure(Line(10, 10, 50, 40));
    TFigure* curve = Fig(qvMakeSelectedLinesPolyline());
    ASSERT_NE(curve, nullptr);
    TFigure* along = Fig(qvLine(0, 0, 0, 25, 25, 1, 0, 0, 0, 1));
    ASSERT_NE(along, nullptr);
    qvRotateSelectionCenter(45);
    qvConvertPLToBezier();
    const qvDoublePoint origin{0, 0, 0};
    qvScaleSelection(0, 1.5, &origin);
    ASSERT_EQ(D().FigureCount(), 2);
    double top = 0;
    for (TFigure* f : {curve, along})
        for (int k = 1; k <= f->PointCount; ++k) {
            ASSERT_EQ(f->GetPointAt(k).X, 0);
            top = f == along ? std::max(top, f->GetPointAt(k).Y) : top;
        }
    const double curveTop = std::max(curve->GetPointAt(1).Y, curve->GetPointAt(2).Y);
    ASSERT_GT(curveTop, top + 10);
    const TDoublePoint alongFrom = along->GetPointAt(1), alongTo = along->GetPointAt(2);

    // Across the curve above the end of the line that runs along it.
    const double y = top + 5;
    qvLine(0, -20, y, 20, y, 1, 0, 0, 0, 1);
    qvInterBreakSelection();
    EXPECT_EQ(D().FigureCount(), 5);
    int polylines = 0, lines = 0;
    for (int i = 0; i < D().FigureCount(); ++i) {
        TFigure* f = D().FigureAt(i);
        if (f == along)
            continue;
        (dynamic_cast<TPolyline*>(f) ? polylines : lines) += 1;
        const TDoublePoint ends[] = {f->GetPointAt(1), f->GetPointAt(f->PointCount)};
        EXPECT_TRUE(SamePoint(ends[0], DoublePoint(0, y)) || SamePoint(ends[1], DoublePoint(0, y)));
    }
    EXPECT_EQ(polylines, 2);
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(D().Model().IndexOfFigure(along), 0);
    EXPECT_EQ(along->GetPointAt(1), alongFrom);
    EXPECT_EQ(along->GetPointAt(2), alongTo);
    EXPECT_EQ(D().Model().CheckFigureReferences(), "");
}

TEST_F(QvLayers, TransformsMoveTheSelectedFigures)
{
    const int32_t a = Line(0, 0, 10, 0);
    qvSelectFigure(a);
    qvMoveSelection(5, 7);
    double v[4];
    qvGetSelectionBoundS(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{15, 7, 5, 7}));

    const qvDoublePoint p1{0, -10, 0}, p2{0, 10, 0};
    qvMirrorSelection(&p1, &p2, 1); // a mirrored copy, the original in place
    EXPECT_EQ(D().FigureCount(), 2);
    qvGetDrawingBounds(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{15, 7, -15, 7}));

    qvMoveAllSilent(1, 1);
    qvGetDrawingBounds(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{16, 8, -14, 8}));

    qvDuplicateSelection(0, 100);
    EXPECT_EQ(D().FigureCount(), 3);
    qvRemoveSelection();
    EXPECT_EQ(D().FigureCount(), 2);
}

TEST_F(QvLayers, GroupingGivesTheGroupsHandle)
{
    Line(0, 0, 10, 0);
    Line(0, 5, 10, 5);
    EXPECT_EQ(qvGroupSelection(), 0) << "nothing selected";
    qvSelectAll(0);
    const int32_t group = qvGroupSelection();
    ASSERT_NE(group, 0);
    EXPECT_NE(dynamic_cast<TFigureGrp*>(Fig(group)), nullptr);
    EXPECT_EQ(D().FigureCount(), 1);
    qvUngroupSelection();
    EXPECT_EQ(D().FigureCount(), 2);
    EXPECT_EQ(Fig(group), nullptr);
}

TEST_F(QvLayers, JoiningLinesIntoAPolyline)
{
    Line(0, 0, 10, 0);
    Line(10, 0, 10, 10);
    qvSelectAll(0);
    const int32_t welded = qvWeldIntoPolyline();
    ASSERT_NE(welded, 0);
    EXPECT_STREQ(Fig(welded)->ClassName(), "TPolyline");
    EXPECT_EQ(D().FigureCount(), 1);
}

TEST_F(QvLayers, LineEndsBoundToFiguresByHandle)
{
    const int32_t line = Line(0, 0, 10, 0);
    const int32_t target = Line(10, -5, 10, 5);
    TFigureAdapter ops(D().Model());
    qvBoundLineToFigures(line, 0, target);
    EXPECT_EQ(ops.FigureGetJoin1(THandle(line)), 0u);
    EXPECT_EQ(ops.FigureGetJoin2(THandle(line)), THandle(target));
    // A stale line handle, or a stale figure for an end, is no join.
    qvBoundLineToFigures(0x7FFFFFF2, target, target);
    qvBoundLineToFigures(line, 0x7FFFFFF2, 0);
    EXPECT_EQ(ops.FigureGetJoin1(THandle(line)), 0u);
    EXPECT_EQ(ops.FigureGetJoin2(THandle(line)), 0u);
}

// A line glued by handle to a figure that a host function then replaces:
// the glue goes to what took its place where the line's end lies on it
// (also where the glue was made with no end on the figure, for a circle
// scaled into an ellipse, which is the same figure), or is let go; the
// drawing saved, read back and saved again gives the same bytes, as no
// join names a figure it does not hold; undo and redo put the glue back.
TEST_F(QvLayers, GlueOfAFigureAHostFunctionReplacesGoesWithItsPlace)
{
    struct Case {
        const char* Name;
        // The line's ends: on the circle's ring, or off it.
        bool OnRing;
        std::function<void()> Replace;
        // The class the end is glued to then ("" for none).
        const char* GluedTo;
        bool Undoes;
    };
    const Case cases[] = {
        {"qvConvertSelectionToBezier, ends off the circle", false, [] { qvConvertSelectionToBezier(); }, "",
         true},
        {"qvConvertSelectionToBezier, ends on the ring", true, [] { qvConvertSelectionToBezier(); },
         "TPolyline", true},
        {"qvKnifeSelection, ends on the ring", true,
         [] {
             const qvDoublePoint a{30, 0, 0}, b{30, 60, 0};
             qvKnifeSelection(&a, &b);
         },
         "TArc", true},
        {"qvScaleSelection unevenly, ends off the circle", false,
         [] {
             const qvDoublePoint centre{30, 30, 0};
             qvScaleSelection(2, 1, &centre);
         },
         "TEllipse", false},
        {"qvRemoveSelection, ends on the ring", true, [] { qvRemoveSelection(); }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        // The ring of the circle at (30, 30), radius 10, runs through
        // (20, 30) and (40, 30).
        const int32_t line = c.OnRing ? Line(20, 30, 40, 30) : Line(10, 10, 50, 40);
        const int32_t circle = qvDrawCircle(0, 30, 30, 10, 1, 0, 0, 1, 0, 1);
        ASSERT_NE(circle, 0);
        qvBoundLineToFigures(line, circle, circle);
        auto* glued = dynamic_cast<TLine*>(Fig(line));
        ASSERT_NE(glued, nullptr);
        ASSERT_EQ(glued->Join1, Fig(circle));
        ASSERT_EQ(glued->Join2, Fig(circle));

        c.Replace();
        EXPECT_EQ(D().Model().CheckFigureReferences(), "");
        for (TFigure* end : {glued->Join1, glued->Join2}) {
            if (*c.GluedTo == 0) {
                EXPECT_EQ(end, nullptr);
                continue;
            }
            ASSERT_NE(end, nullptr);
            EXPECT_STREQ(end->ClassName(), c.GluedTo);
            EXPECT_GE(D().Model().IndexOfFigure(end), 0);
        }

        const std::string first = Path("first.qvd"), second = Path("second.qvd");
        qvSaveToFile(0, first.c_str());
        qvLoadFromFile(first.c_str());
        qvSaveToFile(0, second.c_str());
        QFile a(QString::fromStdString(first)), b(QString::fromStdString(second));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
        if (!c.Undoes)
            continue;

        // Saving cleared the undo list: the same again, then undone and redone.
        TearDown();
        SetUp();
        const int32_t again = c.OnRing ? Line(20, 30, 40, 30) : Line(10, 10, 50, 40);
        const int32_t round = qvDrawCircle(0, 30, 30, 10, 1, 0, 0, 1, 0, 1);
        qvBoundLineToFigures(again, round, round);
        glued = dynamic_cast<TLine*>(Fig(again));
        ASSERT_NE(glued, nullptr);
        c.Replace();
        TFigure* const after[] = {glued->Join1, glued->Join2};
        qvUnDo();
        EXPECT_EQ(glued->Join1, Fig(round));
        EXPECT_EQ(glued->Join2, Fig(round));
        EXPECT_EQ(D().Model().CheckFigureReferences(), "");
        qvReDo();
        EXPECT_EQ(glued->Join1, after[0]);
        EXPECT_EQ(glued->Join2, after[1]);
        EXPECT_EQ(D().Model().CheckFigureReferences(), "");
    }
}

} // namespace
} // namespace orvane::test
