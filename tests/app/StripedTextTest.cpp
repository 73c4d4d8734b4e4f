// The striped text: placed with the pop-up's tool and a typed text, drawn as
// rows 1 mm apart inside its letters (read back from the view's pixels),
// kept striped through saving, opening and duplicating, and drawing only the
// rows that can show whatever its extent.

#include "app/StripedText.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/Layer.h"
#include "platform/Region.h"
#include "platform/Round.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace orvane::test {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(StripedTextRows, OnlyRowsInsideTheClipAndNoneForUnboundedExtents)
{
    // Each case gives the two ends of the extent, the two ends of the clip and the exact positions
    // expected. Steps of 1 are counted from the lower end, not from the clip: 10.25 to 20 clipped
    // at 11.3 gives 10.25 and 11.25, as 12.25 is already past the clip.
    struct Case {
        double low, high, clipLow, clipHigh;
        std::vector<double> rows;
    };
    const Case cases[] = {
        {10, 13, -100, 100, {10, 11, 12, 13}},
        {13, 10, -100, 100, {10, 11, 12, 13}},  // either order
        {10, 13.5, 11.5, 12.5, {12}},           // the clip picks; rows stay on the figure's steps
        {10.25, 20, 0, 11.3, {10.25, 11.25}},
        {0, 1e9, 500, 502, {500, 501, 502}},    // a huge extent: only what the clip shows
        {-1e300, 1e300, -1, 1, {0}},            // past the precision of a step: one row, quickly
        {-inf, 10, 0, 5, {}},
        {0, inf, 0, 5, {}},
        {nan, 10, 0, 5, {}},
        {0, 10, nan, 5, {}},
        {0, 10, 20, 30, {}},
    };
    // The time limit catches an implementation that walks the whole extent. At 1e300, adding 1 to
    // a double leaves it unchanged, so plain stepping would never arrive. The expected positions
    // are whole numbers or quarters, which doubles hold exactly, so the lists can be compared
    // without a tolerance.
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<double> rows = TStripedText::RowPositions(c.low, c.high, c.clipLow, c.clipHigh);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(rows, c.rows) << c.low << " " << c.high << " " << c.clipLow << " " << c.clipHigh;
    }
}

class StripedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No main window exists here to register the class, so it is done before place() picks the
        // tool by its class name.
        TQVDrawing::RegisterFigureClass(TStripedText::Class());
        auto scripted = std::make_unique<TScriptedDialogs>();
        // The raw pointer is taken before the move, because scripted no longer holds the object
        // afterwards.
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
        view.SetPageLayout(plA4);
        view.SetGrids(false);
        view.SetGuidesVisible(false);
        view.SetDefaultTextHeight(10);
        // The pixel tests look for pure red, and the height of 10 set above is what their row
        // counts are worked out from. Changing either means changing those checks too.
        view.SetDefaultPenColor(clRed);
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Turns millimetres on the page into a pixel of the surface. ConvertXY overwrites its
    // arguments, so it works on the by-value parameters and the caller's numbers stay as they
    // were; z is needed for the call only.
    QPoint px(double x, double y)
    {
        double z = 0;
        view.ConvertXY(x, y, z);
        return QPoint(Round(x), Round(y));
    }
    // The striped text tool, one click at (X, Y) mm.
    void place(double x, double y)
    {
        // The click opens the text input, so a test must queue its answer in dialogs before it
        // calls place().
        view.SelectTool(4, "TStripedText");
        QWidget* s = view.Surface();
        const QPointF p = px(x, y);
        QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
        QTest::mouseClick(s, Qt::LeftButton, {}, px(x, y));
    }
    // Null when the figure is of another class, hence the ASSERT_TRUE(text()) before each test
    // goes on to use it.
    TStripedText* text(int index = 0) { return dynamic_cast<TStripedText*>(view.FigureAt(index)); }

    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
    // Declared last, so it is destroyed first, while the dialogs override is still in place.
    TQuarvel view;
};

