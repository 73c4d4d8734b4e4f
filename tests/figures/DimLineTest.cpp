// The dimension figures: labels from the map scale and ruler system, the
// creation protocol, drawing through the engine's renderers, hit regions,
// handles, transforms, the popup, the record and damaged records.

#include "tests/support/FakeDrawing.h"

#include "figures/DimLine.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/RecordingCanvas.h"
#include "platform/Strings.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

// Expected numbers are written with '.'; the labels use the system's mark.
std::string Localised(std::string text)
{
    // Every full stop is replaced, so an expected text must not hold one that is not a decimal
    // mark.
    std::replace(text.begin(), text.end(), '.', SystemDecimalSeparator());
    return text;
}

std::unique_ptr<TFigure> ReadBack(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    // With a drawing the figure goes on its layer 0, without one it has neither layer nor drawing.
    // An exception from a record that is cut off passes through to the caller.
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    return ReadFigure(stream, drawing ? drawing->LayerAt(0) : nullptr, drawing, true);
}

template <typename T>
T* AddDim(FakeDrawing& drawing, TDoublePoint p1, TDoublePoint p2, TDoublePoint p3)
{
    // The points are set one by one and not through a tracer, so point 3 stays exactly where the
    // test puts it and is not fitted to the other two. Point numbers start at 1. The drawing owns
    // the figure, and the returned pointer lasts as long as the drawing does.
    auto figure = TFigure::New<T>(drawing.LayerAt(0), true, &drawing);
    figure->SetPointAt(1, p1);
    figure->SetPointAt(2, p2);
    figure->SetPointAt(3, p3);
    figure->ResetBasePoints();
    return drawing.Add(std::move(figure));
}

// ---- labels ------------------------------------------------------------------------------------

TEST(DimLineLabel, FormatsLengthsAtTheMapScale)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Length in millimetres times scale, divided by 1000, gives metres: 25 * 100 / 1000 = 2.5.
    // Feet divide that by 0.3048: 2.5 m is 8.2021 ft, rounded to two decimals as 8.20 and shown
    // without the closing zero. In the same way 30.48 mm at 1 : 10 is 0.3048 m, exactly 1 ft.
    struct Case {
        double length;
        int scale;
        TRulerSystem rulers;
        const char* text;
    } cases[] = {
        {25, 100, rsMetric, "2.5 m"},
        {25, 100, rsWhitworth, "8.2 ft"},     // 8.2021 feet
        {10, 1000, rsMetric, "10 m"},
        {50, 1000, rsMetric, "50 m"},
        {0, 1000, rsMetric, "0 m"},
        {1, 1, rsMetric, "0 m"},              // 0.001 m
        {0.125, 1000, rsMetric, "0.12 m"},    // halves to the even neighbour
        {0.375, 1000, rsMetric, "0.38 m"},
        {30.48, 10, rsWhitworth, "1 ft"},
        // A scale of 1 : 0 or below measures in the drawing's millimetres.
        {2500, 0, rsMetric, "2.5 m"},
        {2500, -40, rsMetric, "2.5 m"},
        // Beyond the 32-bit range of the rounding: the value stays whole.
        {3e10, 1000, rsMetric, "30000000000 m"},
        {123456.789, 1000, rsMetric, "123456.79 m"},
        {1e12, 1000000, rsMetric, "1E15 m"},
        {1e300, 1000000, rsMetric, "1E303 m"},
        {inf, 1000, rsMetric, "INF m"},
        {std::nan(""), 1000, rsMetric, "NAN m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDimensionLength(c.length, c.scale, c.rulers), Localised(c.text));
    }
}

TEST(DimLineLabel, EachClassMeasuresItsOwnLength)
{
    FakeDrawing drawing;
    // The horizontal dimension takes only the distance in X, so the 7 mm in Y do not count: 25 mm
    // at 1 : 100 is 2.5 m. Prefix and suffix go round the finished text, unit included.
    drawing.mapScale = 100;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(0, 0), DoublePoint(25, 7), DoublePoint(12.5, 20));
    h->Prefix = "L=";
    h->Suffix = "!";
    EXPECT_EQ(h->LabelText(), Localised("L=2.5 m!"));
    // The ruler system is looked up when the label is asked for, so a figure made earlier follows
    // the change at once.
    drawing.rulerSystem = rsWhitworth;
    EXPECT_EQ(h->LabelText(), Localised("L=8.2 ft!"));
    drawing.rulerSystem = rsMetric;

    drawing.mapScale = 1000;
    // Only the distance in Y counts here, 10 mm at 1 : 1000. The aligned dimension below takes the
    // true distance, the 3-4-5 triangle with sides 30, 40 and 50.
    auto* v = AddDim<TVDimLine>(drawing, DoublePoint(0, 0), DoublePoint(30, 10), DoublePoint(-5, 5));
    EXPECT_EQ(v->LabelText(), "10 m");
    EXPECT_EQ(v->MapScale, 1000); // read from the drawing when labelling
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(0, 0), DoublePoint(30, 40), DoublePoint(0, 50));
    EXPECT_EQ(a->LabelText(), "50 m");

    // A fixed label, and no label at all for figures outside the drawing.
    a->AutoLabel = false;
    a->Label = "Gate";
    EXPECT_EQ(a->LabelText(), "Gate");
    a->InDrawing = false;
    EXPECT_EQ(a->LabelText(), "");
    // A figure without a drawing keeps its own scale.
    auto loose = TFigure::New<THDimLine>(nullptr, true, nullptr);
    EXPECT_EQ(loose->MapScale, 1);
    loose->SetPointAt(2, DoublePoint(2000, 0));
    loose->MapScale = 2;
    // 2000 mm at the figure's own scale of 1 : 2 is 4000 mm, or 4 m. With no drawing to ask, the
    // value set by hand stays in force.
    EXPECT_EQ(loose->LabelText(), "4 m");
}

TEST(DimLineLabel, DefaultsAndTextAttributes)
{
    FakeDrawing drawing;
    // Set before the figure is made. Further down MapScale is 250 although no label has been asked
    // for, so the scale does not wait for LabelText to arrive in the figure.
    drawing.mapScale = 250;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(0, 0), DoublePoint(1, 0), DoublePoint(0, 1));
    EXPECT_EQ(h->Label, "Label");
    EXPECT_TRUE(h->AutoLabel);
    EXPECT_EQ(h->TextPosition, 1);
    EXPECT_EQ(h->FontName, "Courier New");
    EXPECT_EQ(h->Height, 4.0);
    EXPECT_EQ(h->EndType, 1);
    EXPECT_EQ(h->Labeling, 0);
    EXPECT_EQ(h->MapScale, 250);
    EXPECT_EQ(h->PointCount, 3);

    // The answer is true for every code, even unknown ones, so it does not tell whether anything
    // was taken over. ShapeChanged does that only for attributes that alter the shape: the colour
    // is stored as 255 from 255.4 and yet leaves the flag alone.
    struct Case {
        uint8_t code;
        const char* text;
        double value;
        bool flag;
        bool changes;
    } cases[] = {
        {7, "Arial", 0, false, true},
        {8, "", 6.5, false, true},
        {10, "", 255.4, false, false},
        {12, "", 0, true, true},
        {13, "", 0, true, true},
        {6, "text", 0, false, false},    // not a dimension attribute, still answered
        {11, "", 3, false, false},
        {99, "", 0, false, false},
        {8, "", std::nan(""), false, false}, // no number: the height stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Cleared for each case, because a flag left over from an earlier one would hide an
        // attribute that fails to set it.
        h->ShapeChanged = false;
        EXPECT_TRUE(h->SetTextAttribute(c.code, c.text, c.value, 0, c.flag));
        EXPECT_EQ(h->ShapeChanged, c.changes);
    }
    EXPECT_EQ(h->FontName, "Arial");
    // Still the 6.5 of the second case: the NaN of the last case was answered but not stored.
    EXPECT_EQ(h->Height, 6.5);
    EXPECT_EQ(h->TextColor, 255);
    EXPECT_TRUE(h->Bold);
    EXPECT_TRUE(h->Italic);
}

