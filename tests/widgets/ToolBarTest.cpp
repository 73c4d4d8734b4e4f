// Docks, bars and separators as widgets: the frame around a centre widget,
// rows of bars, margins with and without the grip, hiding a bar, the
// stretched control, and what the bar paints.

#include "widgets/MenuPaint.h"
#include "widgets/ToolBar.h"
#include "widgets/ToolButtons.h"

#include <QPainter>
#include "platform/CanvasPath.h"
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QWidget* box(QWidget* bar, int w, int h)
{
    auto* widget = new QWidget(bar);
    widget->resize(w, h);
    return widget;
}

struct Frame : ::testing::Test {
    TDockFrame frame;
    QWidget* centre = new QWidget;
    Frame()
    {
        frame.SetCentre(centre);
        frame.resize(600, 400);
    }
    TQVOfficeBar* dockedBar(TDockPosition where, int32_t row, int32_t pos, std::initializer_list<QSize> sizes)
    {
        auto* bar = new TQVOfficeBar;
        for (QSize s : sizes)
            box(bar, s.width(), s.height());
        bar->DockRow = row;
        bar->DockPos = pos;
        bar->SetDockedTo(frame.Dock(where));
        return bar;
    }
};

TEST_F(Frame, DocksLieAroundTheCentre)
{
    EXPECT_EQ(frame.Dock(dpTop)->height(), 0);
    dockedBar(dpTop, 0, 0, {{23, 22}, {23, 22}});
    dockedBar(dpTop, 1, 0, {{16, 16}});
    dockedBar(dpBottom, 0, 0, {{23, 22}});
    dockedBar(dpLeft, 0, 0, {{23, 22}, {23, 22}});
    frame.show();
    EXPECT_EQ(frame.Dock(dpTop)->geometry(), QRect(0, 0, 600, 26 + 20));
    EXPECT_EQ(frame.Dock(dpBottom)->geometry(), QRect(0, 400 - 26, 600, 26));
    EXPECT_EQ(frame.Dock(dpLeft)->geometry(), QRect(0, 46, 27, 400 - 46 - 26));
    EXPECT_EQ(frame.Dock(dpRight)->width(), 0);
    EXPECT_EQ(centre->geometry(), QRect(27, 46, 600 - 27, 400 - 46 - 26));
}

TEST_F(Frame, BarsInARowShareTheCentreLine)
{
    TQVOfficeBar* big = dockedBar(dpTop, 0, 0, {{23, 22}});
    TQVOfficeBar* small = dockedBar(dpTop, 0, 0, {{16, 16}});
    frame.show();
    EXPECT_EQ(big->height(), 26);
    EXPECT_EQ(small->height(), 26);
    EXPECT_EQ(small->x(), big->width());
    EXPECT_EQ(small->OrderList()[0]->y(), 2 + 3);
    EXPECT_EQ(big->OrderList()[0]->x(), 11);

    frame.Dock(dpTop)->SetAllowDrag(false);
    EXPECT_EQ(big->OrderList()[0]->x(), 2);
}

TEST_F(Frame, HiddenBarLeavesTheGapAndComesBack)
{
    TQVOfficeBar* first = dockedBar(dpTop, 0, 0, {{23, 22}});
    dockedBar(dpTop, 1, 0, {{23, 22}});
    frame.show();
    EXPECT_EQ(frame.Dock(dpTop)->height(), 52);
    first->SetBarVisible(false);
    EXPECT_EQ(frame.Dock(dpTop)->height(), 26);
    EXPECT_EQ(frame.Dock(dpTop)->DockList().size(), 1u);
    // The rows in use were renumbered: back at row 0, position 0, it
    // shares the row with the other bar.
    first->SetBarVisible(true);
    EXPECT_EQ(frame.Dock(dpTop)->height(), 26);
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    EXPECT_EQ(frame.Dock(dpTop)->DockList().size(), 2u);
}

