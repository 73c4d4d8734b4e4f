#pragma once
// A window of another program, by its native id, that we draw into without
// taking it from its program: we put a window of our own into it as a
// child that covers its client area and follows its size, and draw in
// that child. The other program keeps its window where and as it was; when
// this object goes, our child goes with it and nothing of the other
// window is left changed.
//
// Only X11 lets one program's window hold another's: on any other
// platform (offscreen, Wayland) Open refuses.

#include "platform/Handles.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QWindow;

namespace orvane {

class TForeignNativeWindow : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Whether this platform can put our windows into other programs' ones.
    static bool Supported();
    // Our child window inside the native window Id, owned by Owner (the
    // object must not outlive the application). Null when the platform
    // cannot (see Supported) or Id names no window that can hold one; Why,
    // when given, then says which.
    static TForeignNativeWindow* Open(uint32_t id, QObject* owner, std::string* why = nullptr);
    ~TForeignNativeWindow() override;

    // The native id of the other program's window.
    uint32_t NativeId() const { return id_; }
    // Our child window; null once the other window has been destroyed.
    QWidget* Widget() const { return widget_.data(); }
    // The child window's registry id as a QWidget (0 once it is gone).
    THandle WidgetHandle() const { return widgetHandle_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    TForeignNativeWindow(uint32_t id, QObject* owner);
    bool embed(std::string* why);
    void dropWidget();

    uint32_t id_ = 0;
    // The event mask this program had on the other window before us: it
    // is put back when we go.
    uint32_t oldMask_ = 0;
    bool maskSet_ = false;
    QWindow* foreign_ = nullptr;
    QPointer<QWidget> widget_;
    THandle widgetHandle_ = 0;
};

} // namespace orvane
