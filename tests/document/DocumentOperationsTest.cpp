// The document model's operations with no widget and no QApplication: the
// selection lists, the figure factories, the text style of the selection,
// the operations on the selection and their undo steps.

#include "ModelFixture.h"

#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvane::test {
namespace {

// Drives a drawing model directly through its public calls and checks figures, undo steps and host
// notices, with no window involved. The tests build figures through the inherited fixture or the
// model's factories, mark them through Select, run one operation and then compare the drawing's
// order, geometry or style. Select has to come before an operation on the selection, since the
// operation works on what was listed there. Steps are judged against a count taken just before the
// call. After an undo the checks mostly look a figure up by index again, so they don't depend on
// an earlier pointer still being the one in the drawing.
class DocumentOperations : public ModelTest {
protected:
    // Selects the figures, as a click would, and lists the selection.
    void Select(std::initializer_list<TFigure*> figures)
    {
        // Figures are selected one by one in argument order, which is what the model later reports
        // as the click order. Earlier selections aren't cleared here, so a second call in one test
        // adds to the first.
        for (TFigure* figure : figures)
            model.SelectFigure(figure);
        // Listing once after the last figure is enough, and Selection() is read by the tests only
        // after this.
        model.RelistSelection();
    }

    // Lets the alignment checks compare edges by value; GetExtentRect fills the rectangle it is
    // given instead of returning one.
    TDoubleRect Extent(const TFigure* figure) const
    {
        TDoubleRect r;
        figure->GetExtentRect(r);
        return r;
    }

    // Names in drawing order, so one comparison checks both which figures are present and how they
    // are stacked.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (TFigure* figure : Listed())
            names.push_back(figure->Name);
        return names;
    }
};

// ---- selection lists -----------------------------------------------------------------------

TEST_F(DocumentOperations, TheSelectionListsInZOrderAndInClickOrderAndCountsTheClasses)
{
    // An assertion and not an expectation: with an application object around, the rest would no
    // longer show that the model works without one.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    TFigure* b = AddLine(0, 5, 10, 5, 0, "b");
    TFigure* locked = AddLine(0, 9, 10, 9, 0, "locked");
    locked->LockSelect = true;
    // The click order b, a differs from the drawing order a, b on purpose, so the two lists can't
    // be mistaken for each other. The third figure has LockSelect set and drops out, which leaves
    // two.
    Select({b, a, locked});

    ASSERT_EQ(model.Selection().size(), 2u);
    EXPECT_EQ(model.Selection()[0], a);
    EXPECT_EQ(model.Selection()[1], b);
    EXPECT_TRUE(model.SelectionActive());
    TFigureList clicked;
    model.GetSelectionInClickOrder(clicked);
    EXPECT_EQ(clicked, (TFigureList{b, a}));
    // The locked line is a line as well, so a count of 2 and not 3 shows that the counts cover the
    // selection and not the whole drawing.
    EXPECT_EQ(model.ClassCounts[TDrawingModel::ccLine], 2);
    EXPECT_EQ(model.ClassCounts[TDrawingModel::ccPolyline], 0);

    // This call fills a list owned by the caller and gives the drawing order, like Selection() and
    // unlike GetSelectionInClickOrder.
    TFigureList listed;
    model.GetSelectionList(&listed);
    EXPECT_EQ(listed, (TFigureList{a, b}));
}

// ---- the factories -------------------------------------------------------------------------

struct FactoryCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    // Takes a layer index, which may be out of range, and whether the new figure is to be
    // selected. The model is passed in because the cases are built before any fixture exists.
    std::function<TFigure*(TDrawingModel&, int layer, bool select)> Make;
    const char* ClassName;
    // True when the factory itself adds an undo step. Of the cases below only Line does; the
    // others must leave the step count as it was.
    bool RecordsUndo;
};

// Joins the shared fixture with a parameter, so each case runs on a fresh model of its own.
class FactoryTest : public DocumentOperations, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryTest, MakesTheFigureOnTheLayerAndTellsOfIt)
{
    const FactoryCase& c = GetParam();
    // The base layer has index 0, so this one gets index 1 and the figure's layer can be told
    // apart from the fallback.
    model.NewLayer("Walls");
    std::vector<TInsertReason> inserted;
    model.OnObjectInserted = [&](TInsertReason reason) { inserted.push_back(reason); };
    // Cleared after the layer is added, so that a true value further down can only come from the
    // factory. The step count is taken here for the same reason.
    host.Updated = false;
    const int steps = model.UndoStepCount();

