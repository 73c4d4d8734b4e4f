// Any bytes as an RTF stream: they read into a document or fail with
// ERichTextError; what was read writes out and reads back.
#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QTextDocument document;
    try {
        ReadRtf(bytes, document);
    } catch (const ERichTextError&) {
        return 0;
    }
    const std::string again = WriteRtf(document);
    QTextDocument copy;
    ReadRtf(again, copy); // our own output always reads
    if (copy.blockCount() != document.blockCount())
        std::abort();
    return 0;
}
