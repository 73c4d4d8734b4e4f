#include "app/BarPositions.h"
#include "app/CadInterface.h"
#include "app/GuiFile.h"
#include "app/ToolPicker.h"
#include "drawing/Quarvel.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    QApplication::setOrganizationName("Orvane");

    QMainWindow window;
    window.setWindowTitle("Orvane");
    auto* drawing = new orvane::TQuarvel(&window);
    drawing->SetPageLayout(orvane::plA4);
    window.setCentralWidget(drawing);
    orvane::AddToolPicker(window, *drawing);

    orvane::TCadInterface gui(&window);
    const orvane::TGuiFilePlaces places = orvane::DefaultGuiFilePlaces();
    orvane::LoadStartupGUI(gui, places);
    gui.SetCadControl(drawing);
    const std::string positions = orvane::ToolbarPositionsKey();
    orvane::LoadToolbarPositions(gui, positions);

    window.resize(1024, 768);
    window.show();
    const int result = app.exec();
    if (!places.User.empty())
        orvane::SaveGUIFile(gui, places.User);
    // A failed save is not worth stopping the exit for: the bars come back
    // where the GUI file puts them.
    orvane::SaveToolbarPositions(gui, positions);
    return result;
}
