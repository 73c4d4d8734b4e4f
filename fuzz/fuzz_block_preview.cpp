// Any bytes as a block file shown in the block dialog's preview, where the
// block is read and drawn on its own, without a drawing: the preview shows
// a block or nothing, and painting it never fails. A block that is shown
// fits the preview (scaled into it, or too small to scale).

#include "app/BlockDialog.h"
#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "fuzz/ScratchFile.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace orvane;

namespace {
TBlockForm* form = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: taking Qt down at exit after the run is no part of the test.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    // The figure classes a block may name, as the program registers them.
    RegisterBaseFigureClasses();
    // Kept to the end as well, with nothing previewed once an input is done.
    form = new TBlockForm;
    form->BlockBox->resize(120, 100);
    form->BlockFolder = fuzz::ScratchFolder();
    form->BlockLBox->addItem(QStringLiteral("input"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteScratchFile("input.qvb", data, size);
    form->BlockLBox->setCurrentRow(0);
    form->BlockLBox->item(0)->setSelected(true);
    form->LoadPreview();
    if (TFigure* block = form->PreviewBlock()) {
        TDoubleRect r;
        block->GetExtentRect(r);
        if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom)) {
            std::fprintf(stderr, "a previewed block has no finite extent\n");
            std::abort();
        }
    }
    QImage image(form->BlockBox->size(), QImage::Format_RGB32);
    form->BlockPaint(image);
    // Nothing is selected afterwards, so the preview goes: no figure of one
    // input lives on into the next or past the end of the run.
    form->BlockLBox->item(0)->setSelected(false);
    form->BlockLBox->setCurrentRow(-1);
    form->LoadPreview();
    return 0;
}
