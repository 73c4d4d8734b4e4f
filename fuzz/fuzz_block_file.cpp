// Any bytes opened as a block file and inserted into a drawing that already
// holds figures on two layers (every figure class the drawing registers can
// be named by a record). The insertion gives a block or nothing; when it
// gives nothing, the open drawing must save to the very bytes it saved to
// before, with no undo step added. An inserted block must save and read back
// through the drawing file. The preview of the same file must give a
// picture or nothing, and leave the drawing as it was. Every reference the
// drawing keeps is good after the insertion and each load.

#include "drawing/QVDrawing.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Rectangle.h"
#include "fuzz/CheckReferences.h"
#include "fuzz/DrawingBytes.h"
#include "fuzz/ScratchFile.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

TQVDrawing* drawing = nullptr;
std::vector<uint8_t> original;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static TDialogsOverride quiet(std::make_unique<test::TQuietDialogs>());
    static TQVDrawing open;
    open.SaveWithPreview = false;
    open.SetRecordUndo(true);
    open.RescaleToMap = rsAskUser;
    open.NewLayer("Second");
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(1), true, &open.Model()});
    open.Model().AppendFigure(std::move(box));
    drawing = &open;
    original = fuzz::SavedBytes(open);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteScratchFile("input.qvb", data, size);
    const std::vector<uint8_t> before = fuzz::SavedBytes(*drawing);
    const int undo = drawing->Model().UndoStepCount();

    if (drawing->BlockFileToMetafile(path) && size < 7)
        std::abort();
    if (fuzz::SavedBytes(*drawing) != before) {
        std::fprintf(stderr, "a block preview changed the open drawing\n");
        std::abort();
    }

    TFigure* block = drawing->InsertBlockwithFileName(1, path, -1, -1);
    fuzz::CheckReferences(drawing->Model(), block ? "the insertion" : "a refused insertion");
    if (!block) {
        if (fuzz::SavedBytes(*drawing) != before || drawing->Model().UndoStepCount() != undo) {
            std::fprintf(stderr, "a refused block file changed the open drawing\n");
            std::abort();
        }
        return 0;
    }
    if (!dynamic_cast<TBlock*>(block) || drawing->FigureAt(drawing->FigureCount() - 1) != block) {
        std::fprintf(stderr, "the insertion gave something other than the block on top\n");
        std::abort();
    }
    // The drawing with the block in it saves and reads back.
    const std::vector<uint8_t> with = fuzz::SavedBytes(*drawing);
    try {
        TViewStream in(with);
        drawing->LoadFromStream(in);
    } catch (const EReadError& e) {
        std::fprintf(stderr, "a drawing with an inserted block does not read back: %s\n", e.what());
        std::abort();
    }
    fuzz::CheckReferences(drawing->Model(), "the load of the drawing with the block");
    // The next input opens over the same drawing as this one did.
    TViewStream in(original);
    drawing->LoadFromStream(in);
    drawing->ClearUndoList();
    fuzz::CheckReferences(drawing->Model(), "the load of the drawing as it was");
    return 0;
}