TEST(DimLineLabel, EditTurnsAutoLabelOffAndThePopupBackOn)
{
    FakeDrawing drawing;
    drawing.mapScale = 1000;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(0, 0), DoublePoint(3, 0), DoublePoint(1.5, 5));
    auto scripted = std::make_unique<TScriptedDialogs>();
    // Fetched before the guard takes over the owner, to add answers and read calls later. The
    // guard puts the scripted dialogs in place for the rest of the test.
    TScriptedDialogs* dialogs = scripted.get();
    TDialogsOverride guard(std::move(scripted));

    dialogs->AnswerCancel(TScriptedDialogs::dkInput);
    // A cancelled dialog answers 0 and must leave the automatic label on. The accepted one below
    // answers 1.
    EXPECT_EQ(h->Edit(), 0);
    EXPECT_TRUE(h->AutoLabel);

    dialogs->AnswerText(TScriptedDialogs::dkInput, "Door");
    h->ShapeChanged = false;
    EXPECT_EQ(h->Edit(), 1);
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[1].Caption, "Dimension Label");
    EXPECT_EQ(dialogs->Calls()[1].Text, "Enter New Label Text");
    // The dialog offers the stored Label, here still the default text, and not the measured "3 m"
    // that the figure shows.
    EXPECT_EQ(dialogs->Calls()[1].Value, "Label");
    EXPECT_FALSE(h->AutoLabel);
    EXPECT_TRUE(h->ShapeChanged);
    EXPECT_EQ(h->LabelText(), "Door");

    TPopupItems menu;
    int id = 100;
    h->AddPopupItems(menu, id);
    // Items are numbered from the id handed in, and the AutoLabel item is the sixth, so 100 + 5.
    // Switching it on brings back the measured text, 3 mm at 1 : 1000.
    h->PopupItemClick(105);
    EXPECT_TRUE(h->AutoLabel);
    EXPECT_EQ(h->LabelText(), "3 m");
}

// ---- creation -----------------------------------------------------------------------------------

TEST(DimLineCreation, TracersPickTheLabelingByDistance)
{
    // The tracer starts at (10, 30). Below 10 mm between points 1 and 2 the label no longer goes
    // inside: the horizontal class compares X and picks 2, the vertical one compares Y and picks
    // 1. Exactly 10 mm still counts as enough, and the distance has no sign, as the move to X = 0
    // shows. The aligned class keeps 0 even at 1 mm in each direction.
    struct Case {
        const TFigureClass* cls;
        TDoublePoint move;
        uint8_t labeling;
    } cases[] = {
        {&THDimLine::Class(), DoublePoint(19.99, 30), 2}, // 9.99 mm: "Right"
        {&THDimLine::Class(), DoublePoint(20, 30), 0},    // 10 mm: "Inside"
        {&THDimLine::Class(), DoublePoint(0, 30), 0},     // 10 mm to the left
        {&TVDimLine::Class(), DoublePoint(50, 39.99), 1}, // "Top"
        {&TVDimLine::Class(), DoublePoint(50, 40), 0},
        {&TADimLine::Class(), DoublePoint(11, 31), 0},    // never changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->Name());
        auto tracer = c.cls->CreateTracer(10, 30);
        ASSERT_NE(tracer, nullptr);
        EXPECT_STREQ(tracer->ClassName(), c.cls->Name().c_str());
        EXPECT_FALSE(tracer->InDrawing);
        EXPECT_EQ(tracer->Layer, nullptr);
        EXPECT_EQ(tracer->Drawing, nullptr);
        EXPECT_EQ(tracer->PenColor, 65280);
        EXPECT_EQ(tracer->PointCount, 3);
        // All three points exist from the start and lie on the first click, so a tracer can be
        // drawn before the mouse has moved.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(tracer->GetPointAt(i), DoublePoint(10, 30));
        EXPECT_FALSE(tracer->TraceClick(1, 10, 30));
        // Moving after the first click carries points 2 and 3 together, because point 3 has no
        // place of its own until the second click.
        tracer->TraceMove(1, c.move.X, c.move.Y);
        EXPECT_EQ(tracer->GetPointAt(2), c.move);
        EXPECT_EQ(tracer->GetPointAt(3), c.move);
        EXPECT_EQ(static_cast<TDimLine*>(tracer.get())->Labeling, c.labeling);
    }
}

TEST(DimLineCreation, ThreeClicksMakeAFittedFigure)
{
    FakeDrawing drawing;
    // Clicks at (10, 10), (40, 40) and (70, 55). The horizontal class keeps the clicked Y and
    // centres X: (25, 55). The vertical one keeps X and centres Y: (70, 25). For the aligned class
    // the table's point is not used, and its result is checked by its properties further down.
    struct Case {
        const TFigureClass* cls;
        TDoublePoint p3; // where the finished figure puts point 3
        uint8_t labeling;
    } cases[] = {
        {&THDimLine::Class(), DoublePoint(25, 55), 0},
        {&TVDimLine::Class(), DoublePoint(70, 25), 0},
        // Moved parallel to P1P2 onto its perpendicular bisector.
        {&TADimLine::Class(), DoublePoint(0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->Name());
        auto tracer = c.cls->CreateTracer(10, 10);
        tracer->TraceClick(1, 10, 10);
        tracer->TraceMove(1, 40, 40);
        // Only the third click answers true, which tells the caller that the figure is complete. A
        // further click answers false and adds no point.
        EXPECT_FALSE(tracer->TraceClick(2, 40, 40));
        tracer->TraceMove(2, 70, 55);
        // Set on the tracer and not on the figure, to show that CreateFromTracer carries the end
        // type over.
        static_cast<TDimLine*>(tracer.get())->EndType = 3;
        EXPECT_TRUE(tracer->TraceClick(3, 70, 55));
        EXPECT_FALSE(tracer->TraceClick(4, 1, 1)); // no fourth point
        EXPECT_EQ(tracer->Points.size(), 3u);

        auto figure = c.cls->CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
        ASSERT_NE(figure, nullptr);
        auto* dim = static_cast<TDimLine*>(figure.get());
        EXPECT_STREQ(figure->ClassName(), c.cls->Name().c_str());
        EXPECT_TRUE(figure->InDrawing);
        EXPECT_EQ(figure->Layer, drawing.LayerAt(1));
        EXPECT_EQ(figure->Drawing, &drawing);
        EXPECT_EQ(figure->GetPointAt(1), DoublePoint(10, 10));
        EXPECT_EQ(figure->GetPointAt(2), DoublePoint(40, 40));
        TDoublePoint p3 = figure->GetPointAt(3);
        if (c.cls == &TADimLine::Class()) {
            // On the bisector: as far from P1 as from P2, moved along P1P2.
            EXPECT_NEAR(PointDistance(p3, DoublePoint(10, 10), true),
                        PointDistance(p3, DoublePoint(40, 40), true), 1e-9);
            // Slope 1 is the direction of P1P2. In numbers: (70, 55) goes back by 37.5 on both
            // axes to (32.5, 17.5), which lies on the bisector X + Y = 50.
            EXPECT_NEAR((p3.Y - 55) / (p3.X - 70), 1, 1e-9);
        } else {
            EXPECT_EQ(p3, c.p3);
        }
        EXPECT_EQ(dim->EndType, 3);
        EXPECT_EQ(dim->Labeling, c.labeling);
    }
}

TEST(DimLineCreation, TheBaseClassMakesNothing)
{
    FakeDrawing drawing;
    // The base class can be traced like the others but has no finished form: CreateFromTracer and
    // Clone give null, so code that handles figures in general must check the result.
    auto base = TFigure::New<TDimLine>(nullptr, true, &drawing);
    auto tracer = base->CreateTracer(3, 4);
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->GetPointAt(1), DoublePoint(3, 4));
    tracer->TraceMove(1, 5, 6);
    EXPECT_EQ(tracer->GetPointAt(3), DoublePoint(5, 6));
    EXPECT_TRUE(tracer->TraceClick(3, 7, 8));
    EXPECT_EQ(base->CreateFromTracer(MakingFor(&drawing, nullptr), *tracer), nullptr);
    EXPECT_EQ(base->Clone(), nullptr);
    EXPECT_FALSE(base->HitTest(3, 4));
    // Four different values, so that the sum of 10 speaks for arguments that were left alone. A
    // caller has to set them beforehand if it wants to use them for this class.
    double a = 1, b = 2, c = 3, d = 4;
    base->GetExtent(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 10); // untouched
}