    TFigure* figure = c.Make(model, 1, true);
    ASSERT_NE(figure, nullptr);
    EXPECT_STREQ(figure->ClassName(), c.ClassName);
    EXPECT_EQ(figure->Layer, model.LayerAt(1));
    EXPECT_TRUE(figure->InDrawing);
    EXPECT_TRUE(figure->Selected);
    // A new figure goes to the end of the drawing order.
    EXPECT_EQ(model.FigureAt(model.FigureCount() - 1), figure);
    // Compared before the second figure is made, while the list can hold only the notice for the
    // first.
    EXPECT_EQ(inserted, std::vector<TInsertReason>{irCreate});
    EXPECT_TRUE(host.Updated);
    EXPECT_EQ(model.UndoStepCount(), steps + (c.RecordsUndo ? 1 : 0));

    // A layer index out of range means the base layer; not selected when not asked.
    TFigure* other = c.Make(model, 7, false);
    ASSERT_NE(other, nullptr);
    // Only layers 0 and 1 exist, so index 7 goes to 0 and isn't clamped to the last layer.
    EXPECT_EQ(other->Layer, model.LayerAt(0));
    EXPECT_FALSE(other->Selected);
}

// Four corners as x, y pairs. PointsOf is given the number of points, 4, and not the 8 numbers.
const double kSquare[] = {0, 0, 10, 0, 10, 10, 0, 10};

INSTANTIATE_TEST_SUITE_P(
    Model, FactoryTest,
    ::testing::Values(
        FactoryCase{"Line",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.Line(MakingOf(m, l, {.Pen = {1, psSolid, clRed}, .Brush = {}}),
                                      DoublePoint(0, 0), DoublePoint(10, 10), s);
                    },
                    "TLine", true},
        FactoryCase{"Vertex", [](TDrawingModel& m, int l, bool s) { return m.Vertex(l, 5, 5, s); }, "TVertex",
                    false},
        FactoryCase{"PolyLine",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.AddPolylineFigure(
                            MakingOf(m, l, {.Pen = {1, psSolid, clBlack}, .Brush = {bsSolid, clYellow}},
                                     true),
                            PointsOf(kSquare, 4), s);
                    },
                    "TPolyline", false},
        FactoryCase{"Ellipse",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.Ellipse(
                            MakingOf(m, l, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
                            DoublePoint(5, 5), 4, 2, 0, s);
                    },
                    "TEllipse", false},
        FactoryCase{"Circle",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.AddCircleFigure(
                            MakingOf(m, l, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
                            DoublePoint(5, 5), 4, s);
                    },
                    "TCircle", false},
        FactoryCase{"Arc",
                    [](TDrawingModel& m, int l, bool s) {
                        // The style 9 is out of range, yet an arc must still be made. Which style
                        // it ends up with is checked in FactoriesRefuseWhatCannotBeAFigure.
                        return m.Arc(
                            MakingOf(
                                m, l,
                                {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}, .ArcStyle = 9}),
                            DoublePoint(5, 5), 4, 0, 1.5, s);
                    },
                    "TArc", false},
        FactoryCase{"Rectangle",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.Rectangle(
                            MakingOf(m, l, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
                            DoublePoint(0, 0), DoublePoint(10, 5), s);
                    },
                    "TRectangle", false},
        FactoryCase{"Text",
                    [](TDrawingModel& m, int l, bool s) {
                        return m.TextOut(TextMaking(m, l, 5, "Tahoma", clBlue), "Hello", DoublePoint(1, 1), 0,
                                         s);
                    },
                    "TText", false}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.Name); });

