#include "platform/PictureFiles.h"

#include "platform/BmpFile.h"
#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Round.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvane {

namespace {

constexpr uint8_t DrawingSignature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};
// Section names longer than this read as "LONG STRING" in the drawing's own
// stream reader; they are never "Preview".
constexpr int MaxSectionNameBytes = 15000;
// The most bytes of a preview section read.
constexpr int64_t MaxPreviewBytes = MaxPreviewPixels * 4 + (1 << 16);

} // namespace

QImage ReadDrawingPreviewImage(TStream& file)
{
    // Signature, version (2 bytes), section count (1 byte), first section length (4 bytes).
    uint8_t head[PreviewHeaderSize];
    if (file.Read(head, sizeof head) != int64_t(sizeof head)
        || std::memcmp(head, DrawingSignature, sizeof DrawingSignature) != 0)
        return {};
    const uint32_t length = LoadLE<uint32_t>(head + 11);
    std::string name;
    uint8_t c = 0;
    while (file.Read(&c, 1) == 1 && c != 0) {
        if (int(name.size()) >= MaxSectionNameBytes)
            return {};
        name += char(c);
    }
    if (c != 0 || name != "Preview")
        return {};
    const int64_t wanted = std::min<int64_t>({int64_t(length), file.Remaining(), MaxPreviewBytes});
    if (wanted <= 0)
        return {};
    std::vector<uint8_t> bytes(size_t(wanted), 0);
    const int64_t got = file.Read(bytes.data(), wanted);
    if (got <= 0)
        return {};
    try {
        return ReadBmpImage(bytes.data(), size_t(got), MaxPreviewPixels);
    } catch (const EBitmapFileError&) {
        return {};
    } catch (const EReadBudgetError&) {
        return {};
    }
}

QImage ReadDrawingPreviewImage(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    // Too short to say what it holds (a file still being written, say): a
    // read error, not "no preview".
    if (file.Size() < PreviewHeaderSize)
        throw EReadError("The file \"" + fileName + "\" is shorter than a drawing's header");
    return ReadDrawingPreviewImage(file);
}

std::unique_ptr<TBitmap> LoadDrawingPreview(const std::string& fileName)
{
    QImage image = ReadDrawingPreviewImage(fileName);
    return image.isNull() ? nullptr : std::make_unique<TBitmap>(std::move(image));
}

int GetBitmapFileDPI(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    uint8_t head[BmpFileHeaderSize + BmpInfoHeaderSize];
    const int64_t got = file.Read(head, sizeof head);
    // The info header's horizontal pixels per metre, a 32-bit field at 38.
    if (got < 42 || head[0] != 'B' || head[1] != 'M')
        return 0;
    const uint32_t headerSize = LoadLE<uint32_t>(head + 14);
    if (headerSize < BmpInfoHeaderSize)
        return 0;
    const int32_t ppm = LoadLE<int32_t>(head + 38);
    return ppm > 0 ? Round(ppm / 39.370079) : 0;
}

} // namespace orvane