// ---- drawing, hit tests, extent -------------------------------------------------------------------

class DimLineDrawing : public ::testing::Test {
protected:
    FakeDrawing drawing;
    TRecordingCanvas recorder;

    // Swaps the engine's canvas for the recorder during one draw and puts the real one back, so
    // that later draws reach the image again. The list is cleared first and holds the calls of
    // this draw only.
    void Record(TFigure& figure, bool grayed = false)
    {
        drawing.engine.SetCanvas(recorder);
        recorder.Clear();
        figure.Draw(drawing.engine, grayed);
        drawing.engine.SetCanvas(drawing.canvas);
    }
    std::string Texts() const
    {
        // Each text is closed by a bar, so an expected "50 m|" also proves that the label was
        // drawn once and nothing else was written. Calls with empty text are passed over.
        std::string all;
        for (const auto& call : recorder.Calls())
            if ((call.op == "DrawText" || call.op == "TextOut" || call.op == "ExtTextOut") && !call.text.empty())
                all += call.text + "|";
        return all;
    }
};

TEST_F(DimLineDrawing, DrawsLinesAndTheLabelThroughTheRenderers)
{
    // At 1 : 1000 a millimetre reads as a metre, so the labels can be checked against the points:
    // 60 - 10, 40 - 10, and the 50 of the 30-40-50 triangle.
    drawing.mapScale = 1000;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 30));
    auto* v = AddDim<TVDimLine>(drawing, DoublePoint(10, 10), DoublePoint(10, 40), DoublePoint(-5, 25));
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(0, 0), DoublePoint(30, 40), DoublePoint(-8, 6));
    struct Case {
        TDimLine* figure;
        const char* label;
    } cases[] = {{h, "50 m"}, {v, "30 m"}, {a, "50 m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.figure->PenColor = 0x0000FF;
        c.figure->FontName = "DejaVu Sans";
        c.figure->Bold = true;
        c.figure->TextColor = 0x00AA00;
        Record(*c.figure);
        EXPECT_EQ(Texts(), std::string(c.label) + "|");
        // The pen checks sit inside the loop and would pass without a single line. This flag makes
        // sure that there was at least one.
        bool sawLine = false;
        for (const auto& call : recorder.Calls()) {
            if (call.op == "LineTo") {
                sawLine = true;
                EXPECT_EQ(call.pen.Color, 0x0000FF);
                EXPECT_EQ(call.pen.Mode, pmCopy);
            }
            if (call.op == "DrawText" || call.op == "TextOut") {
                EXPECT_EQ(call.font.Name, "DejaVu Sans");
                EXPECT_EQ(call.font.Style & fsBold, fsBold);
                EXPECT_EQ(call.font.Color, 0x00AA00);
            }
        }
        EXPECT_TRUE(sawLine);
        EXPECT_NE(c.figure->RgnHandle, 0); // the renderer built the hit region

        // Grayed: silver lines.
        Record(*c.figure, true);
        for (const auto* call : recorder.Find("LineTo"))
            EXPECT_EQ(call->pen.Color, GrayedColor);
        // A layer's default colour for -255.
        c.figure->PenColor = LayerDefaultColor;
        // The layer's colour is set after the figure was made and still takes effect, so it is
        // looked up at each draw and not copied into the figure.
        drawing.LayerAt(0)->DefaultPenColor = 0x445566;
        Record(*c.figure);
        for (const auto* call : recorder.Find("LineTo"))
            EXPECT_EQ(call->pen.Color, 0x445566);
    }
}

TEST_F(DimLineDrawing, PixelsOfTheDimensionLine)
{
    struct Case {
        bool grayed;
        TColor expected;
    } cases[] = {{false, 0x0000FF}, {true, GrayedColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grayed);
        // Wiped for each case, since the second figure lies exactly over the first and old pixels
        // would answer in its place.
        drawing.image.fill(Qt::white);
        auto* h = AddDim<THDimLine>(drawing, DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 30));
        h->PenColor = 0x0000FF;
        h->Draw(drawing.engine, c.grayed);
        // (20, 30) lies on the dimension line at Y = 30, (60, 20) halfway up the right extension
        // line, which runs from the measured point at Y = 10 to the dimension line. (35, 5) is
        // below everything.
        const TPoint onLine = FakeDrawing::Device(20, 30);
        const TPoint onExtension = FakeDrawing::Device(60, 20);
        const TPoint away = FakeDrawing::Device(35, 5);
        EXPECT_EQ(drawing.Pixel(onLine.X, onLine.Y), c.expected);
        EXPECT_EQ(drawing.Pixel(onExtension.X, onExtension.Y), c.expected);
        EXPECT_EQ(drawing.Pixel(away.X, away.Y), 0xFFFFFF);
    }
}

TEST_F(DimLineDrawing, TracersDrawInXorWithoutLabel)
{
    for (const TFigureClass* cls : {&THDimLine::Class(), &TVDimLine::Class(), &TADimLine::Class()}) {
        SCOPED_TRACE(cls->Name());
        auto tracer = cls->CreateTracer(10, 10);
        // The first move takes points 2 and 3 along, the second places point 3 alone, as in a real
        // creation after two clicks.
        tracer->TraceMove(1, 50, 30);
        tracer->TraceMove(2, 30, 60);
        Record(*tracer);
        EXPECT_EQ(Texts(), "");
        // Makes sure that something was drawn before the pens are looked at. The drawing mode
        // matters because a line drawn twice in XOR vanishes again, which lets a tracer be moved
        // without repainting what lies under it.
        ASSERT_GT(recorder.Count("LineTo") + recorder.Count("Polyline") + recorder.Count("Polygon"), 0u);
        for (const auto& call : recorder.Calls()) {
            if (call.op == "LineTo") {
                EXPECT_EQ(call.pen.Mode, pmXor);
            }
        }
    }
}

