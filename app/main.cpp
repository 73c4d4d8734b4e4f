#include "app/CrashRecovery.h"
#include "app/MainForm.h"
#include "platform/Files.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

int main(int argc, char** argv)
{
    // Floating tool bars place their own windows on the screen, which a
    // Wayland session does not allow: there the program runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setOrganizationName("Orvane");
    // A plug-in that crashes the program does not take the drawing with it.
    orvane::InstallCrashRecovery(orvane::UserDataFolder("recovery"));

    orvane::TForm1 form;
    form.FormCreate();
    // The form's own size is small for its bars: on a larger screen it takes
    // most of it.
    if (const QScreen* screen = form.screen()) {
        const QRect area = screen->availableGeometry();
        form.resize(std::max(form.width(), area.width() * 9 / 10), std::max(form.height(), area.height() * 9 / 10));
        form.move(area.topLeft() + QPoint(area.width() / 20, area.height() / 20));
    }
    form.show();
    return app.exec();
}
