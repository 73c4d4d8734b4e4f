// Angle dimensions: the label in whole degrees, creation from the arc tool,
// drawing through the engine's renderer, the guide handle and the radius
// drag, the popup (which refreshes the figure), copies and the record; and
// the end contact of two figures.

#include "RecordingDrawing.h"

#include "figures/ArcDimLine.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

constexpr double pi = std::numbers::pi;
// The degree sign as its two UTF-8 bytes, so the expected text does not depend on the source
// encoding. Being a std::string, it can be joined to a plain char pointer with +.
const std::string Degree = "\xC2\xB0";

class ArcDims : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }
    RecordingDrawing d;

    // Places an arc with its centre at (50, 40) on layer 0; s and f are the start and end angles
    // in radians. The tests use the returned pointer without ever deleting it.
    TArcDimLine* Add(double radius, double s, double f)
    {
        return d.Add(TArcDimLine::Create(d.LayerAt(0), &d, true, 50, 40, radius, s, f));
    }
};

TEST_F(ArcDims, TheLabelIsTheSweptAngleInWholeDegrees)
{
    const double degree = pi / 180;
    // The sweep runs from s to f and wraps through zero: 270 to 90 degrees gives -180 + 360 = 180.
    // Equal angles mean a full circle, not 0. Halves go to the even number, so 0.5, 1.5 and 2.5
    // become 0, 2 and 2.
    struct Case {
        double s, f;
        const char* degrees;
    } cases[] = {
        {0, pi / 2, "90"},
        {3 * pi / 2, pi / 2, "180"},
        {1, 1, "360"},
        {0, 0.5 * degree, "0"},
        {0, 1.5 * degree, "2"},
        {0, 2.5 * degree, "2"},
    };
    for (const Case& c : cases) {
        auto* a = Add(20, c.s, c.f);
        EXPECT_EQ(a->LabelText(), c.degrees + Degree) << c.s << " " << c.f;
    }
    auto* a = Add(20, 0, pi);
    a->Prefix = "A=";
    EXPECT_EQ(a->LabelText(), "A=180" + Degree);
    // With AutoLabel off the text stops following the angle, and the prefix set above is left out
    // too.
    a->AutoLabel = false;
    EXPECT_EQ(a->LabelText(), "Label");
}

TEST_F(ArcDims, CreatedWithTheArcToolTheGuidesReachTheCentre)
{
    // The centre comes from CreateTracer. The click at (40, 10) fixes the radius, 30, and the
    // start angle, 0; the one at (10, 40) fixes the end angle, 90 degrees, and returns true
    // because nothing more is needed.
    auto tracer = TArcDimLine::Class().CreateTracer(10, 10);
    ASSERT_NE(dynamic_cast<TArcDimLine*>(tracer.get()), nullptr);
    EXPECT_FALSE(tracer->InDrawing);
    EXPECT_EQ(tracer->PenColor, TColor(65280));
    tracer->TraceMove(1, 40, 10);
    EXPECT_FALSE(tracer->TraceClick(2, 40, 10));
    EXPECT_TRUE(tracer->TraceClick(3, 10, 40));
    auto figure = TArcDimLine::Class().CreateFromTracer(&d, d.LayerAt(1), *tracer);
    auto* a = dynamic_cast<TArcDimLine*>(figure.get());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->InDrawing);
    EXPECT_EQ(a->Layer, d.LayerAt(1));
    EXPECT_DOUBLE_EQ(a->Radius, 30);
    // A guide as long as the radius runs from the arc right to the centre.
    EXPECT_DOUBLE_EQ(a->GuideLength, 30);
    EXPECT_NEAR(a->ArcFAngle - a->ArcSAngle, pi / 2, 1e-12);
    // The finished figure does not take over the tracer's pen colour.
    EXPECT_EQ(a->PenColor, TColor(0));
    EXPECT_EQ(a->BrushStyle, 1);
    EXPECT_EQ(a->LabelText(), "90" + Degree);
    std::string type;
    a->GetTypeName(type);
    EXPECT_EQ(type, "ArcDimLine");
}