TEST_F(DimLineDrawing, HitTestAndExtentFollowTheRegion)
{
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 30));
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(10, 50), DoublePoint(50, 50), DoublePoint(30, 60));
    // Before any drawing: no region, no hit; the extent comes from the points.
    EXPECT_FALSE(h->HitTest(35, 30));
    // GetExtent fills both maxima before the minima. Four doubles in a row will not be caught by
    // the compiler if they are given in another order.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    h->GetExtent(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 60);
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxY, 30);
    EXPECT_EQ(minY, 10);
    a->GetExtent(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 50);
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxY, 60);
    EXPECT_EQ(minY, 50);

    // A draw is needed before the hit tests: it builds the regions that HitTest looks into.
    h->Draw(drawing.engine, false);
    a->Draw(drawing.engine, false);
    struct Case {
        TFigure* figure;
        TDoublePoint p;
        bool hit;
    } cases[] = {
        {h, DoublePoint(35, 30), true},  // on the dimension line
        {h, DoublePoint(10, 20), true},  // on an extension line
        {h, DoublePoint(35, 45), false},
        {h, DoublePoint(35, 10), false}, // between the measured points, below the line
        {a, DoublePoint(30, 60), true},
        {a, DoublePoint(30, 80), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(c.figure->HitTest(c.p.X, c.p.Y), c.hit);
    }
    h->GetExtent(maxX, maxY, minX, minY);
    // After drawing, the extent comes from the region and no longer from the points. It is
    // therefore compared to within a millimetre, and the top may lie above 30 mm because only a
    // lower bound is given for it.
    EXPECT_NEAR(minX, 10, 1);
    EXPECT_NEAR(maxX, 60, 1);
    EXPECT_GE(maxY, 30);
    EXPECT_LE(minY, 11);
    // Moving drops the region: the next drawing builds it at the new place.
    h->Move(0, 100);
    EXPECT_EQ(h->RgnHandle, 0);
}

TEST_F(DimLineDrawing, ZeroLengthAndDegenerateFiguresDraw)
{
    const double nan = std::nan("");
    // Points that coincide leave no direction to follow, 1e300 overflows when it is squared, and
    // NaN fails every comparison. No results are compared, since the test only asks that each step
    // comes to an end without a crash or an exception.
    struct Case {
        const TFigureClass* cls;
        TDoublePoint p1, p2, p3;
    } cases[] = {
        {&THDimLine::Class(), DoublePoint(20, 20), DoublePoint(20, 20), DoublePoint(20, 30)},
        {&TVDimLine::Class(), DoublePoint(20, 20), DoublePoint(20, 20), DoublePoint(20, 20)},
        {&TADimLine::Class(), DoublePoint(20, 20), DoublePoint(20, 20), DoublePoint(20, 20)},
        {&TADimLine::Class(), DoublePoint(0, 0), DoublePoint(1e300, -1e300), DoublePoint(5, 5)},
        {&THDimLine::Class(), DoublePoint(nan, 0), DoublePoint(5, nan), DoublePoint(1e308, 1e308)},
    };
    drawing.mapScale = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->Name());
        auto figure = c.cls->CreateDefault(drawing.LayerAt(0), true, &drawing);
        figure->SetPointAt(1, c.p1);
        figure->SetPointAt(2, c.p2);
        figure->SetPointAt(3, c.p3);
        // Drawn once into the recorder and once onto the image, because the real canvas has to
        // turn the extreme coordinates into pixels as well.
        Record(*figure);
        figure->Draw(drawing.engine, false);
        figure->HitTest(20, 20);
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtent(maxX, maxY, minX, minY);
        // Handles of a zero-length dimension still land on its points.
        TModPoint handle(figure.get(), hkLineEnd, 0, HandleColor, 3, 0, 0, 3, 0);
        // There is no drag copy here, so the release must work from the handle and the position
        // alone.
        figure->ApplyHandleDrag(&drawing, &handle, nullptr, 21, 22, 0);
    }
}

// ---- handles ------------------------------------------------------------------------------------

TEST(DimLineHandles, ThreeBlueHandles)
{
    FakeDrawing drawing;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(2, 9));
    // Selecting builds the handles. They are stored from 0 but their Index counts from 1 like the
    // points, so Handles[0] belongs to point 1.
    h->Select();
    ASSERT_EQ(h->Handles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const TModPoint* handle = h->Handles[size_t(i)];
        EXPECT_EQ(handle->Kind, hkLineEnd);
        EXPECT_EQ(handle->Color, HandleColor);
        EXPECT_EQ(handle->Size, 3.0);
        EXPECT_EQ(handle->Index, i + 1);
        EXPECT_EQ(DoublePoint(handle->Point.X, handle->Point.Y), h->GetPointAt(i + 1));
    }
}

