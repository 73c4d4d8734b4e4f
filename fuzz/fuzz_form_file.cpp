// Any bytes as a script form's file: the first byte says whether a small
// macro lies beside it (odd: yes), the rest is the form file. A damaged
// file must be refused with a form-file or class error and leave no form;
// one that reads opens, runs its OnCreate when the macro is there, and is
// freed without a trace.
#include "fuzz/ScratchFile.h"
#include "macro/ScriptForms.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace {

const char Script[] = R"(var Count: Integer;
procedure TForm1.FormCreate(Sender: TObject);
begin
  Count := Count + 1;
  Self.Caption := 'made';
end;
procedure TForm1.Button1Click(Sender: TObject);
begin
  Self.Caption := 'clicked';
end;
begin
end.
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    static TDialogsOverride quiet{std::make_unique<test::TQuietDialogs>()};
    if (size == 0)
        return 0;
    const bool withScript = data[0] & 1;
    const std::string form = fuzz::WriteScratchFile("Form1.dfm", data + 1, size - 1);
    const std::string script = fuzz::ScratchFolder() + "/Form1.pas";
    if (withScript)
        fuzz::WriteScratchFile("Form1.pas", reinterpret_cast<const uint8_t*>(Script), sizeof Script - 1);
    else
        std::remove(script.c_str());
    const int32_t before = ApplicationObject().ComponentCount();
    try {
        TCustomForm* f = RunScriptForm(form);
        if (f && HandleRegistry::Find<TPersistent>(f->Handle()))
            delete f;
    } catch (const EClassError&) {
    } catch (const EMacroError&) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (ApplicationObject().ComponentCount() != before) {
        std::fprintf(stderr, "a form outlived its load\n");
        std::abort();
    }
    return 0;
}