// A making carries the drawing's style and options until the caller
// changes them; its layer counts only when it is one of this drawing.
TEST_F(DocumentOperations, FactoriesTakeTheMakingsStyleOptionsAndLayer)
{
    model.Defaults.Style.Pen = {3, psDash, clRed};
    model.Defaults.PLineClosed = true;
    model.NewLayer("Walls");
    // Taken after the defaults were set, as the making carries the values the drawing has at this
    // moment.
    TFigureMaking making = model.MakingOn(1);
    EXPECT_EQ(making.Style.Pen.Style, psDash);
    EXPECT_TRUE(making.Options.PLineClosed);
    EXPECT_EQ(making.Layer, model.LayerAt(1));

    // Changed on the making alone. The polyline below must then show both sources: pen width 3 and
    // red from the defaults, row style 2 from here.
    making.Style.RowStyle = 2;
    // The cast gives null both when the model refuses and when the class is another one, so the
    // single assertion covers both before the fields are read.
    auto* polyline = dynamic_cast<TPolyline*>(model.AddPolylineFigure(making, PointsOf(kSquare, 4), false));
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->Layer, model.LayerAt(1));
    EXPECT_EQ(polyline->PenWidth, 3);
    EXPECT_EQ(polyline->PenColor, clRed);
    EXPECT_EQ(polyline->RowStyle, 2);
    EXPECT_TRUE(polyline->Closed);

    TDrawingModel other;
    // A layer of another drawing must not be taken over: the figure would point into a model that
    // goes away at the end of this test. It falls back to the base layer, just as a null layer
    // does.
    making.Layer = other.LayerAt(0);
    EXPECT_EQ(model.Line(making, DoublePoint(0, 0), DoublePoint(1, 1), false)->Layer, model.LayerAt(0));
    making.Layer = nullptr;
    EXPECT_EQ(model.Line(making, DoublePoint(0, 0), DoublePoint(1, 1), false)->Layer, model.LayerAt(0));

    TFigureMaking look = TextMaking(model, 1, 4, "Tahoma", clBlue);
    look.Options.TextCharWidth = 1.5;
    look.Options.Font.Style = fsBold;
    auto* text = dynamic_cast<TText*>(model.TextOut(look, "Hi", DoublePoint(1, 1), 0.5, false));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Height, 4);
    EXPECT_EQ(text->CharWidth, 1.5);
    EXPECT_EQ(text->Font.Style, fsBold);
    EXPECT_EQ(text->Font.Color, clBlue);
    // The one colour given to TextMaking arrives both in the font and in the pen.
    EXPECT_EQ(text->PenColor, clBlue);
    EXPECT_EQ(text->Angle, 0.5);
}

TEST_F(DocumentOperations, FactoriesRefuseWhatCannotBeAFigure)
{
    const TFigureMaking making =
        MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}});
    // One point and no points are both refused with null, and so are the null figure and the zero
    // bitmap arguments after them.
    EXPECT_EQ(model.AddPolylineFigure(making, {DoublePoint(1, 1)}, false), nullptr);
    EXPECT_EQ(model.AddPolylineFigure(making, {}, false), nullptr);
    EXPECT_EQ(model.AddFigureOnLayer(0, nullptr, true), nullptr);
    EXPECT_EQ(model.InsertBitmapHandle(0, 0, 0, 0, false, false), nullptr);
    // Refusing must also leave nothing behind. This has to be checked before the arc below adds a
    // figure.
    EXPECT_EQ(model.FigureCount(), 0);
    // An arc style out of range is an open arc.
    auto* arc = dynamic_cast<TArc*>(model.Arc(
        MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}, .ArcStyle = 9}),
        DoublePoint(5, 5), 4, 0, 1.5, false));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcStyle, asOpen);
}

// ---- the text style ------------------------------------------------------------------------