TEST(DimLineHandles, DragsRefitPointThree)
{
    FakeDrawing drawing;
    // Each case starts from (10, 10), (50, 10) and (30, 30). In "H end" the points come 5 mm
    // apart, which picks labeling 2, and point 3 moves to X = 12.5, halfway between 10 and 15. In
    // "A place" the target (20, 40) slides along P1P2 to the bisector at X = 30.
    struct Case {
        const char* name;
        const TFigureClass* cls;
        int index;
        TDoublePoint target;
        uint8_t copyLabeling;  // of the copy after the move
        TDoublePoint p1, p2, p3; // of the figure after the release
    } cases[] = {
        {"H end", &THDimLine::Class(), 2, DoublePoint(15, 0), 2, DoublePoint(10, 10), DoublePoint(15, 0),
         DoublePoint(12.5, 30)},
        {"H place", &THDimLine::Class(), 3, DoublePoint(90, 44), 0, DoublePoint(10, 10), DoublePoint(50, 10),
         DoublePoint(30, 44)},
        {"V end", &TVDimLine::Class(), 1, DoublePoint(0, 30), 0, DoublePoint(0, 30), DoublePoint(50, 10),
         DoublePoint(30, 20)},
        {"V place", &TVDimLine::Class(), 3, DoublePoint(-7, 99), 0, DoublePoint(10, 10), DoublePoint(50, 10),
         DoublePoint(-7, 10)},
        {"A place", &TADimLine::Class(), 3, DoublePoint(20, 40), 0, DoublePoint(10, 10), DoublePoint(50, 10),
         DoublePoint(30, 40)},
        {"A end", &TADimLine::Class(), 2, DoublePoint(10, 50), 0, DoublePoint(10, 10), DoublePoint(10, 50),
         DoublePoint(30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = c.cls->CreateDefault(drawing.LayerAt(0), true, &drawing);
        auto* figure = static_cast<TDimLine*>(owned.get());
        figure->SetPointAt(1, DoublePoint(10, 10));
        figure->SetPointAt(2, DoublePoint(50, 10));
        figure->SetPointAt(3, DoublePoint(30, 30));
        figure->EndType = 2;
        figure->Labeling = 0;
        // Builds a region on purpose, so that the zero after the release shows that it was
        // dropped.
        figure->Draw(drawing.engine, false);
        ASSERT_NE(figure->RgnHandle, 0);

        // The copy is what moves under the mouse. It stands outside the drawing, with the tracer's
        // pen colour, but keeps the class and the end type so that it looks like the figure to
        // come.
        auto copy = figure->CreateDragCopy();
        ASSERT_NE(copy, nullptr);
        auto* dimCopy = static_cast<TDimLine*>(copy.get());
        EXPECT_STREQ(copy->ClassName(), figure->ClassName());
        EXPECT_FALSE(copy->InDrawing);
        EXPECT_EQ(copy->Drawing, nullptr);
        EXPECT_EQ(copy->PenColor, 65280);
        EXPECT_EQ(dimCopy->EndType, 2);

        TModPoint handle(figure, hkLineEnd, 0, HandleColor, 3, 0, 0, c.index, 0);
        // While dragging, the moved point and the new labeling go into the copy. The figure is
        // given its new points, and its region is dropped, in ApplyHandleDrag on release.
        figure->HandleDragMove(&drawing, &handle, copy.get(), c.target.X, c.target.Y, 0);
        EXPECT_EQ(copy->GetPointAt(c.index), c.target);
        EXPECT_EQ(dimCopy->Labeling, c.copyLabeling);
        figure->ShapeChanged = false;
        figure->ApplyHandleDrag(&drawing, &handle, copy.get(), c.target.X, c.target.Y, 0);
        EXPECT_EQ(figure->GetPointAt(1), c.p1);
        EXPECT_EQ(figure->GetPointAt(2), c.p2);
        EXPECT_NEAR(figure->GetPointAt(3).X, c.p3.X, 1e-9);
        EXPECT_NEAR(figure->GetPointAt(3).Y, c.p3.Y, 1e-9);
        EXPECT_EQ(figure->Labeling, c.copyLabeling);
        EXPECT_EQ(figure->RgnHandle, 0);
        EXPECT_TRUE(figure->ShapeChanged);

        // A handle with a number the figure does not have changes nothing.
        TModPoint stray(figure, hkLineEnd, 0, HandleColor, 3, 0, 0, 100000, 0);
        figure->HandleDragMove(&drawing, &stray, copy.get(), 1, 1, 0);
        // The size is checked afterwards because a list that grew to reach point 100000 would pass
        // unnoticed otherwise.
        figure->ApplyHandleDrag(&drawing, &stray, copy.get(), 1, 1, 0);
        EXPECT_EQ(figure->Points.size(), 3u);
        EXPECT_EQ(copy->Points.size(), 3u);
    }
}

// ---- transforms and copies -----------------------------------------------------------------------

TEST(DimLineTransforms, OnlyTheAlignedDimensionTurnsAndMirrors)
{
    FakeDrawing drawing;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 5));
    auto* v = AddDim<TVDimLine>(drawing, DoublePoint(0, 0), DoublePoint(0, 10), DoublePoint(5, 5));
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 5));
    for (TFigure* f : {static_cast<TFigure*>(h), static_cast<TFigure*>(v), static_cast<TFigure*>(a)}) {
        // A quarter turn takes (x, y) to (-y, x), and the mirror line through (0, 0) and (0, 1) is
        // the Y axis, which changes the sign of X. Together they swap X and Y.
        f->Rotate(DoublePoint(0, 0), std::numbers::pi / 2);
        f->Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
    }
    // Compared exactly, since a horizontal or vertical dimension is left as it is. The aligned one
    // went through sine and cosine and needs a tolerance.
    EXPECT_EQ(h->GetPointAt(2), DoublePoint(10, 0));
    EXPECT_EQ(h->GetPointAt(3), DoublePoint(5, 5));
    EXPECT_EQ(v->GetPointAt(2), DoublePoint(0, 10));
    // Turned to (0, 10), then mirrored across the Y axis: stays (0, 10).
    EXPECT_NEAR(a->GetPointAt(2).X, 0, 1e-9);
    EXPECT_NEAR(a->GetPointAt(2).Y, 10, 1e-9);
    // (5, 5) turned to (-5, 5), mirrored to (5, 5).
    EXPECT_NEAR(a->GetPointAt(3).X, 5, 1e-9);
    EXPECT_NEAR(a->GetPointAt(3).Y, 5, 1e-9);
    a->Rotate(DoublePoint(0, 0), std::numbers::pi);
    EXPECT_NEAR(a->GetPointAt(2).Y, -10, 1e-9);
}

TEST(DimLineTransforms, ClonesCopyEveryStoredField)
{
    FakeDrawing drawing;
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(5, 6));
    // The values differ from the defaults of a new figure, such as "Label", text position 1,
    // height 4 and end type 1. A field that Clone forgets would show its default and fail the
    // test.
    a->Label = "x";
    a->Prefix = "p";
    a->Suffix = "s";
    a->AutoLabel = false;
    a->TextPosition = 2;
    a->FontName = "Arial";
    a->Height = 7;
    a->Bold = true;
    a->Italic = true;
    a->EndType = 3;
    a->MapScale = 50;
    a->Labeling = 2;
    a->AlwaysHorizontal = true;
    a->TextColor = 0x123456;
    a->PenColor = 0x0000FF;
    auto clone = a->Clone();
    auto* c = dynamic_cast<TADimLine*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Layer, a->Layer);
    EXPECT_EQ(c->Drawing, a->Drawing);
    EXPECT_TRUE(c->InDrawing);
    EXPECT_EQ(c->Label, "x");
    EXPECT_EQ(c->Prefix, "p");
    EXPECT_EQ(c->Suffix, "s");
    EXPECT_FALSE(c->AutoLabel);
    EXPECT_EQ(c->TextPosition, 2);
    EXPECT_EQ(c->FontName, "Arial");
    EXPECT_EQ(c->Height, 7);
    EXPECT_TRUE(c->Bold);
    EXPECT_TRUE(c->Italic);
    EXPECT_EQ(c->EndType, 3);
    EXPECT_EQ(c->MapScale, 50);
    EXPECT_EQ(c->Labeling, 2);
    EXPECT_TRUE(c->AlwaysHorizontal);
    // Unlike the pen colour, the text colour stays behind, so code that needs it in the clone must
    // set it there.
    EXPECT_EQ(c->TextColor, 0); // not copied
    EXPECT_EQ(c->PenColor, 0x0000FF);
    EXPECT_EQ(c->GetPointAt(3), DoublePoint(5, 6));

    auto hclone = AddDim<THDimLine>(drawing, DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(2, 6))->Clone();
    // The type is checked as well, because a clone made as another dimension class could hold the
    // same points and still measure differently.
    EXPECT_NE(dynamic_cast<THDimLine*>(hclone.get()), nullptr);
    auto vclone = AddDim<TVDimLine>(drawing, DoublePoint(1, 2), DoublePoint(3, 4), DoublePoint(2, 6))->Clone();
    EXPECT_NE(dynamic_cast<TVDimLine*>(vclone.get()), nullptr);
}

// ---- popup ------------------------------------------------------------------------------------------

