#pragma once
// The clipboard: formats are 16-bit numbers as the Windows clipboard had them.
// The standard formats have their fixed numbers; a format registered by name
// gets a number from 0xC000 up, the same number for the same name (names
// compare without regard to case) for the life of the process. On the system
// clipboard every format is a MIME type: registered names travel as
// application/x-qt-windows-mime;value="<name>".
//
// Data under any format may come from another process: readers get at most
// MaxClipboardBytes and must check every length inside it.

class QImage;

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

using TClipFormat = uint32_t;

constexpr TClipFormat CF_TEXT = 1;
constexpr TClipFormat CF_BITMAP = 2;
constexpr TClipFormat CF_METAFILEPICT = 3;
constexpr TClipFormat CF_DIB = 8;
constexpr TClipFormat CF_UNICODETEXT = 13;
constexpr TClipFormat CF_ENHMETAFILE = 14;

constexpr TClipFormat FirstRegisteredClipFormat = 0xC000;
constexpr size_t MaxRegisteredClipFormats = 0x4000;
// The most bytes a clipboard read hands out (256 MiB).
constexpr size_t MaxClipboardBytes = size_t(256) << 20;

// The number of the format Name; 0 for an empty name or when the table is full.
TClipFormat RegisterClipboardFormat(const std::string& name);
// The name a format was registered with; empty for a standard or unknown number.
std::string ClipboardFormatName(TClipFormat format);
// The MIME type of a format; empty for a number that names nothing.
std::string ClipboardFormatMime(TClipFormat format);

class TClipboard {
public:
    // Removes every format from the clipboard.
    static void Clear();
    // Puts Bytes on the clipboard under Format, beside the formats this
    // process put there since the last Clear. False for an unknown format.
    static bool SetData(TClipFormat format, const std::vector<uint8_t>& bytes);
    static bool HasFormat(TClipFormat format);
    // Puts Image on the clipboard as a picture (in the image types the
    // system offers other programs), beside this process's other formats.
    static bool SetImage(const QImage& image);
    static bool HasImage();
    // The picture on the clipboard; a null image when there is none.
    static QImage Image();
    // The bytes under Format; nothing when the format is absent or its data
    // is larger than MaxBytes.
    static std::optional<std::vector<uint8_t>> GetData(TClipFormat format,
                                                       size_t maxBytes = MaxClipboardBytes);
};

} // namespace orvane
