#include "drawing/QVDrawBox.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setOrganizationName("Orvane");

    QMainWindow window;
    window.setWindowTitle("Orvane");
    auto* view = new orvane::TQVDrawBox(&window);
    view->SetAutoRefresh(true);
    view->SetPageLayout(orvane::plA4);
    window.setCentralWidget(view);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