TEST_F(ArcDims, DrawsThroughTheRendererAndKeepsTheArcEnds)
{
    auto* a = Add(20, 0, pi / 2);
    TRecordingCanvas recorder;
    // The engine draws into whichever canvas is set, so the recorder is swapped in for one Draw
    // and the drawing's own canvas put back before the real drawing below.
    d.engine.SetCanvas(recorder);
    a->Draw(d.engine, false);
    d.engine.SetCanvas(d.canvas);
    std::string texts;
    // The texts of the calls are joined, so the check does not depend on which call carries the
    // label.
    for (const auto& call : recorder.Calls())
        texts += call.text;
    EXPECT_NE(texts.find("90" + Degree), std::string::npos) << texts;
    // Points 2 and 3 are the arc's ends. With centre (50, 40) and radius 20, angle 0 gives (70,
    // 40) and 90 degrees gives (50, 60); drawing must not shift them.
    EXPECT_NEAR(a->GetPointAt(2).X, 70, 0.01);
    EXPECT_NEAR(a->GetPointAt(2).Y, 40, 0.01);
    EXPECT_NEAR(a->GetPointAt(3).X, 50, 0.01);
    EXPECT_NEAR(a->GetPointAt(3).Y, 60, 0.01);
    // Drawn for real: its region is hit on the arc.
    a->Draw(d.engine, false);
    EXPECT_TRUE(a->HitTest(50 + 20 * std::cos(pi / 4), 40 + 20 * std::sin(pi / 4)));
    EXPECT_FALSE(a->HitTest(10, 10));

    // A figure outside the drawing (a tracer) shows no label.
    auto tracer = TArcDimLine::Create(nullptr, nullptr, false, 50, 40, 20, 0, pi / 2);
    // Without this the label recorded from the first figure would still be in the list and fail
    // the loop below.
    recorder.Clear();
    d.engine.SetCanvas(recorder);
    tracer->Draw(d.engine, false);
    d.engine.SetCanvas(d.canvas);
    for (const auto& call : recorder.Calls())
        EXPECT_TRUE(call.text.empty());
}

TEST_F(ArcDims, GuideAndRadiusHandles)
{
    auto* a = Add(30, 0, pi / 2);
    a->Select();
    TModPoint* guide = nullptr;
    TModPoint* radius = nullptr;
    // Handles are found by Index, not by their place in the list: 4 drags the radius, 5 the guide.
    for (TModPoint* h : a->Handles) {
        if (h->Index == 5)
            guide = h;
        if (h->Index == 4)
            radius = h;
    }
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(guide->Kind, hkAxis);
    EXPECT_EQ(guide->Color, TColor(255));
    EXPECT_DOUBLE_EQ(guide->Size, 2.0);
    // The guide handle sits on the middle angle of the arc, 45 degrees, 20 from the centre: the
    // radius of 30 less a guide of 10.
    EXPECT_NEAR(guide->Point.X, 50 + 20 * std::cos(pi / 4), 1e-9);
    EXPECT_NEAR(guide->Point.Y, 40 + 20 * std::sin(pi / 4), 1e-9);

    // The guide handle dragged to 20 mm from the centre.
    a->ApplyHandleDrag(&d, guide, nullptr, 50, 60, 0);
    EXPECT_DOUBLE_EQ(a->GuideLength, 10);
    // The radius from 30 to 25: a guide that reached the centre still does,
    // a shorter one stays.
    struct Case {
        double guide, expected;
    } cases[] = {{30, 25}, {10, 10}};
    // One figure serves both cases, so radius and guide are set afresh. The drag to (75, 40) is 25
    // from the centre and gives the new radius. The handle pointer was fetched before the first
    // drag, so ApplyHandleDrag must leave that handle alive.
    for (const Case& c : cases) {
        a->Radius = 30;
        a->GuideLength = c.guide;
        a->ApplyHandleDrag(&d, radius, nullptr, 75, 40, 0);
        EXPECT_DOUBLE_EQ(a->Radius, 25);
        EXPECT_DOUBLE_EQ(a->GuideLength, c.expected);
    }
    // Handles are built on selection, so the figure is deselected before DrawGuides changes and
    // selected again to get a new set, now without the guide handle.
    a->Deselect();
    a->DrawGuides = false;
    a->Select();
    for (TModPoint* h : a->Handles)
        EXPECT_NE(h->Index, 5);
}

TEST_F(ArcDims, PopupClicksRefreshTheFigure)
{
    auto* a = Add(20, 0, pi / 2);
    TPopupItems menu;
    int id = 10;
    a->AddPopupItems(menu, id);
    // The id is passed by reference and moves on past the ids used. Five items take 10 to 14; the
    // sixth entry, "Dim Position", only heads a submenu and keeps Tag 0.
    EXPECT_EQ(id, 15);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[1].Caption, "Dim Position");
    EXPECT_EQ(menu[1].Tag, 0);
    EXPECT_EQ(menu[2].Level, 1);
    EXPECT_TRUE(menu[2].Checked);

    // The clicks add up on one figure, so their order matters: 12 comes before 11 because position
    // 0 is already set at the start. Item 13 swaps the two angles, so exact comparison is right.
    struct Case {
        int tag;
        std::function<bool(const TArcDimLine&)> check;
    } cases[] = {
        {10, [](const TArcDimLine& f) { return !f.DrawGuides; }},
        {12, [](const TArcDimLine& f) { return f.DimPosition == 1; }},
        {11, [](const TArcDimLine& f) { return f.DimPosition == 0; }},
        {13, [](const TArcDimLine& f) { return f.ArcSAngle == pi / 2 && f.ArcFAngle == 0; }},
        {14, [](const TArcDimLine& f) { return !f.AutoLabel; }},
    };
    for (const Case& c : cases) {
        // Drawing first gives the figure a region, and ShapeChanged is cleared, so the dropped
        // region and the raised flag below can only come from the click.
        a->Draw(d.engine, false);
        ASSERT_NE(a->RgnHandle, 0u);
        a->ShapeChanged = false;
        a->PopupItemClick(c.tag);
        EXPECT_TRUE(c.check(*a)) << c.tag;
        EXPECT_EQ(a->RgnHandle, 0u) << c.tag;
        EXPECT_TRUE(a->ShapeChanged) << c.tag;
    }
}