TEST_F(Frame, StatusBarRefusesSideDocksAndOrderIndexMoves)
{
    TQVOfficeBar* bar = dockedBar(dpTop, 0, 0, {{23, 22}, {40, 22}});
    bar->CanDockLeftRight = false;
    bar->SetDockedTo(frame.Dock(dpLeft));
    EXPECT_EQ(bar->DockedTo(), frame.Dock(dpTop));

    QWidget* second = bar->OrderList()[1];
    bar->SetOrderIndex(second, -7);
    EXPECT_EQ(second->x(), 11);
    QWidget stranger;
    EXPECT_THROW(bar->SetOrderIndex(&stranger, 0), EInvalidOperation);
    EXPECT_EQ(bar->OrderList()[0], second);

    // A control deleted outright leaves the order and the layout.
    const int width = bar->width();
    delete second;
    EXPECT_EQ(bar->OrderList().size(), 1u);
    bar->Relayout();
    EXPECT_EQ(bar->width(), width - 40);
}

TEST_F(Frame, TaggedControlTakesWhatIsLeft)
{
    auto* bar = new TQVOfficeBar;
    box(bar, 100, 20);
    box(bar, 50, 20);
    QWidget* tagged = box(bar, 10, 20);
    tagged->setProperty("barTag", 169);
    bar->SetDockedTo(frame.Dock(dpBottom));
    bar->StretchTaggedControl(500);
    EXPECT_EQ(tagged->width(), 500 - 164);
    bar->StretchTaggedControl(20);
    EXPECT_EQ(tagged->width(), 0);
}

TEST_F(Frame, BarPaintsEdgeGripAndSeparator)
{
    auto* bar = new TQVOfficeBar;
    box(bar, 23, 22);
    auto* sep = new TQVSep(bar);
    sep->SizeHorz = 10;
    box(bar, 23, 22);
    bar->SetDockedTo(frame.Dock(dpTop));
    frame.show();
    const QImage image = bar->grab().toImage();
    const QRgb shadow = ToQColor(ColorToRGB(clBtnShadow)).rgb();
    const QRgb light = ToQColor(ColorToRGB(clBtnHighlight)).rgb();
    EXPECT_EQ(image.pixel(0, 5), light);                    // raised edge
    EXPECT_EQ(image.pixel(bar->width() - 1, 5), shadow);
    EXPECT_EQ(image.pixel(4, 10), light);                   // grip
    EXPECT_EQ(image.pixel(6, 10), shadow);
    EXPECT_EQ(sep->geometry(), QRect(34, 2, 10, 22));
    EXPECT_EQ(image.pixel(34 + 4, 10), shadow);             // separator line
    EXPECT_EQ(image.pixel(34 + 5, 10), light);
}

