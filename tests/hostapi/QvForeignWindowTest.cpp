// The view drawing into another program's window through qvSetCustomSurface.
// Without X11 the attach is refused and the view keeps its own surface. On
// X11 the test starts its own Xvfb, and a second run of this program on that
// display plays both sides: a window made over a connection of its own (the
// other program), and the view attached to it, read back from the X server.

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "QvViewFixture.h"
#include "platform/Bitmap.h"
#include "platform/ForeignNativeWindow.h"
#include "platform/Handles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#if ORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <csignal>
#include <sys/prctl.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace orvane::test {
namespace {

class QvForeignWindow : public QvView {};

size_t EmbeddedWindows(const QObject& owner)
{
    return size_t(owner.findChildren<TForeignNativeWindow*>(QString(), Qt::FindDirectChildrenOnly).size());
}

// Without X11 a native window id is refused: nothing is embedded, and the
// view draws on its own surface at its own size, the drawing as it was.
TEST_F(QvForeignWindow, WithoutX11ANativeWindowIsRefused)
{
    if (TForeignNativeWindow::Supported())
        GTEST_SKIP() << "this run is on X11, where native windows are taken";
    TestQuarvel& d = Bind();
    d.SetSurfaceMargin(0);
    d.Line(0, 10, 10, 50, 40, 1, 0, 0, 0, false);
    const int32_t width = qvSurfaceWidth(), height = qvSurfaceHeight();
    const int figures = d.FigureCount();
    for (const uint32_t id : {0x00400001u, 0x00000200u, 0x7FFFFFF5u}) {
        SCOPED_TRACE(id);
        qvSetCustomSurface(int32_t(id), 0);
        EXPECT_EQ(d.ForeignWindow(), nullptr);
        EXPECT_EQ(EmbeddedWindows(d), 0u);
        EXPECT_EQ(qvSurfaceWidth(), width);
        EXPECT_EQ(qvSurfaceHeight(), height);
        EXPECT_EQ(d.FigureCount(), figures);
    }
    std::string why;
    EXPECT_EQ(TForeignNativeWindow::Open(0x00400001u, &d, &why), nullptr);
    EXPECT_EQ(why, "Drawing into another program's window needs an X11 display.");
}

#if ORVANE_HAVE_XCB

// An X server of the test's own, on the first free display of :90 to :99;
// Display() is empty (and Why() says why) when none could be started.
class TXvfb {
public:
    TXvfb()
    {
        const QString exe = QStandardPaths::findExecutable("Xvfb");
        if (exe.isEmpty()) {
            why_ = "Xvfb is not installed";
            return;
        }
        for (int n = 90; n < 100 && display_.isEmpty(); ++n) {
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)))
                continue;
            const QString name = QString(":%1").arg(n);
            auto server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::MergedChannels);
            // The server ends with this program, however this program ends.
            server->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
            server->start(exe, {name, "-screen", "0", "1400x1000x24", "-nolisten", "tcp", "-noreset"});
            if (!server->waitForStarted(5000)) {
                why_ = "Xvfb did not start";
                return;
            }
            if (accepts(*server, name)) {
                process_ = std::move(server);
                display_ = name;
            } else {
                server->kill();
                server->waitForFinished(3000);
            }
        }
        if (display_.isEmpty())
            why_ = "no X display among :90 to :99 could be started";
    }
    ~TXvfb()
    {
        if (!process_)
            return;
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    const QString& Display() const { return display_; }
    const std::string& Why() const { return why_; }

private:
    // Whether the server came up on Name (and not that it gave up because
    // another server holds the display).
    static bool accepts(QProcess& server, const QString& name)
    {
        for (int tries = 0; tries < 100; ++tries) {
            if (server.state() == QProcess::NotRunning)
                return false;
            xcb_connection_t* c = xcb_connect(name.toLatin1().constData(), nullptr);
            const bool up = !xcb_connection_has_error(c);
            xcb_disconnect(c);
            if (up)
                return !server.waitForFinished(200);
            server.waitForFinished(50);
        }
        return false;
    }

    std::unique_ptr<QProcess> process_;
    QString display_;
    std::string why_;
};