TEST_F(ArcDims, RecordAndCloneKeepEveryField)
{
    // The settings differ from what a new figure shows in the tests above, such as AutoLabel on,
    // guides drawn and DimPosition 0, so a field lost on the way is noticed.
    auto* a = Add(20, 0.25, 2.5);
    a->Label = "L";
    a->Prefix = "P";
    a->Suffix = "S";
    a->AutoLabel = false;
    a->FontName = "DejaVu Sans";
    a->Height = 6.5;
    a->Bold = true;
    a->Italic = true;
    a->DimPosition = 1;
    a->GuideLength = 7;
    a->DrawGuides = false;
    a->ArcStyle = asPie;
    // A failed ASSERT in here leaves only the lambda; the test itself goes on.
    auto check = [&](TFigure* figure) {
        auto* r = dynamic_cast<TArcDimLine*>(figure);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Label, "L");
        EXPECT_EQ(r->Prefix, "P");
        EXPECT_EQ(r->Suffix, "S");
        EXPECT_FALSE(r->AutoLabel);
        EXPECT_EQ(r->FontName, "DejaVu Sans");
        EXPECT_DOUBLE_EQ(r->Height, 6.5);
        EXPECT_TRUE(r->Bold && r->Italic);
        EXPECT_EQ(r->DimPosition, 1);
        EXPECT_DOUBLE_EQ(r->GuideLength, 7);
        EXPECT_FALSE(r->DrawGuides);
        EXPECT_DOUBLE_EQ(r->Radius, 20);
        EXPECT_DOUBLE_EQ(r->ArcSAngle, 0.25);
        EXPECT_DOUBLE_EQ(r->ArcFAngle, 2.5);
        EXPECT_EQ(r->ArcStyle, asPie);
        EXPECT_EQ(r->GetPointAt(1), DoublePoint(50, 40));
    };
    const auto bytes = FigureRecordBytes(*a);
    TMemoryStream s{std::span<const uint8_t>(bytes)};
    auto back = ReadFigure(s, d.LayerAt(0), &d, true);
    check(back.get());
    // Writing the figure again must give the same bytes, which also covers stored fields that the
    // check does not name.
    EXPECT_EQ(FigureRecordBytes(*back), bytes);
    auto copy = a->Clone();
    check(copy.get());
    EXPECT_EQ(copy->Layer, d.LayerAt(0));
}

TEST_F(ArcDims, EndPointContactComparesStartAndEndPoints)
{
    auto line = [&](double x1, double y1, double x2, double y2) {
        return TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, d.LayerAt(0), true, &d);
    };
    auto a = line(0, 0, 10, 0);
    // Starts 0.01 away from the end of a, close enough to count as touching.
    auto b = line(10, 0.01, 20, 0);
    auto same = line(0, 0, 10, 0);
    auto reversed = line(10, 0, 0, 0);
    auto apart = line(0, 5, 10, 5);
    // The result is seen from the first figure: 1 when its start touches an end of the other, 2
    // when its end does, 3 for both and 0 for none. Swapping the arguments therefore turns 2 into
    // 1.
    EXPECT_EQ(EndPointContact(*a, *b), 2);
    EXPECT_EQ(EndPointContact(*b, *a), 1);
    EXPECT_EQ(EndPointContact(*a, *same), 3);
    EXPECT_EQ(EndPointContact(*a, *reversed), 3);
    EXPECT_EQ(EndPointContact(*a, *apart), 0);
    EXPECT_EQ(ArcEndsTouch(*a, *b), 2);

    // An arc's ends are its points 2 and 3, a polyline's its first and last.
    auto arc = TArcDimLine::Create(nullptr, nullptr, true, 0, 0, 10, 0, pi / 2);
    TDoublePoint p;
    arc->GetStartPoint(p);
    EXPECT_EQ(p, arc->GetPointAt(2));
    // With five points the last one is neither point 2 nor point 3, so the arc's rule for its ends
    // would give a wrong answer here.
    auto poly = TPolyline::Create({DoublePoint(0, 10), DoublePoint(1, 1), DoublePoint(2, 2), DoublePoint(3, 3),
                                   DoublePoint(10, 0)},
                                  1, 0, 0, 1, 0, 0, false, nullptr, true, nullptr);
    poly->GetEndPoint(p);
    EXPECT_EQ(p, DoublePoint(10, 0));
    // The ends meet crosswise: the polyline starts at (0, 10), where the arc ends, and ends at
    // (10, 0), where the arc starts.
    EXPECT_EQ(EndPointContact(*poly, *arc), 3);
}

} // namespace
} // namespace orvane::test
