// Any bytes on the clipboard under the figure format, pasted as another
// program may have put them there. The paste reads the whole block before
// anything goes in: a damaged block fails with an exception derived from
// std::exception and leaves the drawing as it was; a block that reads
// pastes every figure of a known class, and one undo takes them away; every
// reference the drawing keeps is good after each step. Every record that
// reads keeps the record round trip.
#include "document/FigureBlock.h"
#include "drawing/QVDrawing.h"
#include "fuzz/CheckedPaste.h"
#include "figures/FigureRecord.h"
#include "figures/Rectangle.h"
#include "platform/Clipboard.h"
#include "platform/ReadBudget.h"
#include "tests/support/RecordRoundTrip.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvane;

namespace {
TQVDrawing* drawing = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static TQVDrawing open;
    open.NewLayer("Second");
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(1), true, &open.Model()});
    box->Name = "Box";
    open.Model().AppendFigure(std::move(box));
    drawing = &open;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> block(data, data + size);

    // Each record that reads on its own keeps the round trip.
    try {
        const TOwnedFigureList figures = ReadFigureBlock(block, drawing->LayerAt(0), nullptr);
        (void)figures;
        TViewStream in(block);
        TReadScope read;
        const int32_t count = ReadItemCount(in, 4);
        for (int32_t i = 0; i < count; ++i) {
            TViewStream record(in, ReadBlockLength(in));
            const auto bytes = record.Bytes();
            if (const std::string why = test::FigureRoundTrip(bytes); !why.empty()) {
                std::fprintf(stderr, "pasted figure round trip: %s\n", why.c_str());
                std::abort();
            }
        }
    } catch (const std::exception&) {
    }

    // The paste itself, from the clipboard, onto a selected closed figure
    // every other time (what goes inside it must leave it again with the
    // paste's undo: CheckedPaste checks every reference after each step).
    TClipboard::Clear();
    TClipboard::SetData(TQVDrawing::FigureClipboardFormat(), block);
    drawing->DeselectAll(0);
    if (size % 2)
        drawing->SelectFigure(drawing->FigureAt(0));
    fuzz::CheckedPaste(*drawing, size % 3 == 0 ? 1 : -1);
    return 0;
}