TEST(QvForeignWindowOnX11, AttachRepaintFollowAndDetach)
{
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqxcb.so";
    if (!QFileInfo::exists(plugin))
        GTEST_SKIP() << "the Qt xcb platform plug-in is not installed (" << plugin.toStdString() << ")";
    TXvfb server;
    if (server.Display().isEmpty())
        GTEST_SKIP() << server.Why();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", server.Display());
    env.remove("WAYLAND_DISPLAY");
    // The run talks to no session bus: its address names none. Given no
    // address at all, libdbus would start a bus for the new display through
    // dbus-launch, and where that is not installed it keeps what it read
    // from it for ever, a leak that fails the run under the sanitizers.
    QTemporaryDir noBus;
    ASSERT_TRUE(noBus.isValid());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + noBus.path() + "/bus");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QvForeignWindowX11Child.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.contains("Could not load the Qt platform plugin"))
        GTEST_SKIP() << "the Qt xcb platform plug-in could not be loaded";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// ---- the run on the X server ----------------------------------------------------------------------

template <class Done>
bool WaitFor(Done done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The other program: a window of its own, made over its own connection.
class TOtherProgram {
public:
    TOtherProgram()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        const uint32_t values[] = {Blue, XCB_EVENT_MASK_EXPOSURE};
        // Clear of the drawing's own window, so that nothing covers it.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 800, 500, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c_, window_);
        // A round trip: the server has made the window before anyone else
        // asks for it.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~TOtherProgram()
    {
        xcb_disconnect(c_);
    }
    bool Up() const { return !xcb_connection_has_error(c_) && window_ != 0; }
    xcb_connection_t* Connection() const { return c_; }
    xcb_window_t Window() const { return window_; }
    xcb_window_t Root() const { return root_; }

    // The window's pixel as 0xRRGGBB, as the X server shows it.
    uint32_t Pixel(int x, int y) const
    {
        auto* image = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!image)
            return 0xFF000000;
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(image),
                    std::min<size_t>(sizeof value, size_t(xcb_get_image_data_length(image))));
        std::free(image);
        return value & 0xFFFFFF;
    }
    // The window's children, and whether its parent is still the screen.
    std::pair<int, bool> Tree() const
    {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window_), nullptr);
        if (!tree)
            return {-1, false};
        const std::pair<int, bool> result{xcb_query_tree_children_length(tree), tree->parent == root_};
        std::free(tree);
        return result;
    }
    // The window of ours that the pointer is over at (X, Y) of the other
    // window: 0 when the pointer is the other window's own there.
    xcb_window_t ChildUnderPointer(int x, int y) const
    {
        xcb_warp_pointer(c_, XCB_NONE, window_, 0, 0, 0, 0, int16_t(x), int16_t(y));
        auto* p = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, window_), nullptr);
        if (!p)
            return XCB_NONE;
        const xcb_window_t child = p->child;
        std::free(p);
        return child;
    }
    QSize Size() const
    {
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
        if (!g)
            return {};
        const QSize size(g->width, g->height);
        std::free(g);
        return size;
    }
    QPoint OnScreen(int x, int y) const
    {
        auto* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window_, root_, int16_t(x), int16_t(y)), nullptr);
        if (!t)
            return {};
        const QPoint p(t->dst_x, t->dst_y);
        std::free(t);
        return p;
    }
    void Resize(int width, int height)
    {
        const uint32_t values[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(c_);
    }
    void Destroy()
    {
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }

    static constexpr uint32_t Blue = 0x0000FF;

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

// The events this program has asked for on a window.
uint32_t OurEventMask(xcb_window_t window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return ~0u;
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!a)
        return ~0u;
    const uint32_t mask = a->your_event_mask;
    std::free(a);
    return mask;
}