TEST_F(DocumentOperations, TextAttributesGoToTheSelectedTextInOneStepElseToTheDrawingsFont)
{
    // Nothing takes it: the drawing's font changes, no step.
    model.ModifyFontBold(true);
    model.ModifyFontName("Courier");
    model.ModifyFontColor(clRed);
    // Font styles are bits in one value, so a single bit is masked out and the others don't
    // matter.
    EXPECT_EQ(model.Font().Style & fsBold, fsBold);
    EXPECT_EQ(model.Font().Name, "Courier");
    EXPECT_EQ(model.Font().Color, clRed);
    EXPECT_EQ(model.UndoStepCount(), 0);
    const uint8_t charset = model.Font().Charset;
    // The size of the table is the first index past its end, and -1 lies just before its start, so
    // both borders are tried.
    model.ModifyFontCharset(int(TDrawingModel::CharsetCode.size())); // out of the table: nothing
    model.ModifyFontCharset(-1);
    EXPECT_EQ(model.Font().Charset, charset);
    model.ModifyFontCharset(3);
    // The argument is an index into CharsetCode; the font stores the code found there, not the
    // index.
    EXPECT_EQ(model.Font().Charset, TDrawingModel::CharsetCode[3]);

    auto* text = dynamic_cast<TText*>(
        model.TextOut(TextMaking(model, 0, 5, "Tahoma", clBlue), "Hi", DoublePoint(1, 1), 0, false));
    ASSERT_NE(text, nullptr);
    Select({text});
    EXPECT_TRUE(model.IsTextSelected());
    // Counted after the text was made, so only the change of style can add to it.
    const int steps = model.UndoStepCount();
    model.ModifyFontItalic(true);
    EXPECT_TRUE(model.GetSlcFontItalic());
    EXPECT_EQ(text->Font.Style & fsItalic, fsItalic);
    EXPECT_EQ(model.UndoStepCount(), steps + 1);
    // The drawing's font kept what it had.
    EXPECT_EQ(model.Font().Style & fsItalic, 0);
    model.UnDo();
    EXPECT_EQ(dynamic_cast<TText*>(model.FigureAt(0))->Font.Style & fsItalic, 0);
}

// ---- operations on the selection -----------------------------------------------------------

TEST_F(DocumentOperations, MovingLeavesMoveLockedFiguresAndUndoes)
{
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    TFigure* locked = AddLine(0, 5, 10, 5, 0, "locked");
    locked->LockMove = true;
    Select({a, locked});
    std::vector<std::string> moved;
    // The expectations inside run only if the handler is called. The comparison of names after the
    // move proves that it was, once and for the unlocked line alone.
    model.OnFigureMoved = [&](TFigure* figure, double dx, double dy) {
        moved.push_back(figure->Name);
        EXPECT_EQ(dx, 3);
        EXPECT_EQ(dy, 4);
    };

    model.MoveSelection(3, 4);
    EXPECT_EQ(moved, std::vector<std::string>{"a"});
    // Points count from 1 while figures count from 0. The first point of a goes from (0, 0) to (3,
    // 4), and the locked line keeps (0, 5).
    EXPECT_EQ(model.FigureAt(0)->GetPointAt(1), DoublePoint(3, 4));
    EXPECT_EQ(model.FigureAt(1)->GetPointAt(1), DoublePoint(0, 5));
    model.UnDo();
    EXPECT_EQ(model.FigureAt(0)->GetPointAt(1), DoublePoint(0, 0));
    model.ReDo();
    EXPECT_EQ(model.FigureAt(0)->GetPointAt(1), DoublePoint(3, 4));
}

struct OrderCase {
    // Passed to OrderSelection as it is. With b second of a, b, c, d, modes 0 and 2 put it first,
    // mode 1 puts it last and mode 3 moves it one place, past c.
    int Mode;
    std::vector<std::string> After;
};

