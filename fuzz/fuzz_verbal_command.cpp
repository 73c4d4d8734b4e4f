// Any text as typed commands, one per line, as hosts and macros send them to
// the command line of a drawing on screen (offscreen): whatever the text,
// no crash, no hang, no read past a parameter. Message boxes answer at once.
#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class SilentDialogs : public orvane::TDialogs {
public:
    int MessageBox(const std::string&, const std::string&, uint32_t) override { return orvane::IDOK; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool InputFloat(const std::string&, const std::string&, double&) override { return false; }
    bool InputInteger(const std::string&, const std::string&, int&) override { return false; }
    bool InputMemo(const std::string&, const std::string&, std::string&) override { return false; }
    std::string BrowseForFolder(const std::string&) override { return {}; }
    std::string OpenPicture(const std::string&, const std::string&, const std::string&) override { return {}; }
    bool EditRichText(std::string&) override { return false; }
};

orvane::TQuarvel* drawing = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed, like the application it stands for.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    orvane::SetDialogs(std::make_unique<SilentDialogs>());
    drawing = new orvane::TQuarvel();
    drawing->resize(240, 180);
    drawing->show();
    drawing->SetAutoRefresh(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        drawing->ExecuteVerbalCommand(text.substr(start, end - start));
        start = end + 1;
    }
    // Each input starts from an empty drawing in the default units.
    drawing->Clear(0);
    drawing->MetricMode = 1;
    drawing->AngularMode = 1;
    drawing->RealScale = false;
    drawing->SetMapScale(50);
    drawing->LastX = drawing->LastY = 0;
    return 0;
}