// A bitmap's pixel as 0xRRGGBB.
uint32_t Rgb(const TBitmap& bitmap, int x, int y)
{
    const TColor c = bitmap.Pixel(x, y);
    return (uint32_t(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Whether the other window shows what the view drew, at a grid of points
// over its whole size (and the grid sees more than one colour).
bool ShowsTheView(const TOtherProgram& other, TQuarvel& d)
{
    const TBitmap* surface = HandleRegistry::Find<TBitmap>(THandle(qvGetSurfaceBitmapHandle()));
    if (!surface)
        return false;
    const int width = qvSurfaceWidth(), height = qvSurfaceHeight();
    std::set<uint32_t> seen;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const int x = (width - 1) * i / 4, y = (height - 1) * j / 4;
            const uint32_t want = Rgb(*surface, x, y);
            if (other.Pixel(x, y) != want)
                return false;
            seen.insert(want);
        }
    (void)d;
    return seen.size() > 1;
}

class QvForeignWindowX11Child : public QvForeignWindow {};

TEST_F(QvForeignWindowX11Child, DISABLED_Run)
{
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    ASSERT_TRUE(TForeignNativeWindow::Supported());
    TOtherProgram other;
    ASSERT_TRUE(other.Up());
    ASSERT_TRUE(WaitFor([&] { return other.Pixel(5, 5) == TOtherProgram::Blue; }));

    TestQuarvel& d = Bind();
    d.SetSurfaceMargin(0);
    d.Line(0, 10, 10, 120, 90, 20, 0, clRed, 0, false);
    const int32_t ownWidth = qvSurfaceWidth();
    const uint32_t maskBefore = OurEventMask(other.Window());

    // Attached: a window of ours inside the other one, at its size, and
    // what the view draws is what the other window shows.
    qvSetCustomSurface(int32_t(other.Window()), 0);
    ASSERT_NE(d.ForeignWindow(), nullptr);
    EXPECT_EQ(EmbeddedWindows(d), 1u);
    EXPECT_EQ(qvSurfaceWidth(), 320);
    EXPECT_EQ(qvSurfaceHeight(), 240);
    EXPECT_TRUE(WaitFor([&] { return other.Tree() == std::make_pair(1, true); }));
    qvRefresh();
    EXPECT_TRUE(WaitFor([&] { return ShowsTheView(other, d); }));
    // The other program's clicks still reach its own window.
    EXPECT_EQ(other.ChildUnderPointer(100, 100), xcb_window_t(XCB_NONE));
    qvPoint in{10, 20}, out{-1, -1};
    qvClientToScreen(&out, &in);
    const QPoint screen = other.OnScreen(10, 20);
    EXPECT_EQ(QPoint(out.X, out.Y), screen);

    // The other program resizes its window: ours follows, and so does the view.
    other.Resize(400, 300);
    EXPECT_TRUE(WaitFor([&] { return qvSurfaceWidth() == 400 && qvSurfaceHeight() == 300; }));
    qvDoResize();
    qvRefresh();
    EXPECT_TRUE(WaitFor([&] { return ShowsTheView(other, d); }));

    // Detached: ours is gone, the other window is where and as it was, and
    // shows its own background again.
    qvSetCustomSurface(0, 0);
    EXPECT_EQ(d.ForeignWindow(), nullptr);
    EXPECT_EQ(EmbeddedWindows(d), 0u);
    EXPECT_EQ(qvSurfaceWidth(), ownWidth);
    EXPECT_TRUE(WaitFor([&] { return other.Tree() == std::make_pair(0, true); }));
    EXPECT_EQ(other.Size(), QSize(400, 300));
    EXPECT_EQ(OurEventMask(other.Window()), maskBefore);
    EXPECT_TRUE(WaitFor([&] { return other.Pixel(200, 150) == TOtherProgram::Blue; }));

    // The screen itself and an id of no window are refused.
    for (const uint32_t id : {uint32_t(other.Root()), xcb_generate_id(other.Connection())}) {
        qvSetCustomSurface(int32_t(id), 0);
        EXPECT_EQ(d.ForeignWindow(), nullptr);
        EXPECT_EQ(EmbeddedWindows(d), 0u);
    }

    // Attached again, the other program ends its window: the view goes
    // back to its own surface.
    qvSetCustomSurface(int32_t(other.Window()), 0);
    ASSERT_NE(d.ForeignWindow(), nullptr);
    other.Destroy();
    EXPECT_TRUE(WaitFor([&] { return d.ForeignWindow() == nullptr; }));
    EXPECT_EQ(qvSurfaceWidth(), ownWidth);
    qvSetCustomSurface(0, 0);
    EXPECT_EQ(EmbeddedWindows(d), 0u);

    // A drawing that ends while attached takes its window out of the
    // other one.
    TOtherProgram second;
    ASSERT_TRUE(second.Up());
    qvSetCustomSurface(int32_t(second.Window()), 0);
    ASSERT_NE(d.ForeignWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return second.Tree() == std::make_pair(1, true); }));
    hostapi::BindPluginControl(nullptr);
    doc.reset();
    EXPECT_TRUE(WaitFor([&] { return second.Tree() == std::make_pair(0, true); }));
    EXPECT_EQ(second.Size(), QSize(320, 240));
}

#else

TEST(QvForeignWindowOnX11, AttachRepaintFollowAndDetach)
{
    GTEST_SKIP() << "built without the xcb headers: native windows are refused";
}

#endif

} // namespace
} // namespace orvane::test
