// The figure functions through the exported C interface: handles that do
// not count, point numbers out of range, and every setter read back by its
// getter on each figure class it applies to.

#include "hostapi/FigureAdapter.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "drawing/QuarvelFixture.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "platform/Bitmap.h"
#include "platform/Region.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

// The component bound for the interface while the test runs.
class QvFigures : public QuarvelTest {
protected:
    // The exported functions take no drawing argument, so they work on the drawing bound here.
    // Each test calls this first: the figure helpers below reach their drawing through doc, and a
    // handle means nothing to the interface until a drawing is bound.
    TestQuarvel& Bind()
    {
        TestQuarvel& d = Make();
        hostapi::BindPluginControl(&d);
        return d;
    }
    // Runs before the fixture is destroyed, so the binding is gone before the drawing is. Tests
    // that have already unbound simply bind null a second time.
    void TearDown() override { hostapi::BindPluginControl(nullptr); }

    // Answers the boxes the component raises (none unless scripted).
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    // Takes ownership of the object that dialogs points to; the raw pointer stays behind for
    // scripting answers. It must be declared after dialogs, because members are initialised in
    // declaration order and this initialiser reads that pointer.
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs)};

    // Puts a figure into the bound drawing and returns the handle the host functions know it by.
    // Figures go to the end of the list, so the first one added to an empty drawing is
    // FigureAt(0), the second FigureAt(1); the tests rely on that to reach the object behind a
    // handle.
    template <typename T>
    int32_t Add(std::unique_ptr<T> figure)
    {
        // Read before the move: afterwards figure is null and the handle could not be asked for.
        const int32_t h = int32_t(figure->UserHandle());
        doc->Model().AppendFigure(std::move(figure));
        return h;
    }
    int32_t Line(double x1 = 0, double y1 = 0, double x2 = 10, double y2 = 10)
    {
        return Add(
            TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, clBlack, 0, doc->LayerAt(0), true, &doc->Model()));
    }
    // An open polyline of three points, hence two segments. Several tests count on these exact
    // points, with 3 as the last valid point number.
    int32_t Polyline()
    {
        return Add(TPolyline::Create({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, 1, 0,
                                     clBlack, 0, clWhite, 0, false, doc->LayerAt(0), true, &doc->Model()));
    }
    int32_t Text()
    {
        return Add(TText::Create("Hello", DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                                 {doc->LayerAt(0), true, &doc->Model()}));
    }
    // The bitmap is 8 by 6, unequal on purpose for the reader of the file test: a loaded copy can
    // be told from its 2 by 3 predecessor, and width from height.
    int32_t Picture()
    {
        TBitmap bitmap(8, 6);
        return Add(TBMPObject::CreateFromBitmap(bitmap, 10, 10, doc->LayerAt(0), true, &doc->Model()));
    }
};

qvDoublePoint P(double x, double y, double z = 0)
{
    return qvDoublePoint{x, y, z};
}

