#include "drawing/QVDrawing.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setOrganizationName("Orvane");

    QMainWindow window;
    window.setWindowTitle("Orvane");
    auto* drawing = new orvane::TQVDrawing(&window);
    drawing->SetPageLayout(orvane::plA4);
    window.setCentralWidget(drawing);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
