// Feeds arbitrary bytes to the GUI definition file reader, as the program
// reads Normal.dat: into a scratch component. A damaged file must be refused
// with EGuiFileError; a file that reads must be taken over and its main menu
// built, and what it writes must read back to the same bytes.
#include "app/CadInterface.h"
#include "platform/Stream.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: the menus' style and pending deletions stay with it to the end.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace {

std::vector<uint8_t> written(const orvane::TCadInterface& gui)
{
    orvane::TMemoryStream stream;
    gui.WriteGUI(stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

} // namespace

namespace {

int readAndBuild(const uint8_t* data, size_t size);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = readAndBuild(data, size);
    // Menu bars and entries go by deleteLater: free them as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

namespace {

int readAndBuild(const uint8_t* data, size_t size)
{
    using namespace orvane;
    TCadInterface scratch;
    try {
        TMemoryStream stream(std::span<const uint8_t>(data, size));
        scratch.ReadGUI(stream);
    } catch (const EGuiFileError&) {
        return 0;
    }
    const std::vector<uint8_t> first = written(scratch);
    TCadInterface gui;
    gui.TakeContent(scratch);
    if (written(gui) != first)
        std::abort();
    TCadInterface again;
    TMemoryStream stream(first);
    again.ReadGUI(stream);
    if (written(again) != first)
        std::abort();
    return 0;
}

} // namespace