// Exact comparison, with no tolerance, and Z counts too: expecting P(0, 0) also demands that Z was
// written as 0. It suits values that are copied through unchanged; computed coordinates need
// EXPECT_NEAR instead.
bool Same(const qvDoublePoint& a, const qvDoublePoint& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Filled into out records before a call. If it is still there afterwards the function wrote
// nothing, which zeros in the record could not show; no figure here has a coordinate of this
// value.
constexpr double Junk = 99.5;

// A line of another drawing; its handle.
int32_t foreignLine(TestQuarvel& other)
{
    // The line runs from (0, 0) to (1, 1) with pen width 1. It belongs to the other model, and the
    // caller must keep that drawing alive while it uses the figure.
    auto line = TLine::CreateTwoPoint(1, 0, 0, 1, 1, 0, clBlack, 0, other.LayerAt(0), true, &other.Model());
    const int32_t handle = int32_t(line->UserHandle());
    other.Model().AppendFigure(std::move(line));
    return handle;
}

// ---- handles that do not count --------------------------------------------------------------------

TEST_F(QvFigures, HandlesThatDoNotCountGiveTheZeroResults)
{
    TestQuarvel& d = Bind();
    const int32_t line = Line(1, 2, 3, 4);
    d.FigureAt(0)->Name = "kept";

    // The line is appended at index 1, then taken out and destroyed through the returned owner,
    // which leaves a handle that was once valid and whose figure no longer exists.
    int32_t stale = Line();
    d.Model().RemoveFigure(d.FigureAt(1)).reset();
    TestQuarvel other;
    const int32_t foreign = foreignLine(other);

    // Each entry fails for a different reason: no handle at all, a figure destroyed, numbers never
    // given out, an id of another kind of object, and a live figure that belongs to a drawing that
    // is not bound.
    const struct {
        const char* What;
        int32_t Handle;
    } cases[] = {
        {"none", 0},
        {"stale", stale},
        {"forged", 0x7FFFFFF3},
        {"negative", -7},
        {"a layer's id", int32_t(d.LayerAt(0)->Handle())},
        {"a figure of another drawing", foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The result for a bad handle is not 0 everywhere: pen style gives 5 and brush style 1.
        // That differs from the unbound case at the end of this test, where both give 0.
        EXPECT_EQ(qvFigureGetPenStyle(c.Handle), 5);
        EXPECT_EQ(qvFigureGetBrushStyle(c.Handle), 1);
        EXPECT_EQ(qvFigureGetPenWidth(c.Handle), 0);
        EXPECT_EQ(qvFigureGetPenColor(c.Handle), 0);
        EXPECT_EQ(qvFigureGetPointCount(c.Handle), 0);
        EXPECT_EQ(qvFigureGetLayerHandle(c.Handle), 0);
        EXPECT_EQ(qvFigureGetSelected(c.Handle), 0);
        EXPECT_EQ(qvFigureGetAngle(c.Handle), 0.0);
        EXPECT_STREQ(qvFigureGetName(c.Handle), "");
        EXPECT_STREQ(qvFigureGetClass(c.Handle), "");
        EXPECT_STREQ(qvFigureGetFontName(c.Handle), "");
        qvDoublePoint p = P(Junk, Junk, Junk);
        qvFigureGetPoint(&p, c.Handle, 1);
        EXPECT_TRUE(Same(p, P(0, 0))) << "written whole";
        // Four untouched fields would add up to 398, so the zero sum below shows that the record
        // was written.
        qvDoubleRect r{Junk, Junk, Junk, Junk};
        qvFigureGetRect(&r, c.Handle);
        EXPECT_EQ(r.Left + r.Top + r.Right + r.Bottom, 0.0);
        // The setters report nothing, so here they only have to return. Their lack of effect is
        // checked after the loop, on the other drawing's pen width, which must still be 1 and not
        // 9, and on the figure count.
        qvFigureSetPenWidth(c.Handle, 9);
        qvFigureMove(c.Handle, 5, 5);
        qvFigureSetText(c.Handle, "x");
        qvFigureGrpUngroup(c.Handle);
    }
    EXPECT_EQ(other.FigureAt(0)->PenWidth, 1) << "another drawing's figure is left alone";
    EXPECT_EQ(d.FigureCount(), 1);

    // The wrong class: a line is no text, no polyline, no group, no picture.
    EXPECT_STREQ(qvFigureGetText(line), "");
    EXPECT_STREQ(qvFigureGetFontName(line), "");
    EXPECT_EQ(qvFigureGetFontSize(line), 0.0);
    EXPECT_EQ(qvFigureGetClosed(line), 0);
    EXPECT_EQ(qvFigureGrpGetFigureCount(line), 0);
    EXPECT_STREQ(qvFigureGetPictureName(line), "");
    EXPECT_STREQ(qvFigureBlockGetBlockname(line), "");
    EXPECT_STREQ(qvFigureGetRichText(line), "");
    qvDoublePoint control = P(Junk, Junk, Junk);
    qvFigureGetControlPoint(&control, line, 1, 0);
    EXPECT_TRUE(Same(control, P(0, 0))) << "a line has no segments: zeros";
    qvFigureSetText(line, "ignored");
    EXPECT_STREQ(qvFigureGetText(line), "");
    // The line itself still reads.
    EXPECT_STREQ(qvFigureGetName(line), "kept");
    EXPECT_STREQ(qvFigureGetClass(line), "TLine");

    // Unbound: the guard's zero result, and the out record keeps its value.
    hostapi::BindPluginControl(nullptr);
    // With no drawing bound the functions stop before looking at the handle's figure, so a handle
    // that was good a moment ago and the handle 0 give the same plain 0.
    EXPECT_EQ(qvFigureGetPenStyle(line), 0);
    EXPECT_EQ(qvFigureGetBrushStyle(0), 0);
    qvDoublePoint kept = P(Junk, Junk, Junk);
    qvFigureGetPoint(&kept, line, 1);
    EXPECT_TRUE(Same(kept, P(Junk, Junk, Junk)));
    EXPECT_STREQ(qvFigureGetName(line), "");
}

// A member of a group that was deleted, kept only for its undo step, is no
// figure to the host functions, as the deleted group is none: scaling a
// nested group with a circle in it unevenly would drop the undo list, and
// with it the deleted group being scaled. The group's undo brings it back
// as it was.
TEST_F(QvFigures, AMemberOfADeletedGroupIsNoFigure)
{
    TestQuarvel& d = Bind();
    Line(0, 0, 10, 10);
    const int32_t circle =
        Add(TCircle::Create(1, 30, 30, 5, 0, clBlack, 1, clWhite, d.LayerAt(0), true, &d.Model()));
    // Both figures are selected and grouped, and the second GroupSelection call wraps the group
    // just made, which is still selected. The circle thus sits two levels down: outer holds inner,
    // inner holds the line and the circle.
    d.Model().SelectFigure(d.FigureAt(0));
    d.Model().SelectFigure(d.FigureAt(1));
    const int32_t inner = int32_t(d.Model().GroupSelection()->UserHandle());
    TFigure* outer = d.Model().GroupSelection();
    ASSERT_NE(outer, nullptr);
    // Removes the outer group from the drawing but leaves it in the undo list, so all the objects
    // still exist in memory while none of their handles may count.
    d.Model().RemoveSelection();
    ASSERT_EQ(d.FigureCount(), 0);

    // None of these writes may reach the kept objects. Had they done so, the undo below would
    // bring back a circle centred at (35, 35) with pen width 9.
    qvFigureScale(inner, 3, -1);
    qvFigureMove(circle, 5, 5);
    qvFigureSetPenWidth(circle, 9);
    EXPECT_EQ(qvFigureGetPointCount(circle), 0);
    EXPECT_EQ(qvFigureGrpGetFigureCount(inner), 0);
    EXPECT_EQ(d.Model().CheckFigureReferences(), "");
    d.UnDo();
    ASSERT_EQ(d.FigureCount(), 1);
    // The same object must return, not a copy, so the pointer is compared as well as the contents.
    EXPECT_EQ(d.FigureAt(0), outer);
    EXPECT_STREQ(qvFigureGetClass(circle), "TCircle");
    qvDoublePoint centre = P(Junk, Junk, Junk);
    qvFigureGetPoint(&centre, circle, 1);
    EXPECT_TRUE(Same(centre, P(30, 30)));
    EXPECT_EQ(qvFigureGetPenWidth(circle), 1);
}

TEST_F(QvFigures, PointNumbersOutOfRangeReadPointOneAndWriteNothing)
{
    TestQuarvel& d = Bind();
    const int32_t h = Polyline();
    TFigure& f = *d.FigureAt(0);
    // The polyline has points 1 to 3, so 0 and 4 are the nearest misses on either side; the two
    // extremes catch arithmetic on the number that would overflow.
    for (int32_t n : {0, -1, 4, 1000, INT32_MIN, INT32_MAX}) {
        qvDoublePoint p = P(Junk, Junk, Junk);
        qvFigureGetPoint(&p, h, n);
        EXPECT_TRUE(Same(p, P(0, 0))) << n;
    }
    qvDoublePoint second{};
    qvFigureGetPoint(&second, h, 2);
    EXPECT_TRUE(Same(second, P(10, 0)));
    qvFigureGetPoint(nullptr, h, 2); // a null out pointer is ignored

    const qvDoublePoint moved = P(3, 4);
    // Numbers below 1 are refused: the count stays 3 and point 1 stays (0, 0). Numbers above the
    // count are treated differently, as the next test shows, since they make the figure grow.
    qvFigureSetPoint(h, 0, &moved);
    qvFigureSetPoint(h, -5, &moved);
    EXPECT_EQ(f.Points.size(), 3u);
    EXPECT_EQ(f.GetPointAt(1), DoublePoint(0, 0));
    // A number far past the end would grow the point array to it.
    qvFigureSetPoint(h, INT32_MAX, &moved);
    // The bound is loose: it only has to rule out growth toward the number asked for, not to fix
    // an exact size.
    EXPECT_LT(f.Points.size(), 100u);
    // A null point leaves point 2 at (10, 0); the same call with a real point then changes it,
    // which shows that the number itself was acceptable.
    qvFigureSetPoint(h, 2, nullptr);
    EXPECT_EQ(f.GetPointAt(2), DoublePoint(10, 0));
    qvFigureSetPoint(h, 2, &moved);
    qvFigureGetPoint(&second, h, 2);
    EXPECT_TRUE(Same(second, moved));
}

// A point set past the last one grows the figure with (0, 0) points: the
// count, the points, the extent and the drawing saved and read back agree.
TEST_F(QvFigures, SettingAPointPastTheEndCountsIt)
{
    Bind();
    QTemporaryDir folder;
    const std::string file = folder.filePath("grown.qvd").toStdString();
    // The figure is made by a function and not stored ready, because every case starts by clearing
    // the drawing and needs a new figure after that.
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        int32_t n;
        std::vector<qvDoublePoint> points; // all of them afterwards
        qvDoubleRect extent;
    };
    // Take the second case: the polyline has 3 points and point 5 is set to (5, 5), so point 4 is
    // filled in as (0, 0) and the count becomes 5. For the line, the extent stays 0, 0, 10, 0
    // although (5, 5) lies outside it. In the third case nothing grows; moving point 3 from (10,
    // 10) to (5, 5) brings the bottom from 10 to 5.
    const Case cases[] = {
        // A line keeps its extent by its two ends.
        {"a line, point 4",
         [&] { return Line(0, 0, 10, 0); },
         4,
         {P(0, 0), P(10, 0), P(0, 0), P(5, 5)},
         {0, 0, 10, 0}},
        {"a polyline, point 5",
         [&] { return Polyline(); },
         5,
         {P(0, 0), P(10, 0), P(10, 10), P(0, 0), P(5, 5)},
         {0, 0, 10, 10}},
        {"a polyline, its last point",
         [&] { return Polyline(); },
         3,
         {P(0, 0), P(10, 0), P(5, 5)},
         {0, 0, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves exactly one figure per case, so the saved file holds one figure and index 0 finds
        // it after loading.
        qvClear(0);
        const int32_t h = c.make();
        const qvDoublePoint p = P(5, 5);
        qvFigureSetPoint(h, c.n, &p);
        // The first pass checks the live figure and then saves and reloads the drawing at its end;
        // the second repeats the same checks on what was read back.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass ? "read back" : "as set");
            // Loading replaces the figures, so the second pass asks for the handle anew by index.
            // Figure indexes start at 0, while the point numbers used below start at 1.
            const int32_t f = pass ? qvFigureGetHandle(0) : h;
            ASSERT_EQ(qvFigureGetPointCount(f), int32_t(c.points.size()));
            for (size_t i = 0; i < c.points.size(); ++i) {
                qvDoublePoint q = P(Junk, Junk, Junk);
                qvFigureGetPoint(&q, f, int32_t(i + 1));
                EXPECT_TRUE(Same(q, c.points[i])) << "point " << i + 1 << ": " << q.X << ", " << q.Y;
            }
            qvDoubleRect r{Junk, Junk, Junk, Junk};
            qvFigureGetRect(&r, f);
            EXPECT_EQ((std::vector<double>{r.Left, r.Top, r.Right, r.Bottom}),
                      (std::vector<double>{c.extent.Left, c.extent.Top, c.extent.Right, c.extent.Bottom}));
            if (pass == 0) {
                qvSaveToFile(0, file.c_str());
                qvLoadFromFile(file.c_str());
                ASSERT_EQ(qvGetPropFigureCount(), 1);
            }
        }
    }
}

// Every point read gives what the by-id operation gives on the drawing the
// call works on (the bound one, or a macro's for the first call made on its
// behalf), written whole; unbound, the record is left alone. Handles that
// count and those that do not, against numbers in range and out of it.
TEST_F(QvFigures, PointReadsGiveWhatTheByIdOperationGives)
{
    TestQuarvel& d = Bind();
    const int32_t polyline = Polyline();
    const int32_t line = Line(1, 2, 3, 4);
    const int32_t text = Text();
    const int32_t picture = Picture();
    // Added as the fifth figure, so it is FigureAt(4). With its points cleared, even number 1 is
    // out of range for it, and there is no first point to fall back on.
    const int32_t emptied = Polyline();
    d.FigureAt(4)->ClearPoints();
    const int32_t undone = Line(5, 6, 7, 8);
    // The pointer is kept because the figure leaves the list on the next line, after which its
    // index no longer leads to it; it is needed to put the figure back at the end.
    TFigure* undoneFigure = d.FigureAt(5);
    ASSERT_TRUE(d.Model().TakeOutFigure(undoneFigure)); // held as an undo step holds it
    const int32_t stale = Line(9, 9, 9, 9);
    // Index 5 is free again once the previous line was taken out, so the figure removed and
    // destroyed here is the one just added, not the one held for undo.
    d.Model().RemoveFigure(d.FigureAt(5)).reset();
    TestQuarvel other;
    const int32_t foreign = foreignLine(other);

    const struct {
        const char* What;
        int32_t Handle;
    } figures[] = {
        {"a polyline", polyline},
        {"a line", line},
        {"a text", text},
        {"a picture", picture},
        {"a figure without points", emptied},
        {"a figure held by an undo step", undone},
        {"a stale handle", stale},
        {"a forged handle", 0x7FFFFFF3},
        {"a handle past every page", -2},
        {"no figure", 0},
        {"a layer's id", int32_t(d.LayerAt(0)->Handle())},
        {"a figure of another drawing", foreign},
    };
    // Numbers 1 to 3 exist on the polyline and 1 to 2 on the line, so a number such as 3 is in
    // range for one figure and out of range for the other.
    const int32_t numbers[] = {1, 2, 3, 4, 5, 0, -1, 1000, INT32_MIN, INT32_MAX};

    // What the by-id operation gives on Drawing, as a record.
    auto expected = [](TQVDrawing& drawing, int32_t handle, int32_t n) {
        // Goes to the adapter directly, past the exported function and its binding, and so does
        // not use up the one call that a TCallScope redirects.
        return hostapi::ToRecord(TFigureAdapter(drawing.Model()).FigureGetPoint(THandle(handle), n));
    };
    // One read through the exported function; Junk where nothing is written.
    auto read = [](int32_t handle, int32_t n) {
        qvDoublePoint p = P(Junk, Junk, Junk);
        qvFigureGetPoint(&p, handle, n);
        // Must come after the real read. Inside a TCallScope only the first exported call works on
        // the macro's drawing, and that has to be the call whose result is returned.
        qvFigureGetPoint(nullptr, handle, n); // ignored
        return p;
    };
    for (const auto& c : figures)
        for (const int32_t n : numbers) {
            SCOPED_TRACE(testing::Message() << c.What << ", point " << n);
            EXPECT_TRUE(Same(read(c.Handle, n), expected(d, c.Handle, n)));
            // On behalf of a macro working on the other drawing: that
            // drawing's figures count, the bound one's do not; the calls
            // after the first are a plug-in's again.
            {
                // The first read inside the scope answers for the other drawing and the second for
                // the bound one again. For the foreign line and number 2 that means (1, 1) first,
                // and then zeros, since the bound drawing does not know the handle.
                hostapi::TCallScope scope(&other);
                EXPECT_TRUE(Same(read(c.Handle, n), expected(other, c.Handle, n)));
                EXPECT_TRUE(Same(read(c.Handle, n), expected(d, c.Handle, n)));
            }
        }
    // Fixed values beside the comparisons above, which would also hold if both sides gave the same
    // wrong point. Number 3 on the two-point line falls back to its point 1, (1, 2).
    EXPECT_TRUE(Same(read(polyline, 3), P(10, 10)));
    EXPECT_TRUE(Same(read(line, 2), P(3, 4)));
    EXPECT_TRUE(Same(read(line, 3), P(1, 2)));

    // Unbound, nothing is written; a macro's call still works on its drawing.
    hostapi::BindPluginControl(nullptr);
    for (const auto& c : figures) {
        SCOPED_TRACE(c.What);
        // Done before the scope is opened, because the scope would give this call a drawing to
        // work on even though none is bound.
        EXPECT_TRUE(Same(read(c.Handle, 2), P(Junk, Junk, Junk)));
        hostapi::TCallScope scope(&d);
        EXPECT_TRUE(Same(read(c.Handle, 2), expected(d, c.Handle, 2)));
    }
    // Returns the figure to its old index, 5. Its handle, which gave no point of its own while the
    // figure was held out, counts again once the drawing is bound, and point 2 reads (7, 8).
    ASSERT_TRUE(d.Model().PutBackFigure(undoneFigure, 5));
    hostapi::BindPluginControl(&d);
    EXPECT_TRUE(Same(read(undone, 2), P(7, 8)));
}

// ---- setters read back by their getters ----------------------------------------------------------------

using TSetInt = void (*)(int32_t, int32_t);
using TGetInt = int32_t (*)(int32_t);
using TSetReal = void (*)(int32_t, double);
using TGetReal = double (*)(int32_t);
using TSetText = void (*)(int32_t, const char*);
using TGetText = const char* (*)(int32_t);

// One setter and getter with the value written and the value expected back. The two differ where
// the interface uses only the low byte: pen style 0x103 reads back as 3, and for a flag 256 reads
// as 0 and 257 as 1.
struct IntPair {
    const char* Name;
    TSetInt Set;
    TGetInt Get;
    int32_t Value;
    int32_t Expected;
};
// There is no separate expected value: a real must come back exactly as it was given, compared
// without tolerance.
struct RealPair {
    const char* Name;
    TSetReal Set;
    TGetReal Get;
    double Value;
};
// The text is compared by content, not by pointer, as the getter may return storage of its own.
struct TextPair {
    const char* Name;
    TSetText Set;
    TGetText Get;
    const char* Value;
};

// Pairs every figure has.
const IntPair CommonInts[] = {
    {"PenColor", qvFigureSetPenColor, qvFigureGetPenColor, 0x123456, 0x123456},
    {"BrushColor", qvFigureSetBrushColor, qvFigureGetBrushColor, 0x00FF00, 0x00FF00},
    {"PenStyle", qvFigureSetPenStyle, qvFigureGetPenStyle, 2, 2},
    {"PenStyle low byte", qvFigureSetPenStyle, qvFigureGetPenStyle, 0x103, 3},
    {"BrushStyle", qvFigureSetBrushStyle, qvFigureGetBrushStyle, 4, 4},
    {"RowStyle", qvFigureSetRowStyle, qvFigureGetRowStyle, 3, 3},
    {"PenWidth", qvFigureSetPenWidth, qvFigureGetPenWidth, 7, 7},
    {"Diagonal", qvFigureSetDiagonal, qvFigureGetDiagonal, 1, 1},
    {"Diagonal 256 is false", qvFigureSetDiagonal, qvFigureGetDiagonal, 256, 0},
    {"LockMove", qvFigureSetLockMove, qvFigureGetLockMove, 257, 1},
    {"LockModify", qvFigureSetLockModify, qvFigureGetLockModify, 1, 1},
};
// 0.75 has an exact binary form, so the exact comparison is fair.
const RealPair CommonReals[] = {
    {"Angle", qvFigureSetAngle, qvFigureGetAngle, 0.75},
};
// The check mark is outside ASCII, so the text also has to survive any conversion on its way in
// and out.
const TextPair CommonTexts[] = {
    {"Info", qvFigureSetInfo, qvFigureGetInfo, "note ✓"},
};

TEST_F(QvFigures, EveryFigureClassTakesTheCommonFields)
{
    TestQuarvel& d = Bind();
    TBitmap bitmap(4, 4);
    // Each entry builds its figure only when the loop reaches it. The names are compared with
    // qvFigureGetClass, so they must match the class names the figures report.
    const struct {
        const char* Class;
        std::function<int32_t()> Make;
    } classes[] = {
        {"TLine", [&] { return Line(); }},
        {"TRectangle",
         [&] {
             return Add(TRectangle::Create(DoublePoint(0, 0), DoublePoint(20, 10), {1, 0, clBlack},
                                           {0, clWhite}, {d.LayerAt(0), true, &d.Model()}));
         }},
        {"TPolyline", [&] { return Polyline(); }},
        {"TEllipse",
         [&] {
             return Add(TEllipse::Create(DoublePoint(30, 30), 10, 5, 0, {1, 0, clBlack}, {0, clWhite},
                                         {d.LayerAt(0), true, &d.Model()}));
         }},
        {"TArc",
         [&] {
             return Add(TArc::Create(1, 50, 50, 10, 0.0, 1.0, 0, clBlack, 1, clWhite, asOpen, d.LayerAt(0),
                                     true, &d.Model()));
         }},
        {"TElpArc",
         [&] {
             return Add(TElpArc::Create(DoublePoint(50, 50), 10, 5, 0.0, 1.0, 0, asOpen, {1, 0, clBlack},
                                        {1, clWhite}, {d.LayerAt(0), true, &d.Model()}));
         }},
        {"TText", [&] { return Text(); }},
        {"TRichText",
         [&] {
             return Add(TRichText::Create(DoublePoint(0, 0), DoublePoint(40, 20), {1, 0, clBlack},
                                          {bsClear, clWhite}, {d.LayerAt(0), true, &d.Model()}));
         }},
        {"TBMPObject", [&] { return Picture(); }},
        {"TBlock", [&] { return Add(TBlock::Create(d.LayerAt(0), &d.Model())); }},
    };
    // A second layer, at index 1, gives the figures somewhere to move to; they are all made on
    // layer 0.
    d.NewLayer("Top");
    const int32_t top = int32_t(d.LayerAt(1)->Handle());
    for (const auto& c : classes) {
        SCOPED_TRACE(c.Class);
        const int32_t h = c.Make();
        EXPECT_STREQ(qvFigureGetClass(h), c.Class);
        // The pairs run in table order on one figure and nothing is reset in between. LockMove and
        // LockModify come last and stay on, so the angle, info and layer writes that follow also
        // show that a locked figure still takes these fields from the host.
        for (const IntPair& pair : CommonInts) {
            pair.Set(h, pair.Value);
            EXPECT_EQ(pair.Get(h), pair.Expected) << pair.Name;
        }
        for (const RealPair& pair : CommonReals) {
            pair.Set(h, pair.Value);
            EXPECT_EQ(pair.Get(h), pair.Value) << pair.Name;
        }
        for (const TextPair& pair : CommonTexts) {
            pair.Set(h, pair.Value);
            EXPECT_STREQ(pair.Get(h), pair.Value) << pair.Name;
            pair.Set(h, nullptr);
            EXPECT_STREQ(pair.Get(h), "") << pair.Name << ": null is the empty text";
        }
        qvFigureSetLayerHandle(h, top);
        EXPECT_EQ(qvFigureGetLayerHandle(h), top);
        // The figure is already on the top layer here, so the check after this tells a refused
        // write from one that falls back to layer 0.
        qvFigureSetLayerHandle(h, 0x7FFFFFF3); // no layer: left alone
        EXPECT_EQ(qvFigureGetLayerHandle(h), top);
    }
}

TEST_F(QvFigures, TextFieldsRoundTrip)
{
    Bind();
    const int32_t t = Text();
    // The order matters: bold is set first and switched off only after the other three styles are
    // on, so the checks after the loop can tell clearing one style from clearing them all. The
    // value 0x100 has a low byte of 0 and therefore means off.
    const IntPair ints[] = {
        {"FontBold", qvFigureSetFontBold, qvFigureGetFontBold, 1, 1},
        {"FontItalic", qvFigureSetFontItalic, qvFigureGetFontItalic, 1, 1},
        {"FontUnderline", qvFigureSetFontUnderline, qvFigureGetFontUnderline, 1, 1},
        {"FontStrike", qvFigureSetFontStrike, qvFigureGetFontStrike, 1, 1},
        {"FontBold off", qvFigureSetFontBold, qvFigureGetFontBold, 0x100, 0},
        {"FontCharset", qvFigureSetFontCharset, qvFigureGetFontCharset, 204, 204},
        {"FontColor", qvFigureSetFontColor, qvFigureGetFontColor, 0x0000FF, 0x0000FF},
    };
    for (const IntPair& pair : ints) {
        pair.Set(t, pair.Value);
        EXPECT_EQ(pair.Get(t), pair.Expected) << pair.Name;
    }
    // The other style bits stay as they were set.
    EXPECT_EQ(qvFigureGetFontItalic(t), 1);
    EXPECT_EQ(qvFigureGetFontStrike(t), 1);
    // A text's font colour is its pen colour.
    EXPECT_EQ(qvFigureGetPenColor(t), 0x0000FF);

    // A fractional size must not be rounded to whole points on the way through.
    qvFigureSetFontSize(t, 7.5);
    EXPECT_EQ(qvFigureGetFontSize(t), 7.5);
    qvFigureSetFontName(t, "DejaVu Serif");
    EXPECT_STREQ(qvFigureGetFontName(t), "DejaVu Serif");
    // The text has characters outside ASCII, which must come back byte for byte; the null that
    // follows is taken as the empty text.
    qvFigureSetText(t, "Grüße");
    EXPECT_STREQ(qvFigureGetText(t), "Grüße");
    qvFigureSetText(t, nullptr);
    EXPECT_STREQ(qvFigureGetText(t), "");
}

TEST_F(QvFigures, TextResultsLiveAsLongAsTheySay)
{
    TestQuarvel& d = Bind();
    const int32_t a = Text();
    const int32_t b = Text();
    d.FigureAt(0)->Name = "first";
    d.FigureAt(1)->Name = "second";
    // The figure's own names: both texts stay readable side by side.
    const char* first = qvFigureGetName(a);
    // The second call must not disturb the text returned by the first, which is why both are
    // compared only after both calls were made.
    const char* second = qvFigureGetName(b);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(second, "second");
    // A built text is the function's own until its next call.
    qvFigureSetFontName(a, "Alpha");
    qvFigureSetFontName(b, "Beta");
    // This pointer is good only until qvFigureGetFontName is called again. The read of the other
    // figure's font therefore comes last, and font is not looked at after it.
    const char* font = qvFigureGetFontName(a);
    EXPECT_STREQ(font, "Alpha");
    EXPECT_STREQ(qvFigureGetText(a), "Hello");
    EXPECT_STREQ(font, "Alpha") << "other functions leave it alone";
    EXPECT_STREQ(qvFigureGetFontName(b), "Beta");
}

TEST_F(QvFigures, PolylineSegmentsRoundTrip)
{
    TestQuarvel& d = Bind();
    const int32_t h = Polyline();
    // The cast to a reference throws if the figure is of another class, so the test cannot go on
    // with a wrong object.
    auto& pl = dynamic_cast<TPolyline&>(*d.FigureAt(0));
    qvFigureSetClosed(h, 1);
    EXPECT_EQ(qvFigureGetClosed(h), 1);
    qvFigureSetClosed(h, 0);
    EXPECT_EQ(qvFigureGetClosed(h), 0);

    const int32_t segments = pl.SegmentCount();
    ASSERT_GE(segments, 2);
    const qvDoublePoint c1 = P(1, 2), c2 = P(3, 4);
    // Both control points of segment 1 are written in one call; the getter's last argument picks
    // one of them, 0 the first and True the second. Since 257 is 0x101, its low byte is 1 and it
    // picks the second.
    qvFigureSetControlPoints(h, 1, &c1, &c2);
    qvDoublePoint got = P(Junk, Junk, Junk);
    qvFigureGetControlPoint(&got, h, 1, 0);
    EXPECT_TRUE(Same(got, c1));
    qvFigureGetControlPoint(&got, h, 1, 257); // the low byte: True
    EXPECT_TRUE(Same(got, c2));
    qvFigureSetControlPoints(h, 1, nullptr, &c2); // a null point does nothing

    // Type 0 comes last, so segment 2 ends as it must for the checks further down, and the loop
    // also shows that a type can be taken back.
    for (int32_t kind : {1, 2, 0}) {
        qvFigureSetSegmentType(h, 2, kind);
        EXPECT_EQ(qvFigureGetSegmentType(h, 2), kind);
    }
    // Segment numbers outside 1..count: the default, and nothing written.
    for (int32_t n : {0, -1, segments + 1}) {
        // Refilled for every number, so that zeros left by the round before cannot pass for a
        // fresh write.
        got = P(Junk, Junk, Junk);
        qvFigureGetControlPoint(&got, h, n, 0);
        EXPECT_TRUE(Same(got, P(0, 0))) << n;
        EXPECT_EQ(qvFigureGetSegmentType(h, n), 0);
        qvFigureSetSegmentType(h, n, 1);
        qvFigureInvertArcSegment(h, n);
    }
    // Segment numbers in the interface start at 1 and the array starts at 0, so Segments[0] is the
    // segment numbered 1 in the call below.
    const bool inverted = pl.Segments[0].Inverted;
    qvFigureInvertArcSegment(h, 1);
    EXPECT_NE(pl.Segments[0].Inverted, inverted);

    // The conversions act on the whole figure; segment 1 stands for the rest, going to type 1 and
    // back to 0.
    qvFigureConvertPLBezier(h);
    EXPECT_EQ(qvFigureGetSegmentType(h, 1), 1);
    qvFigureConvertPLPolyline(h);
    EXPECT_EQ(qvFigureGetSegmentType(h, 1), 0);
}

TEST_F(QvFigures, ArcsEllipsesAndLineJoins)
{
    TestQuarvel& d = Bind();
    const int32_t arc = Add(TArc::Create(1, 50, 50, 10, 0.0, 1.0, 0, clBlack, 1, clWhite, asOpen, d.LayerAt(0),
                                         true, &d.Model()));
    const int32_t elpArc = Add(TElpArc::Create(DoublePoint(50, 50), 12, 6, 0.0, 1.0, 0, asOpen,
                                               {1, 0, clBlack}, {1, clWhite}, {d.LayerAt(0), true, &d.Model()}));
    const int32_t ellipse = Add(TEllipse::Create(DoublePoint(30, 30), 10, 5, 0, {1, 0, clBlack}, {0, clWhite},
                                                 {d.LayerAt(0), true, &d.Model()}));
    // Both arc classes, circular and elliptical, must answer the same functions in the same way.
    for (int32_t h : {arc, elpArc}) {
        qvFigureSetArcAngles(h, 0.25, 2.0);
        EXPECT_EQ(qvFigureGetArcSAngle(h), 0.25);
        EXPECT_EQ(qvFigureGetArcFAngle(h), 2.0);
        qvFigureSetArcStyle(h, 2);
        EXPECT_EQ(qvFigureGetArcStyle(h), 2);
        // 0x101 is cut to its low byte, 1, so the style changes from the 2 set before and is not
        // refused.
        qvFigureSetArcStyle(h, 0x101);
        EXPECT_EQ(qvFigureGetArcStyle(h), 1);
        // Inverting twice must lead back to the start angle set above; a single inversion is not
        // pinned to any particular angle.
        qvFigureInvertArc(h);
        qvFigureInvertArc(h);
        EXPECT_EQ(qvFigureGetArcSAngle(h), 0.25);
    }
    EXPECT_EQ(qvFigureGetElpALen(ellipse), 10.0);
    EXPECT_EQ(qvFigureGetElpBLen(ellipse), 5.0);
    EXPECT_EQ(qvFigureGetElpALen(elpArc), 12.0);
    EXPECT_EQ(qvFigureGetElpBLen(elpArc), 6.0);
    // A circular arc is not asked for half axes, and an ellipse has no start angle; each gives 0
    // although the handle itself is good.
    EXPECT_EQ(qvFigureGetElpALen(arc), 0.0);
    EXPECT_EQ(qvFigureGetArcSAngle(ellipse), 0.0);
    EXPECT_EQ(qvFigureGetRadius(arc), 10.0);

    const int32_t a = Line(0, 0, 10, 0);
    const int32_t b = Line(10, 0, 20, 0);
    qvFigureSetJoin1(a, b);
    EXPECT_EQ(qvFigureGetJoin1(a), b);
    qvFigureSetJoin2(a, b);
    EXPECT_EQ(qvFigureGetJoin2(a), b);
    // Handle 0 removes the join, so it is a real value here and not an error.
    qvFigureSetJoin1(a, 0);
    EXPECT_EQ(qvFigureGetJoin1(a), 0);
    // A polyline is a line too; a figure cannot join itself.
    const int32_t pl = Polyline();
    qvFigureSetJoin2(pl, a);
    EXPECT_EQ(qvFigureGetJoin2(pl), a);
    // The refusal is silent: the join stays empty and reads 0, while the second join set just
    // above is a valid one.
    qvFigureSetJoin1(pl, pl);
    EXPECT_EQ(qvFigureGetJoin1(pl), 0);
    // An arc joins nothing.
    qvFigureSetJoin1(arc, a);
    EXPECT_EQ(qvFigureGetJoin1(arc), 0);
}

TEST_F(QvFigures, GroupsBlocksPicturesAndRichText)
{
    TestQuarvel& d = Bind();
    const int32_t a = Line(0, 0, 10, 10);
    const int32_t b = Line(20, 0, 30, 10);
    d.SelectFigure(d.FigureAt(0));
    d.SelectFigure(d.FigureAt(1));
    // Grouping takes both lines off the top level of the drawing but keeps their handles, so a and
    // b are found again as members 0 and 1. Member indexes start at 0, and index 2, one past the
    // end, gives 0.
    const int32_t g = int32_t(d.GroupSelection()->UserHandle());
    EXPECT_EQ(qvFigureGrpGetFigureCount(g), 2);
    EXPECT_EQ(qvFigureGrpGetFigureHandle(g, 0), a);
    EXPECT_EQ(qvFigureGrpGetFigureHandle(g, 1), b);
    EXPECT_EQ(qvFigureGrpGetFigureHandle(g, 2), 0);
    // Only top-level figures are counted here: the group is figure 0 and its members do not
    // appear, so index 1 gives no figure.
    EXPECT_EQ(qvFigureGetHandle(0), g);
    EXPECT_EQ(qvFigureGetHandle(1), 0);
    qvFigureGrpSetCombined(g, 1);
    EXPECT_EQ(qvFigureGrpGetCombined(g), 1);
    qvFigureGrpSetCombined(g, 0);
    EXPECT_EQ(qvFigureGrpGetCombined(g), 0);
    // The two lines go back to the top level, giving two figures again, and g stops being a handle
    // that counts.
    qvFigureGrpUngroup(g);
    EXPECT_EQ(d.FigureCount(), 2);
    EXPECT_EQ(qvFigureGrpGetFigureCount(g), 0) << "the emptied group is gone";

    auto block = TBlock::Create(d.LayerAt(0), &d.Model());
    // The name is set while the block is still held here, because Add takes the pointer over.
    block->BlockName = "door";
    const int32_t k = Add(std::move(block));
    EXPECT_STREQ(qvFigureBlockGetBlockname(k), "door");
    // A block is a group too.
    qvFigureGrpSetCombined(k, 1);
    EXPECT_EQ(qvFigureGrpGetCombined(k), 1);
    EXPECT_STREQ(qvFigureBlockGetBlockname(a), "") << "a line is no block";

    const int32_t pic = Picture();
    EXPECT_STREQ(qvFigureGetClass(pic), "TBMPObject");
    qvFigureSetTransparent(pic, 1);
    EXPECT_EQ(qvFigureGetTransparent(pic), 1);
    qvFigureSetTransparent(pic, 0);
    EXPECT_EQ(qvFigureGetTransparent(pic), 0);

    const int32_t rich = Add(TRichText::Create(DoublePoint(0, 0), DoublePoint(40, 20), {1, 0, clBlack},
                                               {bsClear, clWhite}, {d.LayerAt(0), true, &d.Model()}));
    // The line break must survive: the text comes back as two lines joined by a single newline,
    // with nothing added at the end.
    qvFigureSetRichText(rich, "first\nsecond");
    EXPECT_STREQ(qvFigureGetRichText(rich), "first\nsecond");
}

TEST_F(QvFigures, BitmapFilesSaveLoadAndAMissingFolder)
{
    TestQuarvel& d = Bind();
    const int32_t pic = Picture();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent folders do not exist, and saving must not create them; the check on the folder's
    // entries would find "no" if it did.
    const std::string missing = dir.filePath("no/such/folder/pic.bmp").toStdString();
    qvFigureSaveBitmapToFile(pic, missing.c_str()); // returns normally
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "no partial file";

    const std::string file = dir.filePath("pic.bmp").toStdString();
    qvFigureSaveBitmapToFile(pic, file.c_str());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));

    // Starts at 2 by 3, so a size of 8 by 6 after loading can only come from the file. It is the
    // second figure, hence FigureAt(1) below.
    const int32_t other =
        Add(TBMPObject::CreateFromBitmap(TBitmap(2, 3), 0, 0, d.LayerAt(0), true, &d.Model()));
    qvFigureLoadBitmapFromFile(other, file.c_str());
    auto& loaded = dynamic_cast<TBMPObject&>(*d.FigureAt(1));
    // The bitmap is reached through the figure each time and not kept in a pointer, as loading may
    // replace the object.
    ASSERT_NE(loaded.Bitmap, nullptr);
    EXPECT_EQ(loaded.Bitmap->Width(), 8);
    EXPECT_EQ(loaded.Bitmap->Height(), 6);
    // A file that is not there leaves the picture as it was.
    qvFigureLoadBitmapFromFile(other, missing.c_str());
    ASSERT_NE(loaded.Bitmap, nullptr);
    EXPECT_EQ(loaded.Bitmap->Width(), 8);

    // These calls only have to return; the resulting pixels are not compared.
    qvFigureFlipHorz(pic);
    qvFigureFlipVert(pic);
    qvFigureSkewBitmap(pic);
    qvFigureSaveBitmapToFile(pic, nullptr); // the empty name: refused quietly
}

