// Feeds arbitrary bytes to the figure-record reader as the record of a
// closed four-corner figure in a drawing, then draws its extended fill with
// the fill fields the record gave (hatch style and spacing, gradient and
// texture numbers, texture scale, picture file, colours) under every fill
// code. A damaged record may only raise an exception derived from
// std::exception; drawing whatever was read must neither crash nor hang, a
// hatch stays within MaxHatchFigures and a picture file never leaves the
// texture folder.

#include "figures/FigureFill.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "tests/support/FakeDrawing.h"

#include <QGuiApplication>

#include <cstdlib>
#include <exception>
#include <memory>

using namespace orvane;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

class TFuzzBox : public TFigure {
public:
    using TFigure::TFigure;
    const char* ClassName() const override { return "TFuzzBox"; }
    uint8_t ShapeKind() const override { return skBox; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_figure_fill";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        RegisterBaseFigureClasses();
        return true;
    }();
    (void)ready;

    static test::FakeDrawing drawing;
    drawing.textureFolder = "/nonexistent-orvane-textures";
    auto box = TFigure::New<TFuzzBox>(drawing.LayerAt(0), true, &drawing);
    try {
        TMemoryStream stream{std::span<const uint8_t>(data, size)};
        ReloadFigure(*box, stream);
    } catch (const std::exception&) {
        return 0;
    }
    box->PointCount = 4;

    const std::string path = PictureFillPath(drawing.textureFolder, box->PictureFile());
    check(path.empty()
          || (path.rfind(drawing.textureFolder + "/", 0) == 0 && path.find("/../") == std::string::npos));

    // The record's own fill code first, then one of each kind.
    const int codes[] = {box->BrushStyle, 0, 4, 21, 11, 22, 18, 23};
    for (int code : codes) {
        box->BrushStyle = code;
        if (!box->RgnHandle)
            box->RgnHandle = CreateRectRgn(0, 0, test::FakeDrawing::ImageWidth, test::FakeDrawing::ImageHeight);
        box->DrawFill(drawing.engine, false);
        if (box->Fill)
            check(box->Fill->HatchFigureCount() <= MaxHatchFigures);
    }
    box->Move(1, 1);
    box->DrawFill(drawing.engine, true);
    return 0;
}
