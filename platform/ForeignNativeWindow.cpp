#include "platform/ForeignNativeWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <utility>

#if ORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace orvane {

namespace {

#if ORVANE_HAVE_XCB
// The X connection of this program, or null when it does not run on X11.
xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A reply of xcb, freed with free().
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> ReplyOf(T* reply, xcb_generic_error_t* error)
{
    std::free(error);
    return Reply<T>(reply, &std::free);
}

// Whether a request without a reply went through (its error is dropped
// here, so it is not reported as the program's own fault).
bool Succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}
#endif

void Say(std::string* why, const char* text)
{
    if (why)
        *why = text;
}

} // namespace

bool TForeignNativeWindow::Supported()
{
#if ORVANE_HAVE_XCB
    return connection() != nullptr;
#else
    return false;
#endif
}

TForeignNativeWindow::TForeignNativeWindow(uint32_t id, QObject* owner) : QObject(owner), id_(id) {}

TForeignNativeWindow* TForeignNativeWindow::Open(uint32_t id, QObject* owner, std::string* why)
{
    if (!Supported()) {
        Say(why, "Drawing into another program's window needs an X11 display.");
        return nullptr;
    }
    if (id == 0) {
        Say(why, "No window was given.");
        return nullptr;
    }
    std::unique_ptr<TForeignNativeWindow> window(new TForeignNativeWindow(id, nullptr));
    if (!window->embed(why))
        return nullptr;
    window->setParent(owner);
    return window.release();
}

bool TForeignNativeWindow::embed(std::string* why)
{
#if ORVANE_HAVE_XCB
    xcb_connection_t* c = connection();
    xcb_generic_error_t* error = nullptr;
    const auto attributesAsked = xcb_get_window_attributes(c, id_);
    const auto geometryAsked = xcb_get_geometry(c, id_);
    const auto attributes = ReplyOf(xcb_get_window_attributes_reply(c, attributesAsked, &error), error);
    error = nullptr;
    const auto geometry = ReplyOf(xcb_get_geometry_reply(c, geometryAsked, &error), error);
    if (!attributes || !geometry) {
        Say(why, "There is no such window.");
        return false;
    }
    // The screen itself is no program's window: a window of ours over all
    // of it would hide every other one.
    if (geometry->root == id_) {
        Say(why, "The screen is not a window to draw into.");
        return false;
    }
    if (attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        Say(why, "The window cannot show anything.");
        return false;
    }
    // Its size and its end reach us as events on it. The mask is this
    // program's own (each client has its own on a window), so the other
    // program sees no change.
    oldMask_ = attributes->your_event_mask;
    const uint32_t mask = oldMask_ | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (!Succeeded(c, xcb_change_window_attributes_checked(c, id_, XCB_CW_EVENT_MASK, &mask))) {
        Say(why, "There is no such window.");
        return false;
    }
    maskSet_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);

    foreign_ = QWindow::fromWinId(WId(id_));
    if (!foreign_) {
        Say(why, "There is no such window.");
        return false;
    }
    // Clicks and keys over it stay the other program's: they pass through
    // ours to its window as before.
    auto* widget = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    widget_ = widget;
    // Inside another program's window it is no window of ours that the
    // program waits for before it ends.
    widget->setAttribute(Qt::WA_QuitOnClose, false);
    widget->winId();
    widget->windowHandle()->setParent(foreign_);
    widget->setGeometry(0, 0, geometry->width, geometry->height);
    widget->show();
    widgetHandle_ = HandleRegistry::Add<QWidget>(widget);
    return true;
#else
    Say(why, "Drawing into another program's window needs an X11 display.");
    return false;
#endif
}

void TForeignNativeWindow::dropWidget()
{
    if (widgetHandle_)
        HandleRegistry::Unregister(std::exchange(widgetHandle_, 0));
    delete widget_.data();
}

TForeignNativeWindow::~TForeignNativeWindow()
{
    // Ours first: its window is a child of the other one's stand-in.
    dropWidget();
    delete foreign_;
#if ORVANE_HAVE_XCB
    if (maskSet_)
        if (xcb_connection_t* c = connection())
            Succeeded(c, xcb_change_window_attributes_checked(c, id_, XCB_CW_EVENT_MASK, &oldMask_));
#endif
}

bool TForeignNativeWindow::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
#if ORVANE_HAVE_XCB
    if (type != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (e->window == id_ && widget_ && widget_->size() != QSize(e->width, e->height))
            widget_->setGeometry(0, 0, e->width, e->height);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (e->window == id_) {
            // Ours went with it; there is no mask left to put back.
            maskSet_ = false;
            dropWidget();
        }
        break;
    }
    default:
        break;
    }
#else
    (void)type;
    (void)message;
#endif
    return false;
}

} // namespace orvane
