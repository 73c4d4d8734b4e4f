// Any bytes as a picture file that the paint editor inserts as a new layer
// (Insert Bitmap From File): the first byte picks the file's ending, which
// picks the reader (BMP, JPEG, Windows or enhanced metafile, icon, PNG);
// the rest is the file. A picture that reads becomes one more layer, the
// size it reads; one that does not is reported and leaves the layers as
// they were.

#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "platform/Dialogs.h"
#include "plugins/tintory/PaintEditor.h"
#include "plugins/tintory/PaintLayers.h"
#include "tests/support/ScriptedDialogs.h"


#include <cstdio>
#include <cstdlib>
#include <memory>

ORVANE_FUZZ_OFFSCREEN_WIDGETS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    if (size == 0)
        return 0;
    static const char* const names[] = {"in.bmp", "in.jpg", "in.wmf", "in.emf", "in.ico", "in.png", "in.dib", "in.jpeg"};
    const std::string file = fuzz::WriteScratchFile(names[data[0] & 7], data + 1, size - 1);
    auto scripted = std::make_unique<test::TScriptedDialogs>();
    test::TScriptedDialogs& dialogs = *scripted;
    TDialogsOverride answers(std::move(scripted));
    dialogs.AnswerText(test::TScriptedDialogs::dkOpenPicture, file);
    dialogs.AnswerMessage(IDOK);

    static paint::TPaintEditor* editor = new paint::TPaintEditor;
    editor->Open(QImage(), nullptr);
    const int before = editor->Layers().Count();
    editor->InsertPicture();
    const int after = editor->Layers().Count();
    const bool reported = dialogs.MessageTexts().size() == 1;
    if (!(after == before + 1 && !reported) && !(after == before && reported)) {
        std::fprintf(stderr, "the picture neither became a layer nor was reported\n");
        std::abort();
    }
    return 0;
}