class OrderTest : public DocumentOperations, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderTest, ReordersTheSelectionAndUndoes)
{
    AddLine(0, 0, 1, 0, 0, "a");
    TFigure* b = AddLine(0, 1, 1, 1, 0, "b");
    AddLine(0, 2, 1, 2, 0, "c");
    AddLine(0, 3, 1, 3, 0, "d");
    // Only b is selected, so the other three must keep their order among themselves in each mode.
    Select({b});
    model.OrderSelection(GetParam().Mode);
    EXPECT_EQ(Names(), GetParam().After);
    model.UnDo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    model.ReDo();
    EXPECT_EQ(Names(), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(Model, OrderTest,
                         ::testing::Values(OrderCase{0, {"b", "a", "c", "d"}}, OrderCase{1, {"a", "c", "d", "b"}},
                                           OrderCase{2, {"b", "a", "c", "d"}}, OrderCase{3, {"a", "c", "b", "d"}}));

TEST_F(DocumentOperations, RemovingAsksEachFigureAndUndoes)
{
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    TFigure* kept = AddLine(0, 5, 10, 5, 0, "kept");
    Select({a, kept});
    int afterDelete = 0;
    // The handler answers through the reference, figure by figure, so one refusal keeps that
    // figure without stopping the removal of the others.
    model.OnBeforeDelete = [](TFigure* figure, bool& canDelete) { canDelete = figure->Name != "kept"; };
    model.OnAfterDelete = [&] { ++afterDelete; };

    model.RemoveSelection();
    EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
    EXPECT_EQ(afterDelete, 1);
    EXPECT_EQ(*freed, 0); // the step holds it
    model.UnDo();
    // The removed line returns to its old place before the kept one, not to the end.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "kept"}));
    model.ReDo();
    EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
    // After the redo the step holds the removed line again. Dropping the steps is what frees it,
    // and the count goes from 0 to 1.
    model.ClearUndoList();
    EXPECT_EQ(*freed, 1);
}

TEST_F(DocumentOperations, WeldingChainsTouchingLinesIntoOnePolylineAndUndoes)
{
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    // Starts at (10, 0), exactly where a ends, which is what lets the two form a chain.
    TFigure* b = AddLine(10, 0, 10, 10, 0, "b");
    TFigure* apart = AddLine(50, 50, 60, 50, 0, "apart");
    Select({a, b});
    TFigure* welded = model.WeldIntoPolyline();
    ASSERT_NE(welded, nullptr);
    EXPECT_NE(dynamic_cast<TPolyline*>(welded), nullptr);
    // Two lines have four ends, and the shared one counts once, which leaves three points.
    EXPECT_EQ(welded->PointCount, 3);
    // Three figures less the two welded plus the new one make two. The untouched line moves down
    // to index 0.
    ASSERT_EQ(model.FigureCount(), 2);
    EXPECT_EQ(model.FigureAt(0), apart);
    model.UnDo();
    std::vector<std::string> names = Names();
    // Sorted because the test only asks that the three figures are back, not in which order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "apart", "b"}));

    // Nothing touches: no chain.
    for (TFigure* figure : Listed())
        figure->Deselect();
    // Select only adds, so the figures are deselected first; otherwise a and b could still be
    // there to chain.
    Select({apart});
    EXPECT_EQ(model.WeldIntoPolyline(), nullptr);
}

TEST_F(DocumentOperations, AligningLinesUpTheSelectionAgainstTheAnchor)
{
    TFigure* anchor = AddLine(0, 0, 10, 0, 0, "anchor");
    TFigure* other = AddLine(5, 20, 25, 20, 0, "other");
    // Marks the figure that stays put while the other one is moved to it.
    anchor->AlignAnchor = true;
    Select({anchor, other});
    model.AlignSelection(0, 1); // lefts
    // The other line spans 5 to 25 and has to move 5 to the left, to begin at 0 like the anchor.
    // Its height of 20 must not change, as only lefts are aligned.
    EXPECT_DOUBLE_EQ(Extent(other).Left, Extent(anchor).Left);
    EXPECT_DOUBLE_EQ(Extent(other).Bottom, 20);
    model.UnDo();
    EXPECT_DOUBLE_EQ(Extent(model.FigureAt(1)).Left, 5);
}

TEST_F(DocumentOperations, DuplicatingAddsMovedCopiesSelectedInOneStep)
{
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    Select({a});
    std::vector<TInsertReason> inserted;
    model.OnObjectInserted = [&](TInsertReason reason) { inserted.push_back(reason); };
    model.DuplicateSelection(5, 5);
    ASSERT_EQ(model.FigureCount(), 2);
    TFigure* copy = model.FigureAt(1);
    // The copy is offset by (5, 5) from the original's first point at (0, 0).
    EXPECT_EQ(copy->GetPointAt(1), DoublePoint(5, 5));
    EXPECT_TRUE(copy->Selected);
    // The view deselects the originals.
    EXPECT_EQ(host.Deselected, std::vector<int>{0});
    EXPECT_EQ(inserted.size(), 1u);
    model.UnDo();
    EXPECT_EQ(model.FigureCount(), 1);
}

TEST_F(DocumentOperations, MovingEverythingLetsTheOwnerChangeOrCancelTheOffsets)
{
    AddLine(0, 0, 10, 0, 0, "a");
    AddLine(0, 5, 10, 5, 0, "b");
    double afterX = 0;
    // The offsets come by reference, so the handler's values are the ones used: (1, 7) becomes (2,
    // 0). The second line then goes from (0, 5) to (2, 5), and the later handler is told 2.
    model.OnBeforeMoveAll = [](double& dx, double& dy) {
        dx *= 2;
        dy = 0;
    };
    model.OnAfterMoveAll = [&](double dx, double) { afterX = dx; };
    model.MoveAll(1, 7);
    EXPECT_EQ(afterX, 2);
    EXPECT_EQ(model.FigureAt(1)->GetPointAt(1), DoublePoint(2, 5));
    model.UnDo();
    EXPECT_EQ(model.FigureAt(1)->GetPointAt(1), DoublePoint(0, 5));

    const int steps = model.UndoStepCount();
    // Setting both offsets to zero cancels the move: no figure changes and no undo step is added.
    model.OnBeforeMoveAll = [](double& dx, double& dy) { dx = dy = 0; };
    model.MoveAll(3, 3);
    EXPECT_EQ(model.UndoStepCount(), steps);
    EXPECT_EQ(model.FigureAt(1)->GetPointAt(1), DoublePoint(0, 5));
}

TEST_F(DocumentOperations, PolylineAndArcStylesChangeTheSelectionElseTheDefault)
{
    // Nothing is selected yet, so these two calls change the drawing's defaults.
    model.SetDefaultPLineClosed(true);
    EXPECT_TRUE(model.DefaultPLineClosed());
    model.SetDefaultArcStyle(asChord);
    EXPECT_EQ(model.DefaultArcStyle(), asChord);

    auto* polyline = dynamic_cast<TPolyline*>(model.AddPolylineFigure(
        MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}), PointsOf(kSquare, 4),
        false));
    ASSERT_NE(polyline, nullptr);
    Select({polyline});
    model.SetDefaultPLineClosed(true);
    EXPECT_TRUE(polyline->Closed);
    // Opposite to the default set at the start, so a change that leaked into the default would
    // show below.
    model.SetDefaultPLineClosed(false);
    EXPECT_FALSE(polyline->Closed);
    // The default stays as it was while a polyline took the change.
    EXPECT_TRUE(model.DefaultPLineClosed());
    // Takes back only the last change, so the polyline is closed again as the first one left it.
    model.UnDo();
    EXPECT_TRUE(dynamic_cast<TPolyline*>(model.FigureAt(0))->Closed);
}