TEST(DimLinePopup, ItemsAndClicks)
{
    FakeDrawing drawing;
    auto* h = AddDim<THDimLine>(drawing, DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 5));
    auto* v = AddDim<TVDimLine>(drawing, DoublePoint(0, 0), DoublePoint(0, 10), DoublePoint(5, 5));
    auto* a = AddDim<TADimLine>(drawing, DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 5));

    TPopupItems menu;
    int id = 40;
    // Checked entries follow from the field values: the end types start at 41, so type 2 marks 43.
    // The text positions start at 47 and the default 1 marks 48. The labelings start at 51 and 6
    // marks 57.
    h->EndType = 2;
    h->Labeling = 6;
    h->AddPopupItems(menu, id);
    // The id comes back moved past the 18 entries used, headings included, so the next caller goes
    // on from there without a clash.
    EXPECT_EQ(id, 58);
    EXPECT_EQ(h->FirstPopupId(), 40);
    // Looks into the menu by reference, so the same function serves after the list is cleared and
    // filled again. The pointer it returns is good only until then.
    auto find = [&](int tag) -> const TPopupItem* {
        for (const auto& item : menu)
            if (item.Tag == tag)
                return &item;
        return nullptr;
    };
    struct Item {
        int tag;
        const char* caption;
        bool checked;
        int parent;
    } items[] = {
        {40, "EndType", false, -1},     {41, "ClearEnd", false, 40},  {43, "DotEnd", true, 40},
        {44, "NickEnd", false, 40},     {45, "AutoLabel", true, -1},  {46, "Text Position", false, -1},
        {48, "Above Line", true, 46},   {49, "Below Line", false, 46}, {50, "Labeling", false, -1},
        {51, "Inside", false, 50},      {53, "Right", false, 50},     {57, "RightBottom", true, 50},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.caption);
        const TPopupItem* item = find(it.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption, it.caption);
        EXPECT_EQ(item->Checked, it.checked);
        // A sub-menu item sits under the last top-level item before it.
        EXPECT_EQ(item->Level, it.parent == -1 ? 0 : 1);
        if (it.parent != -1) {
            // Turns the pointer back into a position in the list and walks up to the nearest entry
            // of level 0. The parent is given by order alone, so entries must not be rearranged.
            auto at = menu.begin() + (item - menu.data());
            while (at != menu.begin() && at->Level != 0)
                --at;
            EXPECT_EQ(at->Tag, it.parent);
        }
    }

    menu.clear();
    id = 0;
    v->AddPopupItems(menu, id);
    EXPECT_EQ(id, 18);
    ASSERT_NE(find(14), nullptr);
    EXPECT_EQ(find(14)->Caption, "TopLeft");
    menu.clear();
    id = 0;
    a->AddPopupItems(menu, id);
    // Three entries fewer than the other two classes: only three labelings, at 11 to 13, and then
    // the switch for horizontal text.
    EXPECT_EQ(id, 15);
    ASSERT_NE(find(14), nullptr);
    EXPECT_EQ(find(14)->Caption, "Always Horizontal");
    EXPECT_EQ(find(13)->Caption, "Right");
    EXPECT_EQ(find(12)->Caption, "Left");

    // Offsets count from each figure's own first id. A heading such as 6 does nothing, nor does an
    // offset past the end: 15 and 16 exist for h but not for a. Choosing the value already set, as
    // 17 does with labeling 6, still counts as a change.
    struct Click {
        TDimLine* figure;
        int k;
        bool changes;
    } clicks[] = {
        {h, 1, true}, {h, 7, true}, {h, 17, true}, {h, 6, false}, {h, 18, false},
        {a, 4, true}, {a, 9, true}, {a, 13, true}, {a, 14, true}, {a, 15, false}, {a, 16, false},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.k);
        // Draws first so that there is a region to lose. Each click that changes something must
        // drop it, and the others must keep it.
        c.figure->Draw(drawing.engine, false);
        c.figure->ShapeChanged = false;
        c.figure->PopupItemClick(c.figure->FirstPopupId() + c.k);
        EXPECT_EQ(c.figure->ShapeChanged, c.changes);
        EXPECT_EQ(c.figure->RgnHandle == 0, c.changes);
    }
    EXPECT_EQ(h->EndType, 0);
    EXPECT_EQ(h->TextPosition, 0);
    EXPECT_EQ(h->Labeling, 6);
    EXPECT_EQ(a->EndType, 3);
    EXPECT_EQ(a->TextPosition, 2);
    EXPECT_EQ(a->Labeling, 2);
    EXPECT_TRUE(a->AlwaysHorizontal);
}

// ---- record -------------------------------------------------------------------------------------

std::vector<uint8_t> ClassSection(const std::vector<uint8_t>& record)
{
    // The tag byte stands in a literal of its own because a hex escape takes in every hex digit
    // that follows, and the B, a and e of the name would be read as part of it.
    static const std::string marker = std::string("\xB4") + "BaseEnd";
    std::string text(record.begin(), record.end());
    size_t at = text.find(marker + '\0');
    EXPECT_NE(at, std::string::npos);
    // ASSERT macros return without a value and cannot be used in a function that returns one. The
    // failure is therefore reported by EXPECT, and an empty section is returned before the
    // position is used.
    if (at == std::string::npos)
        return {};
    // The extra 1 steps over the zero that ends the marker string.
    return {record.begin() + int64_t(at + marker.size() + 1), record.end()};
}

TEST(DimLineRecord, GoldenClassSections)
{
    RegisterBaseFigureClasses();
    auto h = TFigure::New<THDimLine>(nullptr, true, nullptr);
    h->Label = "L";
    h->FontName = "Arial";
    h->Bold = true;
    // Different numbers for the three fields, so that two of them written in the wrong order
    // cannot cancel out. These bytes are the stored format: a change here means that existing
    // records are read differently.
    h->TextPosition = 2;
    h->EndType = 3;
    h->Labeling = 5;
    const std::vector<uint8_t> hExpected = {
        0xB4, 'L', 0, 0xB5, 0, 0xB6, 0, 0xB7, 'A', 'r', 'i', 'a', 'l', 0,
        0xDC, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x5A, 1, 0x5B, 0, 0x5C, 1,
        0x5D, 2, 0x5E, 3, 0x5F, 5};
    EXPECT_EQ(ClassSection(FigureRecordBytes(*h)), hExpected);

    auto a = TFigure::New<TADimLine>(nullptr, true, nullptr);
    a->Label = "L";
    a->FontName = "Arial";
    a->Bold = true;
    a->TextPosition = 2;
    a->EndType = 3;
    a->Labeling = 1;
    a->AlwaysHorizontal = true;
    // The aligned class has one more field than the horizontal one, and the 2 and 3 set above
    // follow other tag bytes than they do there. A tag can only be read together with its class.
    const std::vector<uint8_t> aExpected = {
        0xB4, 'L', 0, 0xB5, 0, 0xB6, 0, 0xB7, 'A', 'r', 'i', 'a', 'l', 0,
        0xDC, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x5A, 1, 0x5B, 0, 0x5C, 1,
        0x5D, 1, 0x5E, 2, 0x5F, 3, 0x60, 1};
    EXPECT_EQ(ClassSection(FigureRecordBytes(*a)), aExpected);

    // The base class stores the base record only.
    auto base = TFigure::New<TDimLine>(nullptr, true, nullptr);
    // A missing marker would give an empty section too, but ClassSection reports that as a failure
    // of its own.
    EXPECT_TRUE(ClassSection(FigureRecordBytes(*base)).empty());
}

