/*
 * Turns the PCL raster commands embedded in a plot into picture entities. ReadGroup splits an
 * escape sequence into parameters and Group carries them out, changing the mode, palette, pen or
 * row list. Row data goes through DecodePclRow, which works over the previous row, then through
 * Admit, and is kept as runs of shared rows. When a raster ends, BuildPicture charges the read
 * budget, has MakeImage paint the runs and hands an entity to the plot reader. A raster too large
 * for the budget is dropped whole, and its further rows are refused until the next raster starts.
 */
#include "plugins/cadimport/PclReader.h"

#include "platform/ReadBudget.h"
#include "plugins/cadimport/HpglReader.h"
#include "plugins/cadimport/RasterPicture.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace orvane::cad {

namespace {

constexpr uint8_t Esc = 27;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A PCL value, 0 when it is no integer.
int IntValue(std::string_view text)
{
    int v = 0;
    return ParseDecimalInt(text, v) ? v : 0;
}

// Writes one byte, growing the row with zeros up to it. Positions outside 0..MaxPclRowBytes - 1
// are ignored, so a decoder may let its cursor run past the limit while it uses up its data.
void Put(std::vector<uint8_t>& row, int64_t at, uint8_t value)
{
    if (at < 0 || size_t(at) >= MaxPclRowBytes)
        return;
    if (size_t(at) >= row.size())
        row.resize(size_t(at) + 1, 0);
    row[size_t(at)] = value;
}

// Pairs of bytes, a count less one and a value: 2, 0xAA gives three bytes of 0xAA. An odd byte at
// the end is ignored, and a full row takes no more.
void DecodeRunLength(std::span<const uint8_t> data, std::vector<uint8_t>& row)
{
    row.clear();
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const size_t count = std::min<size_t>(size_t(data[i]) + 1, MaxPclRowBytes - row.size());
        row.insert(row.end(), count, data[i + 1]);
    }
}

// The control byte is read as signed: 0 to 127 copies that many bytes plus one, -1 to -127 repeats
// the next byte 1 - control times, and -128 does nothing. So 0xFE (-2) followed by 7 gives 7, 7,
// 7.
void DecodePackBits(std::span<const uint8_t> data, std::vector<uint8_t>& row)
{
    row.clear();
    size_t i = 0;
    while (i < data.size()) {
        const int control = int8_t(data[i++]);
        if (control >= 0) {
            const size_t count = std::min<size_t>(size_t(control) + 1, data.size() - i);
            const size_t kept = std::min(count, MaxPclRowBytes - row.size());
            row.insert(row.end(), data.begin() + ptrdiff_t(i), data.begin() + ptrdiff_t(i + kept));
            // Steps over all the literal bytes, also those that found no room, so that the next
            // byte read is again a control byte.
            i += count;
        } else if (control != -128 && i < data.size()) {
            const size_t count = std::min<size_t>(size_t(1 - control), MaxPclRowBytes - row.size());
            row.insert(row.end(), count, data[i++]);
        }
    }
}

// The sum of extension bytes after a field at its maximum: each byte adds
// to the count, and one below 255 is the last.
int64_t ExtendCount(std::span<const uint8_t> data, size_t& i)
{
    int64_t extra = 0;
    while (i < data.size()) {
        const uint8_t b = data[i++];
        extra += b;
        if (b != 255)
            break;
    }
    return extra;
}

// Row comes in holding the row above and is changed in place; bytes not addressed stay as they
// were. The top three bits of a command give 1 to 8 bytes to replace, the low five the bytes to
// skip first, counted from the end of the last replacement. At the row's start, 0x41 skips one
// byte and replaces bytes 1 to 3.
void DecodeDeltaRow(std::span<const uint8_t> data, std::vector<uint8_t>& row)
{
    int64_t cursor = 0;
    size_t i = 0;
    while (i < data.size()) {
        const uint8_t command = data[i++];
        const int count = (command >> 5) + 1;
        // At 31 the offset goes on in the following bytes: 31, then 255 and 4, makes 290.
        int64_t offset = command & 31;
        if (offset == 31)
            offset += ExtendCount(data, i);
        cursor += offset;
        for (int k = 0; k < count && i < data.size(); ++k)
            Put(row, cursor++, data[i++]);
    }
}