TEST_F(QvFigures, GeometryTestsAndTransforms)
{
    TestQuarvel& d = Bind();
    const int32_t h = Line(10, 10, 30, 20);
    TFigure& f = *d.FigureAt(0);

    // The centre is the middle of the two ends: (10 + 30) / 2 = 20 and (10 + 20) / 2 = 15.
    qvDoublePoint centre = P(Junk, Junk, Junk);
    qvFigureGetCenter(&centre, h);
    EXPECT_TRUE(Same(centre, P(20, 15)));
    qvDoubleRect r{};
    qvFigureGetRect(&r, h);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 30);
    // Smallest and largest are compared because the test does not depend on which of Top and
    // Bottom holds the lower number.
    EXPECT_EQ(std::min(r.Top, r.Bottom), 10);
    EXPECT_EQ(std::max(r.Top, r.Bottom), 20);

    // The first point is the middle of the line, the second shares its X but lies 40 away from the
    // line's lowest or highest end, well clear of any click tolerance meant for near misses.
    const qvDoublePoint on = P(20, 15), off = P(20, 60);
    EXPECT_EQ(qvFigureTestPoint(h, &on), 1);
    EXPECT_EQ(qvFigureTestPoint(h, &off), 0);
    EXPECT_EQ(qvFigureTestPoint(h, nullptr), 0);
    const qvDoubleRect around{0, 0, 50, 50}, apart{100, 100, 120, 120};
    EXPECT_EQ(qvFigureTestRect(h, &around), 1);
    EXPECT_EQ(qvFigureTestRect(h, &apart), 0);

    qvFigureMove(h, 5, -5);
    EXPECT_EQ(f.GetPointAt(1), DoublePoint(15, 5));
    // Scaling works about the figure's own centre, so after the move from 20 to 25 the centre's X
    // must stay 25 while the line doubles in length.
    qvFigureScale(h, 2, 2);
    qvFigureGetCenter(&centre, h);
    EXPECT_NEAR(centre.X, 25, 1e-9);
    const qvDoublePoint origin = P(0, 0);
    // From here the centre's X can be followed by hand: 25 halves to 12.5 about the origin, the
    // half turn makes it -12.5, the turn by 0 keeps it, and the mirror gives 12.5 again. The test
    // itself asks only that the coordinates remain finite.
    qvFigureScaleByPoint(h, 0.5, 0.5, &origin);
    qvFigureRotateByPoint(h, M_PI, &origin);
    qvFigureRotate(h, 0.0);
    const qvDoublePoint m1 = P(0, -100), m2 = P(0, 100);
    qvFigureMirror(h, &m1, &m2); // back across the Y axis
    // A mirror axis needs both points; with one of them null the call has to return without using
    // it.
    qvFigureMirror(h, nullptr, &m2);
    EXPECT_TRUE(std::isfinite(f.GetPointAt(1).X));

    // Device points follow the view's own conversion; Z is kept.
    const qvDoublePoint world = P(40, 30, 7);
    qvDoublePoint device = P(Junk, Junk, Junk);
    qvGetDCPoint(&device, &world);
    // ConvertPoint changes its arguments in place. Taking the expected values from the same engine
    // keeps the test independent of the current zoom and offset. Z is expected as the 7 passed in,
    // not as the engine's result.
    double x = 40, y = 30, z = 0;
    d.Engine().ConvertPoint(x, y, z);
    EXPECT_TRUE(Same(device, P(x, y, 7)));
    qvFigureGetDCPoint(&device, h, 1);
    const TDoublePoint first = f.GetPointAt(1);
    // Loaded again with the figure's first point, since the conversion above has overwritten all
    // three variables.
    x = first.X, y = first.Y, z = 0;
    d.Engine().ConvertPoint(x, y, z);
    EXPECT_EQ(device.X, x);
    EXPECT_EQ(device.Y, y);
    EXPECT_EQ(qvGetDCLen(10), Round(d.Engine().ConvertedDim(10)));
    // A length that is not a number cannot be rounded to an integer, so it has to give 0.
    EXPECT_EQ(qvGetDCLen(NAN), 0);
}

