// Any bytes handed to the rich text box's load: RTF (from its signature on)
// or else plain text. RTF may fail with ERichTextError; plain text always
// loads, with no carriage return left and no more lines than bytes; what was
// loaded renders, saves as RTF and loads again.
#include "platform/RichText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TRichEdit98 box;
    try {
        box.LoadFromStream(bytes);
    } catch (const ERichTextError&) {
        return 0;
    }
    const std::string text = box.Text();
    if (text.find('\r') != std::string::npos || box.Lines().size() > size + 1)
        std::abort();
    // Rendered into a small picture, as a figure draws it.
    QImage image(120, 80, QImage::Format_RGB32);
    QPainter painter(&image);
    box.Render(painter, QRectF(0, 0, 120, 80));
    painter.end();
    // What it holds saves as RTF and loads again.
    TRichEdit98 again;
    again.LoadFromStream(box.SaveToRtf());
    return 0;
}