TEST_F(Frame, BoundLinesAndATiledBackground)
{
    TQVOfficeBar* bar = dockedBar(dpTop, 0, 0, {{23, 22}});
    TQVDock* top = frame.Dock(dpTop);
    top->SetBoundLines(blTop | blBottom);
    frame.show();
    EXPECT_EQ(top->height(), 26 + 2);
    EXPECT_EQ(bar->y(), 1);
    const QImage lines = top->grab().toImage();
    EXPECT_EQ(QColor(lines.pixel(300, 0)), ToQColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(QColor(lines.pixel(300, 27)), ToQColor(ColorToRGB(clBtnHighlight)));
    // An empty dock has no room for lines.
    frame.Dock(dpBottom)->SetBoundLines(blTop);
    EXPECT_EQ(frame.Dock(dpBottom)->height(), 0);

    // Red, blue / green, red: tiled from the frame's origin across the dock and the bar.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 0, 255));
    tile.setPixel(0, 1, qRgb(0, 255, 0));
    tile.setPixel(1, 1, qRgb(255, 0, 0));
    top->SetBackground(tile);
    auto expected = [&](QWidget* w, QPoint p) {
        const QPoint f = w->mapTo(&frame, p);
        return tile.pixel(f.x() % 2, f.y() % 2);
    };
    const QImage dock = top->grab().toImage();
    for (QPoint p : {QPoint(400, 10), QPoint(401, 10), QPoint(400, 11)})
        EXPECT_EQ(dock.pixel(p), expected(top, p)) << p.x() << "," << p.y();
    const QImage inBar = bar->grab().toImage();
    for (QPoint p : {QPoint(34, 12), QPoint(34, 13)})
        EXPECT_EQ(inBar.pixel(p), expected(bar, p)) << p.x() << "," << p.y();
    // The bottom-left pixel's colour shows the dock's colour.
    top->SetBackgroundTransparent(true);
    const QImage keyed = top->grab().toImage();
    for (QPoint p : {QPoint(400, 10), QPoint(401, 10), QPoint(400, 11), QPoint(401, 11)}) {
        const QRgb want = expected(top, p) == qRgb(0, 255, 0) ? ToQColor(ColorToRGB(clBtnFace)).rgb() : expected(top, p);
        EXPECT_EQ(keyed.pixel(p), want) << p.x() << "," << p.y();
    }
}

// Misuse raises an invalid-operation error with its fixed message and
// leaves everything as it was.
TEST_F(Frame, MisuseIsRefusedWithItsMessage)
{
    TQVOfficeBar* bar = dockedBar(dpTop, 0, 0, {{23, 22}});
    TQVDock* top = frame.Dock(dpTop);
    QWidget* plain = new QWidget(centre);
    QWidget stranger;
    frame.show();
    const size_t children = bar->OrderList().size();
    const struct {
        const char* message;
        std::function<void()> misuse;
    } cases[] = {
        {"TQVDock must be owned by a form", [] { TQVDock stray(dpTop, nullptr); }},
        {"A TQVDock control cannot be placed inside a TQVOfficeBar or another TQVDock",
         [&] { new TQVDock(dpLeft, bar); }},
        {"A TQVDock control cannot be placed inside a TQVOfficeBar or another TQVDock",
         [&] { new TQVDock(dpLeft, top); }},
        {"Cannot hide a TQVDock", [&] { top->hide(); }},
        {"Cannot change Position of a TQVDock if it already contains controls", [&] { top->SetPosition(dpLeft); }},
        {"TQVOfficeBar can only be placed on a TQVDock or directly on the form", [&] { new TQVOfficeBar(plain); }},
        {"TQVOfficeBar must be owned by a form", [&] { bar->SetParentForm(plain); }},
        {"TQVSep can only be placed on a TQVOfficeBar", [&] { new TQVSep(plain); }},
        {"TQVSep can only be placed on a TQVOfficeBar", [&] { new TQVSep(top); }},
        {"Control is not a child of the toolbar", [&] { bar->SetOrderIndex(&stranger, 0); }},
    };
    for (const auto& c : cases) {
        try {
            c.misuse();
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const EInvalidOperation& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->Position(), dpTop);
    EXPECT_EQ(bar->DockedTo(), top);
    EXPECT_EQ(bar->ParentForm(), &frame);
    EXPECT_EQ(bar->OrderList().size(), children);
    EXPECT_TRUE(plain->children().isEmpty());
    EXPECT_EQ(top->findChildren<TQVDock*>().size(), 0);
    // What is allowed: a separator made without a bar, a bar made over a
    // form or over none.
    delete new TQVSep(nullptr);
    delete new TQVOfficeBar(&frame);
    delete new TQVOfficeBar;
}

// An empty dock takes another edge; its frame lays it out there.
TEST_F(Frame, EmptyDockMovesToAnotherEdge)
{
    dockedBar(dpTop, 0, 0, {{23, 22}});
    TQVDock* spare = frame.Dock(dpRight);
    spare->SetFixAlign(true);
    frame.show();
    ASSERT_EQ(spare->geometry(), QRect(599, 26, 1, 400 - 26));
    spare->SetPosition(dpBottom);
    EXPECT_EQ(spare->Position(), dpBottom);
    EXPECT_FALSE(spare->Vertical());
    EXPECT_EQ(spare->geometry(), QRect(0, 399, 600, 1));
    // The bottom dock made for that edge and the moved one stack up from
    // the edge; the centre keeps what is left.
    dockedBar(dpBottom, 0, 0, {{23, 22}});
    EXPECT_EQ(frame.Dock(dpBottom)->geometry(), QRect(0, 400 - 26, 600, 26));
    EXPECT_EQ(spare->geometry(), QRect(0, 400 - 27, 600, 1));
    EXPECT_EQ(centre->geometry(), QRect(0, 26, 600, 400 - 26 - 27));
    // Bars then dock there as in any bottom dock.
    TQVOfficeBar* bar = dockedBar(dpTop, 0, 0, {{23, 22}});
    bar->SetDockedTo(spare);
    EXPECT_EQ(bar->DockedTo(), spare);
    EXPECT_EQ(spare->height(), 26);

    // A dock outside a frame lines up with the named edge of its parent.
    QWidget host;
    host.resize(300, 200);
    TQVDock loose(dpTop, &host);
    loose.SetFixAlign(true);
    loose.SetPosition(dpRight);
    EXPECT_EQ(loose.geometry(), QRect(299, 0, 1, 200));
}

// Docking, floating and moving to another dock change the bar's parent
// window: OnRecreating before, OnRecreated after each change.
TEST_F(Frame, ParentChangesAreAnnounced)
{
    TQVOfficeBar* bar = dockedBar(dpTop, 0, 0, {{23, 22}});
    frame.show();
    std::vector<std::string> seen;
    bar->OnRecreating = [&](TQVOfficeBar& b) {
        seen.push_back(std::string("before:") + (b.DockedTo() ? qPrintable(b.DockedTo()->objectName()) : "floating"));
    };
    bar->OnRecreated = [&](TQVOfficeBar& b) {
        seen.push_back(std::string("after:") + (b.DockedTo() ? qPrintable(b.DockedTo()->objectName()) : "floating"));
    };
    bar->SetDockedTo(frame.Dock(dpLeft));
    bar->SetDockedTo(nullptr);
    bar->SetDockedTo(nullptr);
    bar->SetDockedTo(frame.Dock(dpBottom));
    bar->SetDockedTo(frame.Dock(dpBottom));
    EXPECT_EQ(seen, (std::vector<std::string>{"before:qvDockTop", "after:qvDockLeft", "before:qvDockLeft",
                                              "after:floating", "before:floating", "after:qvDockBottom"}));
    // Not while the bar goes away.
    seen.clear();
    delete bar;
    EXPECT_TRUE(seen.empty());
}

TEST(CommandButtons, ClickHoverAndLatch)
{
    QWidget host;
    auto* button = new TCommandButton(&host);
    int clicks = 0, enters = 0;
    button->OnClick = [&](TCommandButton&) { ++clicks; };
    button->OnControlEnter = [&](TCommandButton&) { ++enters; };
    button->ButtonText = "Go";
    button->resize(40, 22);
    host.show();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // A latching button keeps what its owner sets, not what the click did.
    button->SetLatching(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->isChecked());
    button->setDisabled(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    (void)enters;
}

TEST(ColorButton, SwatchLayerDefaultAndDisabled)
{
    QWidget host;
    auto* button = new TColorCommandButton(&host);
    button->resize(26, 22);
    button->Color = -255;
    host.show();
    QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixel(3, 15), qRgb(255, 0, 0));
    bool white = false;
    for (int y = 5; y < 16; ++y)
        for (int x = 5; x < 12; ++x)
            white = white || image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    EXPECT_EQ(image.pixel(26 - 6, 9), qRgb(0, 0, 0)); // drop arrow
    button->setEnabled(false);
    image = button->grab().toImage();
    EXPECT_EQ(image.pixel(2, 10), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_NE(image.pixel(8, 10), qRgb(255, 0, 0));
}

TEST(StylePickers, SamplesAndFonts)
{
    QImage image(90, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        TStyleCombo::DrawSample(p, TStyleKind::PenWidth, 4, image.rect());
    }
    // Width 5: a 5-pixel line in the middle, the text "5" at the right.
    int dark = 0;
    for (int y = 0; y < 16; ++y)
        dark += qRed(image.pixel(30, y)) < 128;
    EXPECT_GE(dark, 5);
    EXPECT_LE(dark, 7); // the line and the frame's top and bottom

    QImage row(90, 16, QImage::Format_RGB32);
    auto headAt = [&](int index, int x) {
        row.fill(Qt::white);
        QPainter p(&row);
        TStyleCombo::DrawSample(p, TStyleKind::RowStyle, index, row.rect());
        p.end();
        return qRed(row.pixel(x, 6)) < 128; // inside a head, above the line
    };
    EXPECT_FALSE(headAt(0, 82));
    EXPECT_TRUE(headAt(3, 82));
    EXPECT_TRUE(headAt(3, 7));
    EXPECT_FALSE(headAt(6, 82)); // open heads: nothing inside
    EXPECT_FALSE(headAt(6, 7));

    TFontCombo fonts;
    EXPECT_EQ(fonts.findText("Default"), -1);
    const int all = fonts.count();
    fonts.SetTTonly(true);
    EXPECT_LE(fonts.count(), all);
}

} // namespace
} // namespace orvane