TEST(DimLineRecord, RoundTripsEveryClass)
{
    RegisterBaseFigureClasses();
    FakeDrawing drawing;
    drawing.mapScale = 500;
    for (const TFigureClass* cls : {&THDimLine::Class(), &TVDimLine::Class(), &TADimLine::Class()}) {
        SCOPED_TRACE(cls->Name());
        auto owned = cls->CreateDefault(drawing.LayerAt(0), true, &drawing);
        auto* dim = static_cast<TDimLine*>(owned.get());
        dim->SetPointAt(1, DoublePoint(1.5, 2));
        dim->SetPointAt(2, DoublePoint(30, -4));
        dim->SetPointAt(3, DoublePoint(8, 9));
        dim->Label = "Fixed";
        dim->Prefix = "~";
        dim->Suffix = " approx";
        dim->AutoLabel = false;
        dim->TextPosition = 2;
        dim->FontName = "Liberation Sans";
        dim->Height = 2.75;
        dim->Bold = false;
        dim->Italic = true;
        dim->EndType = 0;
        dim->Labeling = 2;
        // Not zero on purpose, so that the 0 read back shows that the record leaves the text
        // colour out.
        dim->TextColor = 0xFF;
        if (auto* a = dynamic_cast<TADimLine*>(dim))
            a->AlwaysHorizontal = true;
        const auto bytes = FigureRecordBytes(*dim);
        auto read = ReadBack(bytes, &drawing);
        auto* back = dynamic_cast<TDimLine*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->ClassName(), cls->Name().c_str());
        EXPECT_EQ(back->Label, "Fixed");
        EXPECT_EQ(back->Prefix, "~");
        EXPECT_EQ(back->Suffix, " approx");
        EXPECT_FALSE(back->AutoLabel);
        EXPECT_EQ(back->TextPosition, 2);
        EXPECT_EQ(back->FontName, "Liberation Sans");
        EXPECT_EQ(back->Height, 2.75);
        EXPECT_FALSE(back->Bold);
        EXPECT_TRUE(back->Italic);
        EXPECT_EQ(back->EndType, 0);
        EXPECT_EQ(back->Labeling, 2);
        EXPECT_EQ(back->TextColor, 0);   // not stored
        // The figure is read into a drawing with scale 500 and takes that scale, so a record moved
        // to another drawing is labelled at the scale found there.
        EXPECT_EQ(back->MapScale, 500);  // the drawing's
        EXPECT_EQ(back->PointCount, 3);
        EXPECT_EQ(back->GetPointAt(3), DoublePoint(8, 9));
        if (auto* a = dynamic_cast<TADimLine*>(back)) {
            EXPECT_TRUE(a->AlwaysHorizontal);
        }
        // Writing the copy again must give the same bytes. This also covers stored fields that
        // have no check of their own above.
        EXPECT_EQ(FigureRecordBytes(*back), bytes);
    }
}

// ---- damaged records --------------------------------------------------------------------------------

std::vector<uint8_t> BaseRecord(const char* className, int pointCount)
{
    // Builds a plain record by hand up to the marker that ends the base part, so that a test can
    // append any class section it likes. A point count of 0 gives an empty block but still a
    // complete base part.
    TMemoryStream s;
    WriteStreamString(s, className);
    WriteStreamString(s, "D");
    WriteTaggedInt(24, s, pointCount);
    std::vector<uint8_t> points;
    for (int i = 0; i < pointCount * 2; ++i) {
        // The values rise by 10, so the points are (10, 20), (30, 40), (50, 60) and so on, all
        // different and easy to recognise.
        const double v = 10.0 * (i + 1);
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        points.insert(points.end(), b, b + 8);
    }
    WriteTaggedBlock(152, s, points.data(), int64_t(points.size()));
    WriteTaggedString(180, s, FigureBaseEnd);
    return {s.Bytes().begin(), s.Bytes().end()};
}

