// Files dropped on the component, the GUI event that repeats every
// notifier, the status hook and the selection blink.

#include "QuarvelFixture.h"

#include "figures/ModPoint.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

// The component with what a drop opens or inserts recorded.
class DropQuarvel : public TestQuarvel {
public:
    // The overrides below only record and never call the base class, so the paths used in the
    // tests need not exist on disk. Each list keeps the order of the calls.
    std::vector<std::string> Opened;
    std::vector<std::string> Inserted;
    std::vector<std::string> Imported;
    TDoublePoint InsertedAt;

protected:
    void OpenDroppedDrawing(const std::string& file) override { Opened.push_back(file); }
    void InsertDroppedBlock(const std::string& file, double x, double y) override
    {
        Inserted.push_back(file);
        // Only the position of the latest block is kept; a second insert would overwrite it.
        InsertedAt = DoublePoint(x, y);
    }
    void ImportFile(const std::string& file) override { Imported.push_back(file); }
};

// A line whose two end handles blink.
class BlinkLine : public TLine {
public:
    using TLine::TLine;
    void BuildHandles(std::vector<TModPoint*>& list) override
    {
        // Points are numbered from 1, and the same number goes into the handle. The colour has to
        // stay clRed, because RedAround finds the handles on the screen by exactly that colour.
        for (int i = 1; i <= 2; ++i) {
            const TDoublePoint p = GetPointAt(i);
            list.push_back(Drawing->AddModPoint(this, hkLineEnd, 0, clRed, 4, p.X, p.Y, i, 0, false, true));
        }
    }
};

// A test begins with StartDrops or StartFocused, or with Make when neither recording nor focus
// matters. The helpers below work on doc, so they need one of these calls first.
class DropBlink : public QuarvelTest {
public:
    DropQuarvel& StartDrops()
    {
        drops = new DropQuarvel;
        // doc owns the component and drops is just a typed view of it. A second call destroys the
        // previous component, so references returned earlier are dead from here on.
        doc.reset(drops);
        drops->SetBevelOuter(TQVPanel::bvNone);
        drops->SetGrids(false);
        drops->resize(500, 400);
        drops->show();
        // The window has to be up before a test turns world points into pixels.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(drops));
        return *drops;
    }
    TestQuarvel& StartFocused()
    {
        auto& d = Make();
        d.SetAutoRefresh(true);
        d.activateWindow();
        // Blinking pauses when the drawing has no focus, so a blink test must hold the focus
        // before it starts. processEvents then lets pending focus events arrive.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.setFocus();
        QApplication::processEvents();
        return d;
    }
    BlinkLine* AddBlinkLine(double x1, double y1, double x2, double y2)
    {
        auto line = std::make_unique<BlinkLine>(doc->LayerAt(0), true, &doc->Model());
        line->InitDefaults();
        line->SetBasePoint(1, DoublePoint(x1, y1));
        line->SetBasePoint(2, DoublePoint(x2, y2));
        line->SetPointAt(1, DoublePoint(x1, y1));
        line->SetPointAt(2, DoublePoint(x2, y2));
        // The pointer is taken before the move, because the model owns the figure afterwards.
        BlinkLine* raw = line.get();
        doc->Model().AppendFigure(std::move(line));
        doc->SelectFigure(raw);
        // The handles must be drawn at once, since the tests judge them by screen pixels.
        doc->Refresh();
        return raw;
    }
    // Red pixels around the world point on the screen.
    int RedAround(double x, double y)
    {
        const QPoint p = Px(x, y);
        int red = 0;
        // Scans a square of 11 by 11 pixels centred on the point, so the result lies between 0 and
        // 121. Only exact clRed counts; a blended edge pixel does not.
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                if (doc->Screen()->Pixel(p.x() + dx, p.y() + dy) == clRed)
                    ++red;
        return red;
    }
    void FocusElsewhere()
    {
        // The other window is kept in a member so that it stays active after this method returns.
        // A local one would be destroyed here and could hand the activation back.
        other = std::make_unique<QLineEdit>();
        other->show();
        other->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(other.get()));
        EXPECT_FALSE(doc->hasFocus());
    }

    DropQuarvel* drops = nullptr;
    std::unique_ptr<QLineEdit> other;
};

