// Any bytes as a script form's file: the first byte says whether a small
// macro lies beside it (odd: yes; with bit 2 set too, one whose OnCreate
// opens the same form again), the rest is the form file. A damaged file
// must be refused with a form-file or class error and leave no form; one
// that reads opens, runs its OnCreate when the macro is there, and is freed
// without a trace. A form that opens itself stops at the nesting bound (its
// innermost OnCreate ends with the message); the forms of that chain stay
// open as a script's forms do, and are freed here.
#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "macro/ScriptForms.h"
#include "tests/support/ScriptedDialogs.h"


#include <cstdio>
#include <string>

ORVANE_FUZZ_OFFSCREEN_WIDGETS()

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

// The macro of a form that opens itself from its OnCreate: FILE is the form.
std::string SelfOpeningScript(const std::string& file)
{
    return "var Count: Integer;\n"
           "procedure TForm1.FormCreate(Sender: TObject);\n"
           "begin\n"
           "  Count := Count + 1;\n"
           "  Self.Caption := 'made';\n"
           "  RunForm('" + file + "');\n"
           "end;\n"
           "procedure TForm1.Button1Click(Sender: TObject);\n"
           "begin\n"
           "end;\n"
           "begin\n"
           "end.\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    static TDialogsOverride quiet{std::make_unique<test::TQuietDialogs>()};
    if (size == 0)
        return 0;
    const bool withScript = data[0] & 1;
    const bool selfOpening = withScript && (data[0] & 2);
    const std::string form = fuzz::WriteScratchFile("Form1.dfm", data + 1, size - 1);
    const std::string script = fuzz::ScratchFolder() + "/Form1.pas";
    if (withScript) {
        const std::string text = selfOpening ? SelfOpeningScript(form) : std::string(Script, sizeof Script - 1);
        fuzz::WriteScratchFile("Form1.pas", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    } else {
        std::remove(script.c_str());
    }
    const int32_t before = ApplicationObject().ComponentCount();
    try {
        TCustomForm* f = RunScriptForm(form);
        if (f && HandleRegistry::Find<TPersistent>(f->Handle()))
            delete f;
    } catch (const EClassError&) {
    } catch (const EMacroError&) {
    }
    TComponent& application = ApplicationObject();
    if (selfOpening)
        while (application.ComponentCount() > before)
            delete application.Components(application.ComponentCount() - 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (application.ComponentCount() != before) {
        std::fprintf(stderr, "a form outlived its load\n");
        std::abort();
    }
    return 0;
}