TEST_F(StripedText, AnHTenMillimetresHighIsCrossedByRowsInItsPenAndNothingOutsideItsLetters)
{
    const double x = 100, y = view.WorkHeight() / 2;
    dialogs->AnswerText(TScriptedDialogs::dkInput, "H");
    place(x, y);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Striped Text Tool");
    EXPECT_EQ(dialogs->Calls()[0].Text, "Enter Text");
    ASSERT_TRUE(text());
    EXPECT_TRUE(text()->Outlined);
    EXPECT_TRUE(text()->NoFill);
    EXPECT_EQ(text()->Height, 10);
    view.DeSelectFigure(text());
    view.Refresh();
    const QImage image = view.Surface()->grab().toImage();

    TDoubleRect box;
    text()->GetExtentRect(box);
    // Normalized because the converted corners need not come out in left-to-right, top-to-bottom
    // order, and the height check and contains() need a proper rectangle.
    const QRect area = QRect(px(box.Left, box.Top), px(box.Right, box.Bottom)).normalized();
    ASSERT_GT(area.height(), 30); // 10 mm at 4 pixels a millimetre
    // Rows that hold red pixels, and red found anywhere outside the box.
    std::vector<int> rows;
    int outside = 0;
    for (int r = 0; r < image.height(); ++r) {
        int red = 0;
        for (int c = 0; c < image.width(); ++c)
            if (image.pixel(c, r) == qRgb(255, 0, 0)) {
                // Two pixels of slack on each side allow for rounding, so a stripe that ends on
                // the box's edge is not counted as outside.
                if (area.adjusted(-2, -2, 2, 2).contains(c, r))
                    ++red;
                else
                    ++outside;
            }
        if (red)
            rows.push_back(r);
    }
    EXPECT_EQ(outside, 0);
    // About ten rows, each one pixel thick, 4 pixels apart.
    ASSERT_GE(rows.size(), 6u);
    // Rows at 0, 1, ... 10 mm, both ends included, make 11 at the most.
    ASSERT_LE(rows.size(), 11u);
    // This also checks the thickness: a stripe two pixels thick would put neighbouring rows in the
    // list, and their distance of 1 is outside 4 ± 1.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i] - rows[i - 1], 4, 1) << i;
    // The gap of the H above its bar: a row crosses the stems, not the gap.
    const int r = rows[1];
    // Counts the changes from not red to red along one row. Two stems with a gap between them give
    // 2; a stripe drawn straight across the box would give 1.
    int runs = 0;
    bool inRun = false;
    for (int c = area.left() - 2; c <= area.right() + 2; ++c) {
        const bool red = image.pixel(c, r) == qRgb(255, 0, 0);
        runs += red && !inRun;
        inRun = red;
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(StripedText, OnAGrayedLayerTheStripesKeepThePenColour)
{
    dialogs->AnswerText(TScriptedDialogs::dkInput, "H");
    place(100, view.WorkHeight() / 2);
    ASSERT_TRUE(text());
    view.DeSelectFigure(text());
    // Set directly on the layer, so the picture has to be refreshed before it is grabbed.
    text()->Layer->Mode = lmGrayed;
    view.Refresh();
    const QImage image = view.Surface()->grab().toImage();
    TDoubleRect box;
    text()->GetExtentRect(box);
    const QRect area = QRect(px(box.Left, box.Top), px(box.Right, box.Bottom)).normalized().adjusted(-2, -2, 2, 2);
    int redRows = 0, silver = 0;
    for (int r = area.top(); r <= area.bottom(); ++r) {
        bool red = false;
        for (int c = area.left(); c <= area.right(); ++c) {
            // Once set, red stays set for the rest of the row, so redRows counts rows while silver
            // counts single pixels.
            red = red || image.pixel(c, r) == qRgb(255, 0, 0);
            silver += image.pixel(c, r) == qRgb(0xC0, 0xC0, 0xC0);
        }
        redRows += red;
    }
    EXPECT_GE(redRows, 6);
    EXPECT_EQ(silver, 0);
}

TEST_F(StripedText, CancellingTheInputPlacesNothing)
{
    dialogs->AnswerCancel(TScriptedDialogs::dkInput);
    place(100, 100);
    EXPECT_EQ(view.FigureCount(), 0);
    // An empty text confirmed places an empty striped text.
    dialogs->AnswerText(TScriptedDialogs::dkInput, "");
    // The cancelled try left no figure, so this one is at index 0, where text() looks.
    place(100, 100);
    ASSERT_TRUE(text());
    EXPECT_EQ(text()->Text, "");
}

TEST_F(StripedText, RedrawingKeepsOneHitRegion)
{
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Orvane");
    place(60, 100);
    ASSERT_TRUE(text());
    // Plain handle values, noted for comparison only; the figure keeps charge of its regions.
    std::vector<HRGN> seen;
    for (int i = 0; i < 3; ++i) {
        view.Refresh();
        ASSERT_NE(text()->RgnHandle.Get(), HRGN(0));
        seen.push_back(text()->RgnHandle.Get());
    }
    // Each drawing frees the region of the one before.
    TRect box;
    // A freed handle's value may be given out again, so entries equal to the newest one are
    // skipped: they name the region now in use.
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        if (seen[i] != seen.back())
            EXPECT_EQ(GetRgnBox(seen[i], box), RGN_ERROR);
    ASSERT_NE(GetRgnBox(seen.back(), box), RGN_ERROR);
    // The region is in surface pixels, so the centre is converted from millimetres before the hit
    // test.
    const QPoint inside = px(text()->GetCenter().X, text()->GetCenter().Y);
    EXPECT_TRUE(PtInRegion(seen.back(), inside.x(), inside.y()));
}

TEST_F(StripedText, SavedOpenedAndDuplicatedItStaysStriped)
{
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Orvane");
    place(60, 100);
    ASSERT_TRUE(text());
    // Set before saving and checked on the clone of the loaded figure, so one check covers both
    // the file and Clone().
    text()->PenWidth = 2;
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/striped.qvd").toStdString();
    view.SaveToFile(file);
    TQuarvel other;
    ASSERT_TRUE(other.LoadFromFile(file));
    ASSERT_EQ(other.FigureCount(), 1);
    auto* loaded = dynamic_cast<TStripedText*>(other.FigureAt(0));
    // The cast fails if the file brings the figure back as another class, even with the right
    // text.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Text, "Orvane");
    EXPECT_TRUE(loaded->Outlined);

    std::unique_ptr<TFigure> copy = loaded->Clone();
    auto* striped = dynamic_cast<TStripedText*>(copy.get());
    ASSERT_TRUE(striped);
    EXPECT_EQ(striped->Text, "Orvane");
    EXPECT_EQ(striped->PenWidth, 2);
    EXPECT_EQ(striped->GetPointAt(3), loaded->GetPointAt(3));
    // DuplicateSelection works on what is selected, and a clone made by hand above is not part of
    // the drawing, so the count goes from 1 to 2.
    other.SelectFigure(loaded);
    other.DuplicateSelection(10, 10);
    ASSERT_EQ(other.FigureCount(), 2);
    EXPECT_STREQ(other.FigureAt(1)->ClassName(), "TStripedText");
}

TEST_F(StripedText, HugeAndInfiniteExtentsDrawOnlyWhatShows)
{
    dialogs->AnswerText(TScriptedDialogs::dkInput, "H");
    place(100, 100);
    ASSERT_TRUE(text());
    TStripedText& t = *text();
    t.ShapeChanged = false;
    // At one row per millimetre, 1e9 would mean about a billion rows. Only the time is checked
    // here; which rows are chosen is covered by the StripedTextRows cases.
    for (double far : {1e9, inf, nan}) {
        // The box reaches far below the page (as a file may say).
        const TDoublePoint p1 = t.GetPointAt(1), p2 = t.GetPointAt(2);
        // Points 3 and 4 take their X from points 2 and 1, so the box keeps its sides and only its
        // far edge moves. Points 1 and 2 are never changed, so every round starts from the same
        // edge.
        t.SetPointAt(3, DoublePoint(p2.X, far));
        t.SetPointAt(4, DoublePoint(p1.X, far));
        const auto start = std::chrono::steady_clock::now();
        view.Refresh();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << far;
    }
}

} // namespace
} // namespace orvane::test
