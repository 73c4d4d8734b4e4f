// Any bytes as the CAD plug-in's language file (CADPlugin.lng, "Key=Value"
// lines) read by its import dialog: the captions it translates take any
// text, the rest keep their own, and the dialog is whole afterwards (the
// automatic paper format chosen, the scale list off).

#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "plugins/cadimport/import/ImportDialog.h"

#include <QComboBox>

#include <cstdio>
#include <cstdlib>

ORVANE_FUZZ_OFFSCREEN_WIDGETS()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane::cad;
    const std::string file = orvane::fuzz::WriteScratchFile(SLanguageFileName, data, size);
    TfmImportCAD dialog(nullptr, file);
    if (dialog.cbLayoutMode->currentIndex() != AutomaticPaper || dialog.cbScaleMode->isEnabled()) {
        std::fprintf(stderr, "the dialog is not as it starts\n");
        std::abort();
    }
    return 0;
}
