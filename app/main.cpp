#include "app/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setOrganizationName("Orvane");

    orvane::TForm1 form;
    form.FormCreate();
    form.show();
    return app.exec();
}
