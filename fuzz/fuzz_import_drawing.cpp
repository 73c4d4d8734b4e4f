// Any bytes imported as another drawing file into a drawing that holds
// figures on two layers. Either nothing comes in and the drawing saves to
// the bytes it saved to before, or one group comes in on top; taking that
// group out again gives those bytes back too. Every reference the drawing
// keeps is good after the import and after the group goes, and the group
// nests no deeper than the readers take.

#include "drawing/QVDrawing.h"
#include "figures/Layer.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "fuzz/CheckReferences.h"
#include "fuzz/DrawingBytes.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include "ScratchFile.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

TQVDrawing* drawing = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    SetDialogs(std::make_unique<test::TQuietDialogs>());
    static TQVDrawing open;
    open.SaveWithPreview = false;
    open.NewLayer("Second");
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(1), true, &open.Model()});
    box->Name = "Box";
    auto link = TPolyline::Create({DoublePoint(30, 20), DoublePoint(45, 50)}, 1, 0, clGreen, 0, clWhite, 0,
                                  false, open.LayerAt(0), true, &open.Model());
    link->Name = "Link";
    open.Model().AppendFigure(std::move(box));
    open.Model().AppendFigure(std::move(link));
    drawing = &open;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> before = fuzz::SavedBytes(*drawing);
    const int count = drawing->FigureCount();
    const std::string path = orvane::fuzz::WriteScratchFile("import.qvd", data, size);
    TFigure* group = drawing->ImportDrawing(1, path);
    fuzz::CheckReferences(drawing->Model(), group ? "the import" : "a refused import");
    fuzz::CheckNesting(drawing->Model(), group ? "the import" : "a refused import");
    if (!group) {
        if (drawing->FigureCount() != count || fuzz::SavedBytes(*drawing) != before) {
            std::fprintf(stderr, "a refused import changed the drawing\n");
            std::abort();
        }
        return 0;
    }
    if (drawing->FigureCount() != count + 1 || drawing->FigureAt(count) != group) {
        std::fprintf(stderr, "an import did not add one group on top\n");
        std::abort();
    }
    // The group draws and saves with the drawing.
    TBitmap page(60, 80);
    drawing->DrawToCanvas(page.Canvas(), 0, 0, 0.05);
    fuzz::SavedBytes(*drawing);
    drawing->Model().FreeFigure(group);
    fuzz::CheckReferences(drawing->Model(), "the imported group freed");
    if (fuzz::SavedBytes(*drawing) != before) {
        std::fprintf(stderr, "taking the imported group out left the drawing changed\n");
        std::abort();
    }
    return 0;
}
