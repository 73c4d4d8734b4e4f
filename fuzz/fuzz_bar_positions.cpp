// Any values as the tool bars' saved places, read at start-up into the
// default bars: every value that is not a number reads as its default, a
// dock that does not exist leaves the bar where it is, and a floating bar
// ends with a rectangle that is not inside out. The input is one value a
// line, "<bar>/<name>=<value>" (e.g. "Edit/DockRow=-7"), written to the
// settings as the program writes them; the bars are built afresh each time.

#include "app/BarPositions.h"
#include "app/CadInterface.h"
#include "fuzz/ScratchFile.h"
#include "platform/Settings.h"
#include "widgets/ToolBar.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orvane;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: taking Qt down at exit after the run is no part of the test.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    // Qt's own clean-up at exit fails once main windows with tool bars have
    // come and gone in a process whose application lives on: the process ends
    // at once after the run (inputs are checked for leaks as they run).
    std::atexit([] { std::_Exit(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteScratchFile("settings.ini", nullptr, 0);
    TSettings::SetSettingsFile(path);
    const std::string key = "orvane/GUI";
    {
        TSettingsBatch batch;
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const size_t slash = line.find('/'), equals = line.find('=');
            if (slash == std::string::npos || equals == std::string::npos || equals < slash)
                continue;
            TSettings::WriteString(key + "/" + line.substr(0, slash), line.substr(slash + 1, equals - slash - 1),
                                   line.substr(equals + 1));
        }
    }
    {
        QMainWindow form;
        form.setCentralWidget(new QWidget);
        form.resize(900, 600);
        TCadInterface gui(&form);
        gui.CreateDefaultGUI();
        gui.BuildUI();
        LoadToolbarPositions(gui, key);
        for (const auto& def : gui.Toolbars()) {
            const TQVOfficeBar* bar = def->ToolBar.data();
            if (!bar || bar->DockedTo())
                continue;
            const TBarRect& r = bar->FloatRect;
            if (r.Right < r.Left || r.Bottom < r.Top) {
                std::fprintf(stderr, "a floating bar has an inside-out rectangle\n");
                std::abort();
            }
        }
    }
    TSettings::SetSettingsFile({});
    return 0;
}
