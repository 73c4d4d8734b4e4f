// Any bytes as the picture file of a figure's picture fill: the file sits in
// the drawing's texture folder, a closed four-corner figure names it and is
// drawn with its fill at a few sizes and texture scales. A picture that does
// not load (or is larger than a fill picture may be) shows as the missing
// picture tile; nothing may crash, hang or allocate past the fill limits.
#include "figures/FigureFill.h"
#include "figures/FigureRegistry.h"
#include "fuzz/ScratchFile.h"
#include "render/FillDrawing.h"
#include "render/Textures.h"
#include "tests/support/FakeDrawing.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace orvane;

namespace {

class TFuzzBox : public TFigure {
public:
    using TFigure::TFigure;
    const char* ClassName() const override { return "TFuzzBox"; }
    uint8_t ShapeKind() const override { return skBox; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    RegisterBaseFigureClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static test::FakeDrawing drawing;
    drawing.textureFolder = fuzz::ScratchFolder();
    fuzz::WriteScratchFile("fill-picture", data, size);

    for (const int scale : {1, 3}) {
        auto box = TFigure::New<TFuzzBox>(drawing.LayerAt(0), true, &drawing);
        box->PointCount = 4;
        box->SetPointAt(1, DoublePoint(5, 5));
        box->SetPointAt(2, DoublePoint(5 + 20 * scale, 5));
        box->SetPointAt(3, DoublePoint(5 + 20 * scale, 40));
        box->SetPointAt(4, DoublePoint(5, 40));
        box->TextureStyle = PictureTextureNumber;
        box->SetTextureScale(scale);
        box->SetPictureFile("fill-picture");
        box->BrushStyle = 23;
        box->RgnHandle = CreateRectRgn(0, 0, test::FakeDrawing::ImageWidth, test::FakeDrawing::ImageHeight);
        box->DrawFill(drawing.engine, false);
        if (box->Fill && box->Fill->TextureBitmap
            && int64_t(box->Fill->TextureBitmap->Width()) * box->Fill->TextureBitmap->Height() > MaxTextureFillPixels)
            std::abort();
    }
    return 0;
}