// A figure the host changes is found at its new place by the next click,
// with no repaint in between, and the drawing is marked changed; the
// host's figure writes record no undo step, and a write that applies to no
// field of the figure marks nothing.
TEST_F(QvFigures, FigureWritesReachTheClickIndexAndTheChangedFlag)
{
    TestQuarvel& d = Bind();
    // Lines spread over the page, so that the index has cells apart.
    for (double x : {0.0, 60.0, 120.0, 180.0})
        Line(x, 280, x + 5, 285);
    const qvDoublePoint origin = P(0, 0), centre = P(100, 100), axis1 = P(0, 150), axis2 = P(1, 150);
    // Each click lies on the line only after its write. The move takes (10, 10)-(20, 10) to (160,
    // 110)-(170, 110), clicked at 165. Setting point 2 gives (10, 20)-(60, 150), whose middle is
    // (35, 85). Scaling X by 40 turns 4..5 into 160..200. The half turn about (100, 100) sends
    // (10, 50) to (190, 150). The mirror at Y 150 sends 60 to 240.
    struct {
        const char* name;
        TDoublePoint from, to; // the line before
        std::function<void(int32_t)> write;
        TDoublePoint click; // on the line after, far from it before
    } const cases[] = {
        {"qvFigureMove", DoublePoint(10, 10), DoublePoint(20, 10),
         [](int32_t h) { qvFigureMove(h, 150, 100); }, DoublePoint(165, 110)},
        {"qvFigureSetPoint", DoublePoint(10, 20), DoublePoint(20, 20),
         [](int32_t h) {
             const qvDoublePoint p = P(60, 150);
             qvFigureSetPoint(h, 2, &p);
         },
         DoublePoint(35, 85)},
        {"qvFigureScaleByPoint", DoublePoint(4, 40), DoublePoint(5, 40),
         [&](int32_t h) { qvFigureScaleByPoint(h, 40, 1, &origin); }, DoublePoint(180, 40)},
        {"qvFigureRotateByPoint", DoublePoint(10, 50), DoublePoint(20, 50),
         [&](int32_t h) { qvFigureRotateByPoint(h, M_PI, &centre); }, DoublePoint(185, 150)},
        {"qvFigureMirror", DoublePoint(10, 60), DoublePoint(20, 60),
         [&](int32_t h) { qvFigureMirror(h, &axis1, &axis2); }, DoublePoint(15, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from earlier cases stay in the drawing, so a new case needs a click position that
        // no line left by the others covers.
        const int32_t h = Line(c.from.X, c.from.Y, c.to.X, c.to.Y);
        // Making the line may itself leave undo steps and a changed flag; both are cleared so that
        // what is found after the write is due to the write alone.
        d.ClearUndoList();
        d.Updated = false;
        // Nothing lies there yet: this click indexes the figures as they lie.
        ASSERT_EQ(qvSelectByPoint(0, c.click.X, c.click.Y, 0), 0);
        // Follows directly on a click that found nothing, with no repaint between, so the next
        // click succeeds only if the write itself brought the index up to date.
        c.write(h);
        EXPECT_TRUE(d.Updated);
        EXPECT_EQ(d.Model().UndoStepCount(), 0);
        EXPECT_EQ(qvSelectByPoint(0, c.click.X, c.click.Y, 0), 1);
        EXPECT_EQ(qvFigureGetSelected(h), 1);
    }

    // A field of the line is a change; a text's field on a line, or a
    // handle that does not count, is none.
    const int32_t h = Line(100, 100, 110, 110);
    // Reset once for the four calls below. None of them applies: a line has no text or font size
    // and is no picture to flip, and handle 0 is no figure.
    d.Updated = false;
    qvFigureSetText(h, "none");
    qvFigureSetFontSize(h, 12);
    qvFigureFlipHorz(h);
    qvFigureSetPenColor(0, 255);
    EXPECT_FALSE(d.Updated);
    const uint8_t data[] = {1, 2, 3};
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"qvFigureSetPenColor", [&] { qvFigureSetPenColor(h, 255); }},
        {"qvSetBlockInfo", [&] { qvSetBlockInfo(h, "info"); }},
        {"qvSetFigureCustomStream", [&] { qvSetFigureCustomStream(h, sizeof data, data); }},
    };
    // The flag is lowered before every change, or the first one would make the later checks pass
    // by itself.
    for (const auto& [name, change] : changes) {
        d.Updated = false;
        change();
        EXPECT_TRUE(d.Updated) << name;
    }
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

TEST_F(QvFigures, SelectionAndRegions)
{
    TestQuarvel& d = Bind();
    const int32_t h = Line();
    const int32_t other = Line(20, 20, 30, 30);
    qvFigureSelect(h);
    EXPECT_EQ(qvFigureGetSelected(h), 1);
    qvFigureDeSelect(h);
    EXPECT_EQ(qvFigureGetSelected(h), 0);
    // Selecting for rotation counts as selected too, so the getter does not tell the two kinds
    // apart.
    qvFigureSelectAsRotate(h);
    EXPECT_EQ(qvFigureGetSelected(h), 1);
    qvFigureDeSelect(h);

    const HRGN region = CreateRectRgn(0, 0, 10, 10);
    // The figure becomes the region's owner here. A region has one owner at most, which is why
    // giving the same handle to the second figure below is refused.
    qvFigureSetRgnHandle(h, int32_t(region));
    EXPECT_EQ(qvFigureGetRgnHandle(h), int32_t(region));
    // Owned by the first figure already, or no region at all: refused.
    qvFigureSetRgnHandle(other, int32_t(region));
    EXPECT_NE(qvFigureGetRgnHandle(other), int32_t(region));
    qvFigureSetRgnHandle(other, 0x7FFFFFF1);
    EXPECT_NE(qvFigureGetRgnHandle(other), 0x7FFFFFF1);
    (void)d;
}

} // namespace
} // namespace orvane::test