// Method 10 works on 24-bit pixels (red, green, blue bytes). Each command
// byte: bit 7 a run of one pixel (1) or of literal pixels (0); bits 6-5 where
// the first pixel comes from (0 a new pixel, 1 the one to its left, 2 the
// one above and to the right, 3 the last new pixel); bits 4-3 the pixels
// kept from the row above before it (3: extension bytes follow); bits 2-0
// the pixels (one more for literals, two more for runs; 7: extension bytes
// follow). A new pixel is two bytes, a change of the pixel above (the top
// bit set, then 5-bit signed changes of red, green and blue, blue in steps
// of 2), or three bytes, the pixel shifted right by one bit.
void DecodeNearReplacement(std::span<const uint8_t> data, std::vector<uint8_t>& row)
{
    // Whole pixels that fit in a row, so the three bytes of a pixel below this limit are within
    // what Put accepts.
    constexpr int64_t MaxPixels = int64_t(MaxPclRowBytes / 3);
    const std::vector<uint8_t> seed = row;
    // The row above reads as black past its end, while the current row below reads as white there;
    // the two defaults decide what sources 1 and 2 give at the row's edges.
    const auto seedPixel = [&](int64_t x) -> uint32_t {
        const size_t at = size_t(x) * 3;
        if (x < 0 || at + 2 >= seed.size())
            return 0;
        return uint32_t(seed[at]) << 16 | uint32_t(seed[at + 1]) << 8 | seed[at + 2];
    };
    const auto rowPixel = [&](int64_t x) -> uint32_t {
        const size_t at = size_t(x) * 3;
        if (x < 0 || at + 2 >= row.size())
            return 0xFFFFFF;
        return uint32_t(row[at]) << 16 | uint32_t(row[at + 1]) << 8 | row[at + 2];
    };
    const auto putPixel = [&](int64_t x, uint32_t rgb) {
        if (x < 0 || x >= MaxPixels)
            return;
        Put(row, x * 3, uint8_t(rgb >> 16));
        Put(row, x * 3 + 1, uint8_t(rgb >> 8));
        Put(row, x * 3 + 2, uint8_t(rgb));
    };
    uint32_t cache = 0xFFFFFF;
    size_t i = 0;
    int64_t x = 0;
    // A new pixel at X; False when the data ends inside it.
    const auto newPixel = [&](int64_t at, uint32_t& rgb) {
        if (i >= data.size())
            return false;
        if (data[i] & 0x80) {
            if (i + 1 >= data.size())
                return false;
            // Sixteen bits: the marker, then five each for red, green and blue. Bytes 0x84 0x21
            // add 1, 1 and 2, so 0x101010 above becomes 0x111112.
            const unsigned v = unsigned(data[i]) << 8 | data[i + 1];
            i += 2;
            // Five bits in two's complement: 15 stays 15, 16 becomes -16 and 31 becomes -1.
            const auto signed5 = [](unsigned f) { return int(f & 16 ? int(f) - 32 : int(f)); };
            const uint32_t up = seedPixel(at);
            const int r = int(up >> 16 & 0xFF) + signed5(v >> 10 & 31);
            const int g = int(up >> 8 & 0xFF) + signed5(v >> 5 & 31);
            const int b = int(up & 0xFF) + 2 * signed5(v & 31);
            // Each sum wraps within its own byte, so that a change below 0 or above 255 does not
            // spill into the neighbouring colour.
            rgb = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
        } else {
            if (i + 2 >= data.size())
                return false;
            const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
            i += 3;
            // The top bit was given up to the marker, so shifting back leaves the lowest bit of
            // blue at 0: 0x7FFFFF gives 0xFFFFFE.
            rgb = (v << 1) & 0xFFFFFF;
        }
        // New pixels alone refresh the cache; those taken from the left, from above or from the
        // cache itself leave it alone.
        cache = rgb;
        return true;
    };
    while (i < data.size() && x < MaxPixels) {
        const uint8_t command = data[i++];
        const bool run = (command & 0x80) != 0;
        const int source = command >> 5 & 3;
        int64_t keep = command >> 3 & 3;
        int64_t count = command & 7;
        if (keep == 3)
            keep += ExtendCount(data, i);
        if (count == 7)
            count += ExtendCount(data, i);
        // For example, 0x89 is a run with a new pixel as its source, one pixel kept and a count
        // field of 1: pixel 0 stays, and pixels 1 to 3 get the new colour.
        count += run ? 2 : 1;
        x += keep;
        if (x >= MaxPixels)
            break;
        uint32_t first = 0;
        switch (source) {
        case 0:
            // Data that ends inside a pixel ends the row; the pixels already written stay.
            if (!newPixel(x, first))
                return;
            break;
        case 1:
            first = rowPixel(x - 1);
            break;
        case 2:
            first = seedPixel(x + 1);
            break;
        default:
            first = cache;
            break;
        }
        putPixel(x++, first);
        if (run) {
            // An extended count may be far longer than the row, so it is cut to the room left.
            const int64_t n = std::min(count - 1, MaxPixels - x);
            for (int64_t k = 0; k < n; ++k)
                putPixel(x++, first);
        } else {
            // The source bits choose the first pixel alone; the other literals are all read as new
            // pixels.
            for (int64_t k = 1; k < count && x < MaxPixels; ++k) {
                uint32_t rgb = 0;
                if (!newPixel(x, rgb))
                    return;
                putPixel(x++, rgb);
            }
        }
    }
}

} // namespace

