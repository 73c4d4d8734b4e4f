// Any bytes on the clipboard under the figure format, pasted as another
// program may have put them there: the transfer takes them into a stream
// (within its size limit) and the paste reads figure records from it, each
// with a length in front, as a block. A damaged block fails with an
// exception derived from std::exception and no more; every figure that reads
// keeps the record round trip.
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Clipboard.h"
#include "platform/ReadBudget.h"
#include "tests/support/RecordRoundTrip.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvane;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    RegisterBaseFigureClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TClipFormat format = RegisterClipboardFormat("Orvane Figures");
    StreamToClipboard(std::vector<uint8_t>(data, data + size), format);

    // The raw form, and the memory-stream form with a size limit.
    std::vector<uint8_t> raw;
    ClipboardToStream(raw, format);
    if (raw != std::vector<uint8_t>(data, data + size))
        std::abort();
    TMemoryStream stream;
    ClipboardToStream(stream, format, size > 16 ? size - 16 : size);
    if (stream.Position() != 0 || (size > 16 && stream.Size() != 0))
        std::abort();
    ClipboardToStream(stream, format);

    // The paste: a count, then records each with its length.
    try {
        TReadScope paste;
        const int32_t count = ReadItemCount(stream, 4);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t length = ReadBlockLength(stream);
            TViewStream record(stream, length);
            const auto bytes = record.Bytes();
            if (const std::string why = test::FigureRoundTrip(bytes); !why.empty()) {
                std::fprintf(stderr, "pasted figure round trip: %s\n", why.c_str());
                std::abort();
            }
            ReadFigure(record, nullptr, nullptr, true);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