TEST(DimLineRecord, DamagedRecordsReadSafely)
{
    RegisterBaseFigureClasses();
    FakeDrawing drawing;
    struct Case {
        const char* name;
        const char* cls;
        int points;
        std::vector<uint8_t> section;
        bool throws;
    } cases[] = {
        // Values outside every range the renderers know.
        {"bytes out of range", "THDimLine", 3, {0x5D, 200, 0x5E, 77, 0x5F, 255, 0x5C, 7}, false},
        {"aligned bytes out of range", "TADimLine", 3, {0x5D, 9, 0x5E, 200, 0x5F, 99, 0x60, 250}, false},
        {"circle bytes out of range", "TCDimLine", 2, {0x5E, 9, 0x5F, 200, 0x60, 99, 0x61, 7, 0x62, 250}, false},
        {"circle without points", "TCDimLine", 0, {}, false},
        // Height: NaN and infinity leave the default.
        {"no number as height", "TVDimLine", 3, {0xDC, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F}, false},
        {"infinite height", "TADimLine", 3, {0xDC, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, false},
        // Huge and negative heights reach the font, which keeps them in range.
        {"huge height", "THDimLine", 3, {0xDC, 0, 0, 0, 0, 0, 0, 0xF0, 0x5F}, false},
        {"negative height", "TADimLine", 3, {0xDC, 0, 0, 0, 0, 0, 0, 0xF0, 0xDF}, false},
        // Fewer and more points than the three of a dimension.
        {"no points", "THDimLine", 0, {}, false},
        {"one point", "TADimLine", 1, {}, false},
        {"many points", "TVDimLine", 40, {}, false},
        // Cut off inside a string and inside a double.
        {"cut string", "THDimLine", 3, {0xB4, 'a', 'b'}, true},
        {"cut double", "TADimLine", 3, {0xDC, 0, 0, 0}, true},
        // Unknown tags of every range are skipped by size.
        {"unknown tags", "TVDimLine", 3, {0x61, 1, 0x14, 1, 2, 3, 4, 0xBB, 'q', 0, 0x96, 2, 0, 0, 0, 9, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = BaseRecord(c.cls, c.points);
        bytes.insert(bytes.end(), c.section.begin(), c.section.end());
        // A string or number that breaks off must end in an exception and not in a half-filled
        // figure. There is nothing further to check then.
        if (c.throws) {
            EXPECT_THROW(ReadBack(bytes, &drawing), std::exception);
            continue;
        }
        auto read = ReadBack(bytes, &drawing);
        auto* dim = dynamic_cast<TDimLine*>(read.get());
        ASSERT_NE(dim, nullptr);
        // Whatever height the record holds, the figure must end up with a finite one, because it
        // goes on into the font and the layout of the label.
        EXPECT_TRUE(std::isfinite(dim->Height));
        // The stored number of points is kept, even 0, 1 or 40. The methods called below therefore
        // cannot rely on there being three.
        EXPECT_EQ(dim->PointCount, c.points);
        // Everything a drawing does with it stays sound.
        dim->Draw(drawing.engine, false);
        dim->HitTest(10, 20);
        dim->Select();
        // Forty points still give at most three handles: their number follows from the kind of
        // figure and not from the record.
        EXPECT_LE(dim->Handles.size(), 3u);
        dim->Deselect();
        TPopupItems menu;
        int id = 1;
        dim->AddPopupItems(menu, id);
        dim->LabelText();
        dim->Rotate(DoublePoint(0, 0), 1);
        // Results of the calls before this are not compared: they have to come through with
        // whatever the record brought. Clone must still deliver a figure.
        auto clone = dim->Clone();
        EXPECT_NE(clone, nullptr);
    }
    // A long label reads back whole, and the properties after it still count.
    auto bytes = BaseRecord("THDimLine", 3);
    // The label has no upper length here. The labeling behind it is read correctly only if the
    // reader stops exactly at the zero that closes the string, so a shortened read would show in
    // the last check.
    const std::string huge(20000, 'x');
    bytes.push_back(0xB4);
    bytes.insert(bytes.end(), huge.begin(), huge.end());
    bytes.push_back(0);
    bytes.push_back(0x5F);
    bytes.push_back(4);
    auto read = ReadBack(bytes, &drawing);
    auto* dim = dynamic_cast<THDimLine*>(read.get());
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->Label.size(), huge.size());
    EXPECT_EQ(dim->Labeling, 4);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// ---- circle dimension ----------------------------------------------------------------------------

TEST(CDimLine, LabelDefaultsAndTwoClickCreation)
{
    FakeDrawing drawing;
    drawing.mapScale = 100;
    auto tracer = TCDimLine::Class().CreateTracer(0, 0);
    auto* t = dynamic_cast<TCDimLine*>(tracer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PenColor, 65280);
    EXPECT_FALSE(t->AlwaysHorizontal);
    EXPECT_EQ(t->Labeling, 0);
    EXPECT_FALSE(t->TraceClick(1, 0, 0));
    t->TraceMove(1, 20, 0);
    // As with the other classes, point 3 follows point 2 during the first move.
    EXPECT_EQ(t->GetPointAt(3), DoublePoint(20, 0));
    t->EndType = 2;
    // Two clicks are enough here, while the other dimensions need three. The tracer's point 3
    // stays on the click and is centred only in the finished figure.
    EXPECT_TRUE(t->TraceClick(2, 20, 0)); // complete on the second click
    EXPECT_EQ(t->GetPointAt(3), DoublePoint(20, 0));

    auto owned = TCDimLine::Class().CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    auto* c = dynamic_cast<TCDimLine*>(owned.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->InDrawing);
    // Two points count, but point 3 can still be asked for and lies halfway, so PointCount must
    // not be used to decide whether it exists.
    EXPECT_EQ(c->PointCount, 2);
    EXPECT_EQ(c->GetPointAt(3), DoublePoint(10, 0)); // the midpoint
    EXPECT_EQ(c->EndType, 2);
    // The tracer had this off. CreateFromTracer therefore does not copy the switch, although it
    // does copy the end type.
    EXPECT_TRUE(c->AlwaysHorizontal);
    EXPECT_FALSE(c->InnerGuide);
    EXPECT_TRUE(c->OuterGuide);
    EXPECT_EQ(c->Prefix, "\xC3\x98");
    // 20 mm at 1 : 100 is 2 m. The literal is split because the 2 is a hex digit and would
    // otherwise be taken into the escape before it.
    EXPECT_EQ(c->LabelText(), Localised("\xC3\x98" "2 m"));
    std::string type;
    c->GetTypeName(type);
    EXPECT_EQ(type, "CDimLine");
}

TEST(CDimLine, DrawsHitsRotatesAndPopsUp)
{
    FakeDrawing drawing;
    auto figure = TFigure::New<TCDimLine>(drawing.LayerAt(0), true, &drawing);
    figure->SetPointAt(1, DoublePoint(10, 20));
    figure->SetPointAt(2, DoublePoint(60, 20));
    // Set by hand, since a figure made this way has not gone through a tracer that would centre
    // it.
    figure->SetPointAt(3, DoublePoint(35, 20));
    auto* c = drawing.Add(std::move(figure));

    TRecordingCanvas recorder;
    drawing.engine.SetCanvas(recorder);
    c->Draw(drawing.engine, false);
    // The real canvas goes back before anything else is drawn. The region needed below was already
    // built by the draw into the recorder.
    drawing.engine.SetCanvas(drawing.canvas);
    bool labelled = false;
    for (const auto& call : recorder.Calls())
        labelled = labelled || call.text.find("\xC3\x98") != std::string::npos;
    EXPECT_TRUE(labelled);
    ASSERT_NE(c->RgnHandle, 0);
    EXPECT_TRUE(c->HitTest(35, 20));
    EXPECT_FALSE(c->HitTest(35, 60));

    // Has to be set before Select, which then makes four corner handles and a centre in place of
    // the usual ones.
    c->RotationHandles = true;
    c->Select();
    ASSERT_EQ(c->Handles.size(), 5u);
    EXPECT_EQ(TDoublePoint(c->RotationCentre), DoublePoint(35, 20));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->Handles[size_t(i)]->Kind, hkRotateCorner);
        EXPECT_EQ(c->Handles[size_t(i)]->Color, 0x8000);
        EXPECT_EQ(c->Handles[size_t(i)]->Index, i + 1);
        // The dimension lies flat, so the four corners fall together in pairs on its two ends. The
        // centre handle comes last, with index 5.
        EXPECT_EQ(c->Handles[size_t(i)]->Point, i < 2 ? DoublePoint(10, 20) : DoublePoint(60, 20));
    }
    EXPECT_EQ(c->Handles[4]->Kind, hkRotateCentre);
    EXPECT_EQ(c->Handles[4]->Color, 255);
    EXPECT_EQ(c->Handles[4]->Index, 5);
    c->Deselect();

    TPopupItems menu;
    int id = 10;
    c->AddPopupItems(menu, id);
    // Seventeen entries, 10 to 26. The last three are the switches at offsets 14 to 16.
    EXPECT_EQ(id, 27);
    struct Click {
        int k;
        bool* field;
        // Each expected value is the opposite of what a new figure has, because the click turns
        // the switch over and does not set it.
        bool after;
    } clicks[] = {{14, &c->AlwaysHorizontal, false}, {15, &c->InnerGuide, true}, {16, &c->OuterGuide, false}};
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.k);
        c->PopupItemClick(10 + click.k);
        EXPECT_EQ(*click.field, click.after);
    }
    bool inner = false;
    for (const auto& item : menu)
        if (item.Tag == 25)
            inner = item.Caption == "Inner Guide";
    EXPECT_TRUE(inner);

    // Handle 2 moved: point 3 follows onto the new bisector.
    TModPoint handle(c, hkLineEnd, 0, HandleColor, 3, 0, 0, 2, 0);
    auto copy = c->CreateDragCopy();
    // Points 1 and 2 are now (10, 20) and (10, 60), so the bisector is Y = 40. Point 3 slides
    // along the vertical from (35, 20) to (35, 40).
    c->ApplyHandleDrag(&drawing, &handle, copy.get(), 10, 60, 0);
    EXPECT_NEAR(c->GetPointAt(3).Y, 40, 1e-9);
    EXPECT_NEAR(c->GetPointAt(3).X, 35, 1e-9); // moved along the new (vertical) P1P2
}

TEST(CDimLine, RecordSectionAndRoundTrip)
{
    RegisterBaseFigureClasses();
    auto c = TFigure::New<TCDimLine>(nullptr, true, nullptr);
    c->Label = "L";
    c->Prefix = "";
    c->FontName = "Arial";
    c->TextPosition = 2;
    c->EndType = 3;
    c->Labeling = 1;
    // These three switches are all set against their defaults, so one that gets lost in the record
    // or the clone cannot pass by chance.
    c->AlwaysHorizontal = false;
    c->InnerGuide = true;
    c->OuterGuide = false;
    const std::vector<uint8_t> expected = {
        0xB4, 'L', 0, 0xB5, 0, 0xB6, 0, 0xB7, 'A', 'r', 'i', 'a', 'l', 0,
        0xDC, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0x5A, 0, 0x5B, 0, 0x5C, 1,
        0x5D, 0, 0x5E, 2, 0x5F, 3, 0x60, 1, 0x61, 1, 0x62, 0};
    const auto bytes = FigureRecordBytes(*c);
    EXPECT_EQ(ClassSection(bytes), expected);
    // Read without a drawing or a layer, which the record must allow.
    auto read = ReadBack(bytes);
    auto* back = dynamic_cast<TCDimLine*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Prefix, "");
    EXPECT_FALSE(back->AlwaysHorizontal);
    EXPECT_TRUE(back->InnerGuide);
    EXPECT_FALSE(back->OuterGuide);
    EXPECT_EQ(back->Labeling, 1);
    EXPECT_EQ(FigureRecordBytes(*back), bytes);
    // Cloned from the figure that was read and not from the first one, so the switches pass
    // through the record and the copy in turn.
    auto clone = back->Clone();
    auto* copy = dynamic_cast<TCDimLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->InnerGuide);
    EXPECT_FALSE(copy->OuterGuide);
    EXPECT_FALSE(copy->AlwaysHorizontal);
}

} // namespace
} // namespace orvane::test
