// Any bytes opened as a drawing file, into a drawing that already holds
// figures, layers, guides and owner data (every figure class the drawing
// registers can be named by a record). A damaged file may only raise a read
// error (EReadError), and then the open drawing must save to the very bytes
// it saved to before. A file that reads must save to bytes that read back
// and save again unchanged. After every load, read or refused, every
// reference the drawing keeps is good.

#include "drawing/QVDrawing.h"
#include "figures/Layer.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "fuzz/CheckReferences.h"
#include "fuzz/DrawingBytes.h"
#include "tests/support/WrappedStream.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

// Loads the bytes; a read error goes on to the caller once the drawing's
// references are checked.
void load(TQVDrawing& drawing, std::span<const uint8_t> bytes)
{
    TViewStream in(bytes);
    try {
        drawing.LoadFromStream(in);
    } catch (const EReadError&) {
        fuzz::CheckReferences(drawing.Model(), "a refused load");
        throw;
    }
    fuzz::CheckReferences(drawing.Model(), "a load");
}

// Whether the bytes read from a trickle; the drawing as load leaves it.
bool loadTrickled(TQVDrawing& drawing, std::span<const uint8_t> bytes)
{
    // Bytes that are not in memory for the reader, given at most 4093 at a time.
    test::WrappedStream in(bytes, 4093);
    bool read = true;
    try {
        drawing.LoadFromStream(in);
    } catch (const EReadError&) {
        read = false;
    }
    fuzz::CheckReferences(drawing.Model(), read ? "a load from a trickle" : "a refused load from a trickle");
    return read;
}

// A record without an id gives its figure a fresh random one, so two reads of
// such a file differ in those ids alone. Numbering every figure in order
// makes two reads comparable; nothing but the saved record reads an id.
void numberIds(TFigure& figure, int32_t& next)
{
    figure.Id = next++;
    for (auto& child : figure.Children)
        if (child)
            numberIds(*child, next);
}

std::vector<uint8_t> savedBytesIdsInOrder(TQVDrawing& drawing)
{
    int32_t next = 1;
    for (int i = 0; i < drawing.Model().FigureCount(); ++i)
        numberIds(*drawing.Model().FigureAt(i), next);
    return fuzz::SavedBytes(drawing);
}

TQVDrawing* drawing = nullptr;
std::vector<uint8_t> original;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static TQVDrawing open;
    open.SaveWithPreview = false;
    open.NewLayer("Second");
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(1), true, &open.Model()});
    box->Name = "Box";
    auto link = TPolyline::Create({DoublePoint(30, 20), DoublePoint(45, 50)}, 1, 0, clGreen, 0, clWhite, 0,
                                  false, open.LayerAt(0), true, &open.Model());
    link->Name = "Link";
    link->SetJoin2(box.get());
    open.Model().AppendFigure(std::move(box));
    open.Model().AppendFigure(std::move(link));
    open.Guides.push_back(std::make_unique<TGuideLine>(1, 20.0));
    const uint8_t owner[2] = {4, 2};
    open.SetCustomStream(2, owner);
    drawing = &open;
    original = fuzz::SavedBytes(open);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> before = fuzz::SavedBytes(*drawing);
    try {
        load(*drawing, {data, size});
    } catch (const EReadError&) {
        if (fuzz::SavedBytes(*drawing) != before) {
            std::fprintf(stderr, "a refused file changed the open drawing\n");
            std::abort();
        }
        if (loadTrickled(*drawing, {data, size}) || fuzz::SavedBytes(*drawing) != before) {
            std::fprintf(stderr, "a refused file reads or changes the drawing from a trickle\n");
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> first = fuzz::SavedBytes(*drawing);
    const std::vector<uint8_t> firstInOrder = savedBytesIdsInOrder(*drawing);
    load(*drawing, original);
    if (!loadTrickled(*drawing, {data, size}) || savedBytesIdsInOrder(*drawing) != firstInOrder) {
        std::fprintf(stderr, "a file reads otherwise from a trickle\n");
        std::abort();
    }
    try {
        load(*drawing, first);
    } catch (const EReadError& e) {
        std::fprintf(stderr, "a saved drawing does not read back: %s\n", e.what());
        std::abort();
    }
    if (fuzz::SavedBytes(*drawing) != first) {
        std::fprintf(stderr, "a saved drawing reads back to other bytes\n");
        std::abort();
    }
    // The next input opens over the same drawing as this one did.
    load(*drawing, original);
    return 0;
}