// Takes an optional sign and at least one digit, nothing else, not even spaces. Out is left
// untouched on failure.
bool ParseDecimalInt(std::string_view text, int& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // Testing after each digit keeps the sum far from overflowing 64 bits. One more than
        // INT32_MAX passes here because -2147483648 is valid; the same number without a minus is
        // refused below.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

// Row must hold the previous row on entry: modes 3 and 10 edit it, while the others replace it. A
// mode without a decoder is taken as plain bytes.
void DecodePclRow(int mode, std::span<const uint8_t> data, std::vector<uint8_t>& row)
{
    switch (mode) {
    case 1:
        DecodeRunLength(data, row);
        break;
    case 2:
        DecodePackBits(data, row);
        break;
    case 3:
        DecodeDeltaRow(data, row);
        break;
    case 10:
        DecodeNearReplacement(data, row);
        break;
    default:
        row.assign(data.begin(), data.begin() + ptrdiff_t(std::min(data.size(), MaxPclRowBytes)));
        break;
    }
    if (row.size() > MaxPclRowBytes)
        row.resize(MaxPclRowBytes);
}

// ---- the PCL reader ----

TpclReader::TpclReader(THPGLReader& reader) : Reader(reader) {}

// Leaves MaxRowBytes and Dropped as they are; callers set those to suit a new raster or a refused
// one.
void TpclReader::ClearRows()
{
    FRows.clear();
    FRowCount = 0;
}

// Pos must be the very position that Reader.SkipTo moves, since the value is the text between
// start and pos. A lower-case letter says that more parameters of the group follow, an upper-case
// one ends it: b3m5W sets mode 3, then takes a row of 5 bytes.
void TpclReader::ReadGroup(std::string_view text, size_t& pos)
{
    if (Reader.AtEnd())
        return;
    const char group = text[pos++];
    if (group != 'b' && group != 'p' && group != 'r' && group != 'v') {
        Reader.SkipTo([](uint8_t b) { return b == Esc; });
        return;
    }
    for (;;) {
        const size_t start = pos;
        if (!Reader.SkipTo([](uint8_t b) { return IsLetter(char(b)); }))
            return;
        const std::string_view value = text.substr(start, pos - start);
        const char letter = text[pos++];
        const bool more = letter >= 'a' && letter <= 'z';
        // Group gets the letter in upper case and may move pos on over binary data, so the end is
        // tested again afterwards.
        Group(group, char(letter & ~0x20), value, text, pos);
        if (!more || Reader.AtEnd())
            return;
    }
}

void TpclReader::Group(char group, char parameter, std::string_view value, std::string_view text, size_t& pos)
{
    const int v = IntValue(value);
    // A sign makes a pen move relative, so it is looked for in the text: +5 and 5 give the same
    // number.
    const bool relative = !value.empty() && (value.front() == '+' || value.front() == '-');
    // Data bytes that follow a parameter: never more than the text holds.
    const auto takeData = [&](int64_t count) {
        const size_t left = Reader.AtEnd() ? 0 : std::min(Reader.End, Reader.Converter.Pairs.TextEnd) - pos;
        const size_t n = count > 0 ? std::min(size_t(count), left) : 0;
        const std::string_view data = text.substr(pos, n);
        pos += n;
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    };
    switch (group) {
    case 'b':
        if (parameter == 'M') {
            CompressionMode = v;
        } else if (parameter == 'W') {
            if (v >= 0)
                AddRow(takeData(v));
        } else if (parameter == 'Y') {
            if (v > 0)
                AddEmptyRows(v);
        }
        break;
    case 'p':
        if (parameter == 'X')
            Reader.PenPos.X = float((relative ? double(Reader.PenPos.X) : 0.0) + double(v) * Reader.UserScaleX);
        else if (parameter == 'Y')
            Reader.PenPos.Y = float((relative ? double(Reader.PenPos.Y) : 0.0) + double(v) * Reader.UserScaleY);
        break;
    case 'r':
        if (parameter == 'A') {
            ClearRows();
            MaxRowBytes = 0;
            Dropped = false;
        } else if (parameter == 'B' || parameter == 'C') {
            BuildPicture();
        } else if (parameter == 'R') {
            // BuildPicture divides by the resolution, so 0 keeps the former one.
            if (v != 0)
                RasterResolution = v;
        } else if (parameter == 'S') {
            SourceWidth = v;
        } else if (parameter == 'T') {
            SourceHeight = v;
        }
        break;
    case 'v':
        if (parameter == 'A') {
            CurrentColor[0] = uint8_t(v);
        } else if (parameter == 'B') {
            CurrentColor[1] = uint8_t(v);
        } else if (parameter == 'C') {
            CurrentColor[2] = uint8_t(v);
        } else if (parameter == 'I') {
            // Stores the colour collected by A, B and C under this index; the range test guards
            // the palette array.
            if (v >= 0 && v <= 255)
                Palette[size_t(v)] = uint32_t(CurrentColor[0]) << 16 | uint32_t(CurrentColor[1]) << 8 | CurrentColor[2];
        } else if (parameter == 'W') {
            const std::span<const uint8_t> data = takeData(v);
            const size_t n = std::min(data.size(), ConfigureData.size());
            std::copy_n(data.begin(), n, ConfigureData.begin());
        }
        break;
    default:
        break;
    }
}

// Says whether the rows fit, taking every row to be as wide as the widest; it charges nothing. 100
// rows of at most 50 bytes need 40000 pixels left. Call it before Append, as a refusal empties the
// list.
bool TpclReader::Admit(int64_t rows, size_t rowBytes)
{
    if (Dropped)
        return false;
    // At least 1, so that blank rows count too and the division below is never by zero.
    const int64_t widest = std::max<int64_t>({int64_t(MaxRowBytes), int64_t(rowBytes), 1});
    const int64_t total = FRowCount + rows;
    // At most 8 pixels a byte: what the rows could cost, checked without
    // overflow against what the read has left.
    if (total <= TReadScope::PixelsLeft() / (widest * 8))
        return true;
    ClearRows();
    MaxRowBytes = 0;
    Dropped = true;
    return false;
}

// Equal pointers, not equal contents, make a run, so a repeated row costs no memory. Null bytes
// stand for blank rows.
void TpclReader::Append(std::shared_ptr<const std::vector<uint8_t>> bytes, int64_t count)
{
    if (!FRows.empty() && FRows.back().Bytes == bytes)
        FRows.back().Count += count;
    else
        FRows.push_back({std::move(bytes), count});
    FRowCount += count;
}

void TpclReader::AddRow(std::span<const uint8_t> data)
{
    const std::shared_ptr<const std::vector<uint8_t>> last = FRows.empty() ? nullptr : FRows.back().Bytes;
    if (data.empty()) {
        // A row of no bytes repeats the last one.
        if (Admit(1, last ? last->size() : 0))
            Append(last, 1);
        return;
    }
    // Decodes into a copy, because the previous row is shared with the list and must not change.
    // After blank rows or at the start there is none, and the decoder begins with an empty row.
    auto row = std::make_shared<std::vector<uint8_t>>();
    if (last)
        *row = *last;
    DecodePclRow(CompressionMode, data, *row);
    // The length is known only once the row is decoded, so the budget is asked here.
    if (!Admit(1, row->size()))
        return;
    MaxRowBytes = std::max(MaxRowBytes, int(row->size()));
    Append(std::move(row), 1);
}

void TpclReader::AddEmptyRows(int64_t count)
{
    if (Admit(count, 0))
        Append(nullptr, count);
}

namespace {

// Rounds up to a depth MakeImage can paint: 15 gives 16, and 0 gives 1.
int BitsPerPixel(int code)
{
    if (code <= 1)
        return 1;
    if (code <= 4)
        return 4;
    if (code <= 8)
        return 8;
    if (code <= 16)
        return 16;
    if (code <= 24)
        return 24;
    return 32;
}

} // namespace

QImage TpclReader::MakeImage() const
{
    const int code = int(ConfigureData[1]) * int(ConfigureData[2]);
    const int bits = BitsPerPixel(code);
    // The widest row sets the width: 30 bytes at 24 bits make 10 pixels.
    const int64_t width = int64_t(MaxRowBytes) * 8 / bits;
    if (width <= 0 || FRowCount <= 0 || FRowCount > INT32_MAX)
        return {};
    QImage::Format format = QImage::Format_Mono;
    switch (bits) {
    case 4:
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 16:
        // Codes 15 and 16 both take two bytes a pixel; the code itself tells 5-5-5 from 5-6-5.
        format = code <= 15 ? QImage::Format_RGB555 : QImage::Format_RGB16;
        break;
    case 24:
        format = QImage::Format_RGB888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        break;
    }
    QImage image(int(width), int(FRowCount), format);
    if (image.isNull())
        return {};
    // A new QImage is not initialised. Blank rows and the ends of short rows keep this 0, which is
    // palette entry 0 in indexed pictures.
    image.fill(0);
    if (bits <= 8) {
        QList<QRgb> colors;
        for (int k = 0; k < (1 << bits); ++k)
            colors.push_back(0xFF000000u | Palette[size_t(k)]);
        image.setColorTable(colors);
    }
    const size_t lineBytes = size_t(image.bytesPerLine());
    int y = 0;
    for (const TRowRun& run : FRows) {
        for (int64_t k = 0; k < run.Count; ++k, ++y) {
            if (!run.Bytes || run.Bytes->empty())
                continue;
            const std::vector<uint8_t>& bytes = *run.Bytes;
            uchar* line = image.scanLine(y);
            // QImage has no 4-bit format, so these pixels are spread to one byte each.
            if (bits == 4) {
                // Two pixels a byte, the first in the high half.
                const size_t n = std::min(bytes.size() * 2, size_t(width));
                for (size_t p = 0; p < n; ++p)
                    line[p] = p % 2 == 0 ? bytes[p / 2] >> 4 : bytes[p / 2] & 15;
            } else {
                // A row can be longer than its scan line, as the width is rounded down: 29 bytes
                // at 24 bits make 9 pixels, whose line is 28 bytes.
                std::memcpy(line, bytes.data(), std::min(bytes.size(), lineBytes));
            }
        }
    }
    return image;
}

// Uses the palette, configuration, pen and scales in force now, not those at the time the rows
// came in.
void TpclReader::BuildPicture()
{
    if (Dropped || (FRowCount == 0 && MaxRowBytes <= 0))
        return;
    const int bits = BitsPerPixel(int(ConfigureData[1]) * int(ConfigureData[2]));
    const int64_t width = int64_t(MaxRowBytes) * 8 / bits;
    const int64_t height = FRowCount;
    try {
        // Charged before MakeImage allocates, so an oversized raster is refused without taking the
        // memory.
        ChargeReadPixels(width * height);
    } catch (const EReadBudgetError&) {
        // Too large for what the read has left: the raster goes, the plot
        // reads on.
        ClearRows();
        MaxRowBytes = 0;
        Dropped = true;
        return;
    }
    QImage image = MakeImage();
    if (image.isNull())
        return;
    auto entity = std::make_unique<TImageEnt>();
    entity->Point1 = Reader.Map(Reader.PenPos);
    entity->Point2 = Reader.Turn(MakePoint2D(double(width) * Reader.UserScaleX, 0));
    entity->Point3 = Reader.Turn(MakePoint2D(0, double(height) * Reader.UserScaleY));
    // A resolution of 150 gives 2, one of 600 gives 0.5.
    const double scale = 300.0 / RasterResolution;
    entity->Point4 = MakePoint2D(scale, scale);
    entity->SetBitmap(std::make_unique<TImagePicture>(std::move(image)));
    Reader.AddEntity(std::move(entity));
}

} // namespace orvane::cad
