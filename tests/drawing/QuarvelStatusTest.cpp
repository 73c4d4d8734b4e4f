// The component's live status texts: the pointer position in the user's
// notation and units, the length and direction of the segment being drawn,
// the turn of a polyline and the angle of the rotation tool; and the
// component's start-up state.

#include "QuarvelFixture.h"

#include "figures/FigureRegistry.h"

#include <QLocale>

namespace orvane::test {
namespace {

using QuarvelStatus = QuarvelTest;

// Puts a default locale in force for one test.
class TLocaleScope {
public:
    explicit TLocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

TEST_F(QuarvelStatus, PointerPositionInTheUsersNotationAndUnits)
{
    Make();
    std::vector<std::string> fired;
    doc->OnStatusMessages = [&](QObject*, const std::string& s1, const std::string&, const std::string&,
                                const std::string& s4) {
        fired.push_back(s1);
        EXPECT_EQ(s4, "");
    };
    {
        TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        Move(10, 5);
        EXPECT_EQ(doc->CursorPositionText(), " x: 10,00   y: 5,00");
        Move(2500, 5); // far off the page: no group separator
        EXPECT_EQ(doc->CursorPositionText().rfind(" x: 2500,00", 0), 0u);
    }
    TLocaleScope c(QLocale::c());
    doc->SetRulerSystem(rsWhitworth);
    Move(50.8, 25.4);
    EXPECT_EQ(doc->CursorPositionText(), " x: 2.00   y: 1.00");
    EXPECT_EQ(doc->PropertyEngine(TQuarvel::CursorPositionNotifier)->Text(), doc->CursorPositionText());
    EXPECT_EQ(fired.back(), doc->CursorPositionText());
}

TEST_F(QuarvelStatus, SegmentLengthDirectionAndTurn)
{
    Make();
    TLocaleScope c(QLocale::c());
    doc->SelectTool(4, "TLine");
    Click(10, 10);
    Move(20, 10);
    EXPECT_EQ(doc->ObjectDimensionsText(),
              " L: (10.00)  " + QString::number(10.0 * doc->MapScale(), 'f', 2).toStdString());
    // Zero at the top: a point lower on the page is a clockwise turn.
    Move(20, 20);
    EXPECT_EQ(doc->StatusMessageText(), " <: 315\u00B0");
    EXPECT_EQ(doc->PropertyEngine(TQuarvel::StatusMessageNotifier)->Text(), " <: 315\u00B0");
    doc->SetVerticalZero(vzBottom);
    Move(20, 20);
    EXPECT_EQ(doc->StatusMessageText(), " <: 45\u00B0");
    // The release empties them; then the new line, selected, names itself.
    Click(20, 20);
    EXPECT_EQ(doc->ObjectDimensionsText(), "");
    EXPECT_EQ(doc->StatusMessageText(), "TLine>" + doc->FigureAt(0)->Name);

    // A polyline shows the turn at its last node.
    doc->SetVerticalZero(vzTop);
    doc->SelectTool(4, "TPolyline");
    Click(10, 50);
    Move(30, 50);
    Click(30, 50);
    Move(30, 70);
    EXPECT_EQ(doc->StatusMessageText(), " <<: 90\u00B0");
    Click(30, 70, Qt::RightButton);
}

// A tool named like the rotation tool: centre, first and second direction.
class RotateTool : public TFigure {
public:
    using TFigure::TFigure;
    const char* ClassName() const override { return "TRotate"; }
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override
    {
        auto tracer = std::make_unique<RotateTool>(nullptr, false, nullptr);
        for (int i = 1; i <= 3; ++i)
            tracer->SetPointAt(i, DoublePoint(x, y));
        tracer->PointCount = 3;
        return tracer;
    }
    void TraceMove(int clickIndex, double x, double y) override { SetPointAt(clickIndex + 1, DoublePoint(x, y)); }
    bool TraceClick(int clickIndex, double x, double y) override
    {
        SetPointAt(clickIndex, DoublePoint(x, y));
        return clickIndex == 3;
    }
};

TEST_F(QuarvelStatus, RotationToolShowsItsAngle)
{
    Make();
    const TFigureClass tool("TRotate", [](TLayer* layer, bool inDrawing, TDrawingServices* drawing) {
        return std::unique_ptr<TFigure>(std::make_unique<RotateTool>(layer, inDrawing, drawing));
    });
    RegisterFigureClass(tool);
    doc->SelectTool(5, "TRotate");
    Click(30, 30);
    Move(40, 30);
    Click(40, 30);
    Move(30, 20);
    EXPECT_EQ(doc->StatusMessageText(), " <: -90\u00B0");
    doc->CancelActions();
    UnregisterFigureClass(tool);
}

TEST_F(QuarvelStatus, StartsNumberedWithItsNotifiers)
{
    auto first = std::make_unique<TQuarvel>();
    auto second = std::make_unique<TQuarvel>();
    const int a = std::stoi(first->ActiveFile().substr(7));
    EXPECT_EQ(first->ActiveFile().substr(0, 7), "Drawing");
    EXPECT_EQ(second->ActiveFile(), "Drawing" + std::to_string(a + 1));
    for (int32_t id : {166, 167, 168})
        EXPECT_TRUE(first->PropertyEngine(id)) << id;
    EXPECT_EQ(first->FileExtension, "qvd");
    EXPECT_TRUE(first->MultiSelect);
    EXPECT_TRUE(first->MouseCommands);
    int calls = 0;
    first->SetOnFileNameChange([&](QObject*) { ++calls; });
    EXPECT_EQ(calls, 1) << "called at once";
    first->SetActiveFile("plan.qvd");
    EXPECT_EQ(calls, 2);
    // The tool notifier carries the component's registry id.
    first->SelectTool(4, "TLine");
    EXPECT_EQ(HandleRegistry::Find<TQVDrawing>(THandle(first->PropertyEngine(128)->IntValue())), first.get());
}

} // namespace
} // namespace orvane::test