TEST_F(DocumentOperations, ClosedFiguresAndGroups)
{
    // This line is held here and isn't put in the drawing; the check is static and needs no model.
    auto line = TFigure::New<TLine>(model.LayerAt(0), true, nullptr);
    EXPECT_FALSE(TDrawingModel::IsClosedFigure(line.get()));
    TFigure* rectangle =
        model.Rectangle(MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
                        DoublePoint(0, 0), DoublePoint(10, 5), false);
    EXPECT_TRUE(TDrawingModel::IsClosedFigure(rectangle));
    // The two arcs share their geometry and differ only in style, so the answer has to come from
    // the style and not from the class.
    TFigure* open = model.Arc(
        MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}, .ArcStyle = asOpen}),
        DoublePoint(5, 5), 4, 0, 1.5, false);
    TFigure* pie = model.Arc(
        MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}, .ArcStyle = asPie}),
        DoublePoint(5, 5), 4, 0, 1.5, false);
    EXPECT_FALSE(TDrawingModel::IsClosedFigure(open));
    EXPECT_TRUE(TDrawingModel::IsClosedFigure(pie));
    Select({rectangle, pie});
    TFigure* group = model.GroupSelection();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(TDrawingModel::IsGroupFigure(group));
    // The rectangle is still read after grouping, so the group has to keep the object alive.
    EXPECT_FALSE(TDrawingModel::IsGroupFigure(rectangle));
}

} // namespace
} // namespace orvane::test