TEST_F(DropBlink, OnlyTheFirstDroppedFileCounts)
{
    struct Case {
        std::vector<std::string> Files;
        std::vector<std::string> Opened, Inserted, Imported;
    };
    // The extension of the first file decides alone and its case does not matter: "/d/b.QVB" is
    // inserted and the "/d/a.qvd" after it is ignored. An unknown first file ends the drop, so
    // "/d/a.txt" keeps "/d/b.qvd" from being opened. A dot in a folder name is no extension, as
    // "/d.qvd/noext" shows, and an empty list does nothing.
    const std::vector<Case> cases = {
        {{"/d/a.qvd", "/d/b.qvb"}, {"/d/a.qvd"}, {}, {}},
        {{"/d/b.QVB", "/d/a.qvd"}, {}, {"/d/b.QVB"}, {}},
        {{"/d/p.DXF", "/d/a.qvd"}, {}, {}, {"/d/p.DXF"}},
        {{"/d/a.txt", "/d/b.qvd"}, {}, {}, {}},
        {{"/d.qvd/noext"}, {}, {}, {}},
        {{"/d.dxf/noext"}, {}, {}, {}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new component for each case starts with empty lists, so nothing carries over from the
        // case before.
        auto& d = StartDrops();
        d.SetAcceptFiles(dfsAutomatic);
        d.DropFiles(c.Files, Point(120, 80));
        EXPECT_EQ(d.Opened, c.Opened);
        EXPECT_EQ(d.Inserted, c.Inserted);
        EXPECT_EQ(d.Imported, c.Imported);
    }
    // The block goes where it was dropped.
    auto& d = StartDrops();
    d.SetAcceptFiles(dfsManual); // without a handler: as automatic
    // World point (40, 30) becomes a whole pixel here and DropFiles turns it back into world
    // units. The rounding is why the checks below allow half a unit.
    const QPoint at = Px(40, 30);
    d.DropFiles({"/d/door.qvb"}, Point(at.x(), at.y()));
    ASSERT_EQ(d.Inserted.size(), 1u);
    EXPECT_NEAR(d.InsertedAt.X, 40, 0.5);
    EXPECT_NEAR(d.InsertedAt.Y, 30, 0.5);
}

TEST_F(DropBlink, ManualDropsGoToTheEventWithLineBreaks)
{
    auto& d = StartDrops();
    d.SetAcceptFiles(dfsManual);
    std::string list;
    TDoublePoint at;
    // With a handler set, the component opens nothing itself and passes on the whole list,
    // unfiltered: the .txt file is included.
    d.OnDropFiles = [&](QObject*, const std::string& files, double x, double y) {
        list = files;
        at = DoublePoint(x, y);
    };
    const QPoint p = Px(50, 20);
    d.DropFiles({"/d/a.qvd", "/d/b.qvb", "/d/c d.txt"}, Point(p.x(), p.y()));
    // Every name ends with a line break, the last one too, and a name with a space is not quoted.
    // Code that splits the list must expect an empty piece at the end.
    EXPECT_EQ(list, "/d/a.qvd\r\n/d/b.qvb\r\n/d/c d.txt\r\n");
    EXPECT_NEAR(at.X, 50, 0.5);
    EXPECT_NEAR(at.Y, 20, 0.5);
    EXPECT_TRUE(d.Opened.empty());
}

TEST_F(DropBlink, QtDropsFollowAcceptFiles)
{
    auto& d = StartDrops();
    QMimeData data;
    // One local file and one web address, so that the check at the end can tell whether remote
    // URLs are skipped.
    data.setUrls({QUrl::fromLocalFile("/d/a.qvd"), QUrl("https://example.org/b.qvd")});
    QMimeData text;
    // Text that merely spells a path carries no URL list and must not count as a file.
    text.setText("/d/a.qvd");
    const QPoint inSurface = Px(40, 30);
    // Each event carries coordinates of the widget it is sent to: the enter events go to the
    // surface, the drops to the component.
    const QPoint inDoc = d.Surface()->mapTo(&d, inSurface);

    // dfsNone: the component refuses drops.
    EXPECT_FALSE(d.acceptDrops());
    {
        QDragEnterEvent enter(inSurface, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(d.Surface(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(inDoc), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&d, &drop);
        EXPECT_TRUE(d.Opened.empty());
    }
    d.SetAcceptFiles(dfsAutomatic);
    EXPECT_TRUE(d.acceptDrops());
    {
        // The surface leaves files to the component.
        QDragEnterEvent enter(inSurface, Qt::CopyAction, &data, Qt::LeftButton, {});
        // Qt offers a drag enter to the widget and then to its parents until one that accepts
        // drops takes it. That is how an event sent to the surface ends up accepted by the
        // component.
        QApplication::sendEvent(d.Surface(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragEnterEvent plain(inSurface, Qt::CopyAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(d.Surface(), &plain);
        EXPECT_FALSE(plain.isAccepted()) << "no file, no drop";
        QDropEvent drop(QPointF(inDoc), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&d, &drop);
        // Only local files, in drop order.
        EXPECT_EQ(d.Opened, std::vector<std::string>{"/d/a.qvd"});
    }
}

TEST_F(DropBlink, AssigningTheGUIEventReplaysEveryNotifierInOrder)
{
    auto& d = Make();
    // The number of notifiers is fixed here and again in the call counts below; adding a notifier
    // means changing all of them.
    ASSERT_EQ(d.PropertyEngineCount(), 46u);
    std::vector<int32_t> ids;
    std::vector<int32_t> expected;
    for (size_t i = 0; i < d.PropertyEngineCount(); ++i)
        expected.push_back(d.PropertyEngineAt(i)->Id());
    // The assignment itself calls the handler once for each property engine, in index order,
    // before it returns. That is why ids can be compared straight afterwards.
    d.SetOnGUIEvent([&](QObject* sender, int32_t id, int32_t, const std::string&, double, bool) {
        EXPECT_EQ(sender, &d);
        ids.push_back(id);
    });
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ids.front(), TQVPanel::RulerVisibleNotifier);

    // Then every change comes through with its values.
    std::vector<std::pair<int32_t, int32_t>> changes;
    d.SetOnGUIEvent(nullptr);
    d.SetOnGUIEvent([&](QObject*, int32_t id, int32_t value, const std::string&, double, bool) {
        changes.emplace_back(id, value);
    });
    // The replay caused by the assignment has filled the list already. Without this clear, front()
    // would show a replayed value and not the change made next.
    changes.clear();
    d.SetRulerVisible(false);
    ASSERT_FALSE(changes.empty());
    // Only the first entry is checked, so other notifiers may follow it. The false arrives as the
    // integer 0.
    EXPECT_EQ(changes.front(), (std::pair<int32_t, int32_t>{TQVPanel::RulerVisibleNotifier, 0}));
    // A handler that replaces itself while it runs.
    int calls = 0;
    d.SetOnGUIEvent([&](QObject*, int32_t, int32_t, const std::string&, double, bool) {
        ++calls;
        // The first call removes the handler, yet the replay still reaches all 46 notifiers with
        // the one it began with. The removal holds afterwards: the ruler change below leaves the
        // count at 46.
        d.SetOnGUIEvent(nullptr);
    });
    EXPECT_EQ(calls, 46);
    d.SetRulerVisible(true);
    EXPECT_EQ(calls, 46);
    // Going away tells nothing more.
    d.SetOnGUIEvent([&](QObject*, int32_t, int32_t, const std::string&, double, bool) { ++calls; });
    // Assigning has just replayed the notifiers into calls, so it is set back to count only what
    // the destruction sends. After the reset d refers to a destroyed object.
    calls = 0;
    doc.reset();
    EXPECT_EQ(calls, 0);
}

TEST_F(DropBlink, StatusMessagesReachTheNotifierAndTheEvent)
{
    auto& d = Make();
    std::string third;
    d.OnStatusMessages = [&](QObject*, const std::string&, const std::string&, const std::string& s3,
                             const std::string&) { third = s3; };
    // One message must reach three places: the component's own text, the notifier's text and the
    // third string of the event. It arrives whole, not split at the ">".
    d.PrintMessage("TLine>Line1");
    EXPECT_EQ(d.StatusMessageText(), "TLine>Line1");
    EXPECT_EQ(d.PropertyEngine(TQuarvel::StatusMessageNotifier)->Text(), "TLine>Line1");
    EXPECT_EQ(third, "TLine>Line1");
}

TEST_F(DropBlink, BlinkTicksHideAndShowOnlyBlinkingHandles)
{
    auto& d = StartFocused();
    AddBlinkLine(20, 20, 60, 20);
    TLine* plain = AddLine(20, 60, 60, 60);
    // Selecting the plain line adds to the selection; the red handle at (20, 20) is still there
    // afterwards. Both kinds of handles are thus in the list for the ticks.
    d.SelectFigure(plain);
    d.Refresh();
    EXPECT_GT(RedAround(20, 20), 0);
    int selectionChanges = 0;
    d.OnSelectionChange = [&](QObject*) { ++selectionChanges; };

    d.StartBlink();
    EXPECT_TRUE(d.IsBlinking());
    // Ticks called by hand step the phase without waiting for the timer. The first hides the
    // blinking handles, the second shows them and the third, further down, hides them again.
    d.BlinkTimerTick();
    for (TModPoint* h : d.ModPoints())
        EXPECT_EQ(h->Visible, !h->Blink);
    EXPECT_EQ(RedAround(20, 20), 0) << "hidden on the screen";
    EXPECT_FALSE(d.LockSelChange);
    d.BlinkTimerTick();
    for (TModPoint* h : d.ModPoints())
        EXPECT_TRUE(h->Visible);
    EXPECT_GT(RedAround(20, 20), 0);
    // A tick must neither report a selection change nor leave LockSelChange set.
    EXPECT_EQ(selectionChanges, 0) << "no OnSelectionChange on ticks";
    // A lock set before a tick stays set.
    d.LockSelChange = true;
    d.BlinkTimerTick();
    EXPECT_TRUE(d.LockSelChange);
    d.LockSelChange = false;

    // A repaint in between keeps the phase.
    d.Refresh();
    for (TModPoint* h : d.ModPoints())
        EXPECT_EQ(h->Visible, !h->Blink);
    // The blink is stopped in its hidden phase, so this shows that StopBlink itself brings the
    // handles back.
    d.StopBlink();
    EXPECT_FALSE(d.IsBlinking());
    for (TModPoint* h : d.ModPoints())
        EXPECT_TRUE(h->Visible);
}

TEST_F(DropBlink, BlinkPausesWithoutFocusAndResumesOnActivation)
{
    auto& d = StartFocused();
    AddBlinkLine(20, 20, 60, 20);
    d.StartBlink();
    d.BlinkTimerTick();
    EXPECT_EQ(RedAround(20, 20), 0);
    FocusElsewhere();
    // A tick without focus ends the blink but remembers it as paused. BlinkPaused is what
    // separates this state from a blink that was stopped by StopBlink.
    d.BlinkTimerTick();
    EXPECT_FALSE(d.IsBlinking());
    EXPECT_TRUE(d.BlinkPaused());
    for (TModPoint* h : d.ModPoints())
        EXPECT_TRUE(h->Visible);
    EXPECT_GT(RedAround(20, 20), 0) << "stopped with every handle shown";
    // Back on the drawing: the view's activation resumes the blink.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(d.IsBlinking());
    EXPECT_FALSE(d.BlinkPaused());
    // A blink stopped on purpose does not come back.
    d.StopBlink();
    // Calls the activation directly; after StopBlink there is no pause left to resume from.
    d.ActivateSurface();
    EXPECT_FALSE(d.IsBlinking());
}

// The first tick hides the handles an interval after the start. A busy
// machine runs a tick late but never early (a coarse timer comes at most 5%
// of its interval early): the wait for it only ends a blink that never ticks.
TEST_F(DropBlink, TheTimerTicksEvery400ms)
{
    auto& d = StartFocused();
    AddBlinkLine(20, 20, 60, 20);
    // If no red were there to begin with, the wait below would succeed at once and prove nothing.
    ASSERT_GT(RedAround(20, 20), 0);
    QElapsedTimer clock;
    // The clock starts before the blink, so the measured time can't come out shorter than the real
    // delay.
    clock.start();
    d.StartBlink();
    EXPECT_TRUE(QTest::qWaitFor([&] { return RedAround(20, 20) == 0; }, 5 * TQVDrawing::BlinkInterval));
    // With an interval of 400 ms the wait gives up after 2000 ms, and the tick must not come
    // before 360 ms. That is below the 380 ms at which a coarse timer may fire.
    EXPECT_GE(clock.elapsed(), TQVDrawing::BlinkInterval * 9 / 10);
    d.StopBlink();
}

} // namespace
} // namespace orvane::test
