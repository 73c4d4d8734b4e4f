// Any text as typed commands, one per line, as hosts and macros send them to
// the command line of a drawing on screen (offscreen): whatever the text,
// no crash, no hang, no read past a parameter. Message boxes answer at once.
#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A typed "IMPORT name" names a file: the fuzzer's text must not reach the
// file system (a name such as /dev/stdin would wait for ever).
class TFuzzedDrawing : public orvane::TQuarvel {
protected:
    void ImportFile(const std::string&) override {}
};

void runCommands(const std::string& text)
{
    // A fresh drawing per input: default units, nothing left from before.
    {
        TFuzzedDrawing drawing;
        drawing.resize(240, 180);
        drawing.show();
        drawing.SetAutoRefresh(true);
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            drawing.ExecuteVerbalCommand(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // What went by deleteLater goes now, as the event loop would free it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed, like the application it stands for.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    orvane::SetDialogs(std::make_unique<orvane::test::TQuietDialogs>());
    // Fonts and the platform's caches load once, here, not in a run.
    runCommands("LINE 0 0 1 1\nCIRCLE 1 1 1\nFOO");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runCommands(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
