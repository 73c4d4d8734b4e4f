// Script forms that open script forms: Form1 (fixed) runs, from its
// OnCreate, the form file Form2.dfm, which is the input but for its first
// byte; that byte picks Form2's macro: none, one that sets its caption, one
// that opens Form1 again, or one that opens Form2 itself. A damaged Form2
// is refused with a form-file or class error; opening forms without end is
// stopped with a macro error; afterwards every form the run made is freed
// without a trace.
#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "macro/Components.h"
#include "macro/ScriptForms.h"
#include "tests/support/ScriptedDialogs.h"


#include <cstdio>
#include <string>
#include <vector>

ORVANE_FUZZ_OFFSCREEN_WIDGETS()

namespace {

// A form TForm1 "Form1" whose OnCreate is FormCreate.
const char Form1[] = "\xff\x0a\x00\x54\x46\x4f\x52\x4d\x31\x00\x30\x10\x28\x00\x00\x00\x54\x50\x46\x30\x06\x54\x46"
                     "\x6f\x72\x6d\x31\x05\x46\x6f\x72\x6d\x31\x08\x4f\x6e\x43\x72\x65\x61\x74\x65\x07\x0a\x46\x6f"
                     "\x72\x6d\x43\x72\x65\x61\x74\x65\x00\x00";

std::string Opening(const std::string& cls, const std::string& body)
{
    return "procedure " + cls + ".FormCreate(Sender: TObject);\nbegin\n  " + body + "\nend;\nbegin\nend.\n";
}

void WriteText(const char* name, const std::string& text)
{
    orvane::fuzz::WriteScratchFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    static TDialogsOverride quiet{std::make_unique<test::TQuietDialogs>()};
    if (size == 0)
        return 0;
    const std::string folder = fuzz::ScratchFolder();
    const std::string form1 = folder + "/Form1.dfm", form2 = folder + "/Form2.dfm";
    fuzz::WriteScratchFile("Form1.dfm", reinterpret_cast<const uint8_t*>(Form1), sizeof Form1 - 1);
    WriteText("Form1.pas", Opening("TForm1", "RunForm('" + form2 + "');"));
    fuzz::WriteScratchFile("Form2.dfm", data + 1, size - 1);
    const std::string script2 = folder + "/Form2.pas";
    switch (data[0] & 3) {
    case 0:
        std::remove(script2.c_str());
        break;
    case 1:
        WriteText("Form2.pas", Opening("TForm2", "Self.Caption := 'nested';"));
        break;
    case 2:
        WriteText("Form2.pas", Opening("TForm2", "RunForm('" + form1 + "');"));
        break;
    default:
        WriteText("Form2.pas", Opening("TForm2", "RunForm('" + form2 + "');"));
        break;
    }
    TComponent& application = ApplicationObject();
    const int32_t before = application.ComponentCount();
    try {
        RunScriptForm(form1);
    } catch (const EClassError&) {
    } catch (const EMacroError&) {
    }
    // Every form the run made, the outermost last.
    std::vector<THandle> made;
    for (int32_t i = before; i < application.ComponentCount(); ++i)
        made.push_back(application.Components(i)->Handle());
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        delete HandleRegistry::Find<TPersistent>(*it);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (application.ComponentCount() != before) {
        std::fprintf(stderr, "a form outlived its run\n");
        std::abort();
    }
    return 0;
}
