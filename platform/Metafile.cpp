/*
 * Turns metafile bytes into a header and a list of records, and turns them back into an enhanced
 * metafile image. LoadFromBytes picks the format from the first bytes; loadEmf then checks the
 * sizes, collects everything in local variables and stores it in the object only at the end, so an
 * error leaves the old picture in place. Record fields are read through TEmfRecord, which checks
 * bounds, and new records are put together with TEmfRecordBuilder, whose Finish pads them and
 * fills in the size. The header's frame gives the picture's size, and its reference device gives
 * the scale between millimetres and pixels. Damaged input and file errors found here are raised
 * through fail.
 */
#include "platform/Metafile.h"

#include "platform/Endian.h"
#include "platform/MetafileMapping.h"
#include "platform/Round.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvane {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw EMetafileError(message);
}

uint32_t readU32(const uint8_t* p)
{
    return LoadLE<uint32_t>(p);
}

} // namespace

// ---- conversions -------------------------------------------------------------

std::string Utf16ToUtf8(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

// The length is taken from the converted string and not from a terminator, so NULs inside the text
// survive.
std::u16string Utf8ToUtf16(std::string_view s)
{
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

// ---- records -------------------------------------------------------------------

void TEmfRecord::Require(uint64_t offset, uint64_t length) const
{
    // Written as a subtraction because offset + length could wrap round; the first test guarantees
    // that the subtraction cannot. In a 12-byte record, four bytes at offset 8 fit, but at offset
    // 9 only three are left and it throws.
    if (offset > Bytes.size() || length > Bytes.size() - offset)
        fail("Metafile record is too short for its fields");
}

uint8_t TEmfRecord::U8(size_t offset) const
{
    Require(offset, 1);
    return Bytes[offset];
}

uint16_t TEmfRecord::U16(size_t offset) const
{
    Require(offset, 2);
    return LoadLE<uint16_t>(Bytes.data() + offset);
}

uint32_t TEmfRecord::U32(size_t offset) const
{
    Require(offset, 4);
    return readU32(Bytes.data() + offset);
}

float TEmfRecord::F32(size_t offset) const
{
    Require(offset, 4);
    return LoadLE<float>(Bytes.data() + offset);
}

std::string TEmfRecord::Utf16(size_t offset, uint64_t count) const
{
    // Bounds count before it is doubled, so count * 2 cannot overflow 64 bits and slip past
    // Require.
    if (count > Bytes.size())
        fail("Metafile record is too short for its fields");
    Require(offset, count * 2);
    std::u16string s(static_cast<size_t>(count), u'\0');
    // Read unit by unit because the file is little-endian and the offset need not be aligned.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(LoadLE<uint16_t>(Bytes.data() + offset + 2 * i));
    return Utf16ToUtf8(s);
}

void TEmfRecord::SetU32(size_t offset, uint32_t value)
{
    Require(offset, 4);
    StoreLE(Bytes.data() + offset, value);
}

TEmfRecordBuilder::TEmfRecordBuilder(uint32_t type)
{
    bytes_.reserve(64);
    U32(type);
    // Holds the place of the size field at offset 4, which Finish patches once the length is
    // known.
    U32(0);
}

TEmfRecordBuilder& TEmfRecordBuilder::U8(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::U16(uint16_t v)
{
    AppendLE(bytes_, v);
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::U32(uint32_t v)
{
    AppendLE(bytes_, v);
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::F32(float v)
{
    AppendLE(bytes_, v);
    return *this;
}

TEmfRecordBuilder& TEmfRecordBuilder::Bytes(const uint8_t* data, size_t size)
{
    bytes_.insert(bytes_.end(), data, data + size);
    return *this;
}

uint8_t* TEmfRecordBuilder::Space(size_t size)
{
    const size_t at = bytes_.size();
    // Room for the padding Finish adds as well.
    bytes_.reserve(at + size + 3);
    bytes_.resize(at + size);
    return bytes_.data() + at;
}

TEmfRecordBuilder& TEmfRecordBuilder::Pad4()
{
    while (bytes_.size() % 4)
        bytes_.push_back(0);
    return *this;
}

// Has no bounds check: the four bytes at offset must already have been written.
void TEmfRecordBuilder::Patch(size_t offset, uint32_t v)
{
    StoreLE(bytes_.data() + offset, v);
}

// Padding comes before the size is patched, so the field counts the padding: 14 bytes written
// become a record of 16. The bytes are moved out, so the builder is used up afterwards.
TEmfRecord TEmfRecordBuilder::Finish()
{
    Pad4();
    Patch(4, static_cast<uint32_t>(bytes_.size()));
    return TEmfRecord(std::move(bytes_));
}

// ---- header ----------------------------------------------------------------------

double TMetafileHeader::PixelsPerMMX() const
{
    if (Micrometers.cx > 0 && Device.cx > 0)
        return Device.cx * 1000.0 / Micrometers.cx;
    if (Millimeters.cx > 0 && Device.cx > 0)
        return static_cast<double>(Device.cx) / Millimeters.cx;
    return 96.0 / 25.4;
}

double TMetafileHeader::PixelsPerMMY() const
{
    if (Micrometers.cy > 0 && Device.cy > 0)
        return Device.cy * 1000.0 / Micrometers.cy;
    if (Millimeters.cy > 0 && Device.cy > 0)
        return static_cast<double>(Device.cy) / Millimeters.cy;
    return 96.0 / 25.4;
}

// ---- the metafile -------------------------------------------------------------------

TMetafile::TMetafile() = default;

void TMetafile::Clear()
{
    header_ = TMetafileHeader();
    records_.clear();
    enhanced_ = true;
}

namespace {

// Whether Frame's sides run from Least to what 32 bits hold.
bool FrameSidesFrom(const TRect& frame, int64_t least)
{
    // Worked out in 64 bits, since the difference of two 32-bit edges can exceed 32 bits.
    const int64_t w = int64_t(frame.Right) - frame.Left;
    const int64_t h = int64_t(frame.Bottom) - frame.Top;
    return w >= least && h >= least && w <= INT32_MAX && h <= INT32_MAX;
}

} // namespace

bool FrameIsSize(const TRect& frame)
{
    return FrameSidesFrom(frame, 1);
}

TRect FrameOfBounds(const TRect& bounds, double ppmmX, double ppmmY)
{
    // Bounds are inclusive, so a right edge below the left means that nothing was drawn; the
    // default bounds 0, 0, -1, -1 are such a case.
    if (bounds.Right < bounds.Left || bounds.Bottom < bounds.Top)
        return {};
    const int32_t left = Round(bounds.Left * 100.0 / ppmmX), top = Round(bounds.Top * 100.0 / ppmmY);
    // The added 1 covers the last pixel's own width. Bounds from 0 to 99 at 4 pixels per
    // millimetre give (99 + 1) * 100 / 4 = 2500 hundredths, which is 25 mm.
    const int64_t right = Round64((bounds.Right + 1.0) * 100.0 / ppmmX);
    const int64_t bottom = Round64((bounds.Bottom + 1.0) * 100.0 / ppmmY);
    // Limits each side to INT32_MAX measured from the left or top edge, before the edge itself is
    // brought into 32 bits.
    return {left, top, AddSat(std::min<int64_t>(right, int64_t(left) + INT32_MAX), 0),
            AddSat(std::min<int64_t>(bottom, int64_t(top) + INT32_MAX), 0)};
}

int TMetafile::MMWidth() const
{
    return header_.Frame.Width();
}

int TMetafile::MMHeight() const
{
    return header_.Frame.Height();
}

// The left edge stays put and the right edge moves, so resizing keeps the picture's origin.
void TMetafile::SetMMWidth(int hundredths)
{
    header_.Frame.Right = AddSat(header_.Frame.Left, hundredths);
}

void TMetafile::SetMMHeight(int hundredths)
{
    header_.Frame.Bottom = AddSat(header_.Frame.Top, hundredths);
}

void TMetafile::settleFrame(TMetafileHeader& h)
{
    // A usable frame is kept as it is, even when it disagrees with the bounds.
    if (FrameIsSize(h.Frame))
        return;
    const TRect frame = FrameOfBounds(h.Bounds, h.PixelsPerMMX(), h.PixelsPerMMY());
    if (FrameIsSize(frame)) {
        h.Frame = frame;
        return;
    }
    // A blank picture (nothing drawn, no frame set) keeps its empty frame.
    if (!FrameSidesFrom(h.Frame, 0))
        fail("Metafile header is damaged");
}

// A frame 2500 hundredths wide at 4 pixels per millimetre is 25 * 4 = 100 pixels.
int TMetafile::Width() const
{
    return Round(MMWidth() / 100.0 * header_.PixelsPerMMX());
}

int TMetafile::Height() const
{
    return Round(MMHeight() / 100.0 * header_.PixelsPerMMY());
}

// The frame holds whole hundredths, so the width is rounded on the way in. With the default device
// 100 pixels become 2646 hundredths, which Width rounds back to 100.
void TMetafile::SetWidth(int pixels)
{
    SetMMWidth(Round(pixels * 100.0 / header_.PixelsPerMMX()));
}

void TMetafile::SetHeight(int pixels)
{
    SetMMHeight(Round(pixels * 100.0 / header_.PixelsPerMMY()));
}

void TMetafile::LoadFromBytes(const uint8_t* data, size_t size)
{
    if (size >= 4 && readU32(data) == WMF_PLACEABLE_KEY) {
        loadWmf(data, size, nullptr, 0);
        return;
    }
    // The signature lies at offset 40, so 44 bytes are needed before it may be read. Checking it
    // as well as the type keeps other data that happens to start with the same number from being
    // taken for a metafile.
    if (size >= 44 && readU32(data) == EMR_HEADER && readU32(data + 40) == EMF_SIGNATURE) {
        loadEmf(data, size);
        return;
    }
    // A plain Windows metafile starts with its type (1 memory, 2 disk) and
    // the header size in words (9).
    if (size >= WMF_HEADER_SIZE && (data[0] == 1 || data[0] == 2) && data[1] == 0 && data[2] == 9 && data[3] == 0) {
        loadWmf(data, size, nullptr, 0);
        return;
    }
    fail("Not a metafile");
}

void TMetafile::LoadFromWmfBytes(const uint8_t* data, size_t size, const TRect* box, int unitsPerInch)
{
    loadWmf(data, size, box, unitsPerInch);
}

void TMetafile::LoadFromFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot open the metafile");
    // No picture this program reads is anywhere near this size; a larger
    // file is refused rather than read into memory.
    constexpr qint64 maxSize = qint64(1) << 30;
    if (file.size() > maxSize)
        fail("Metafile is too large");
    QByteArray bytes = file.readAll();
    LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void TMetafile::loadEmf(const uint8_t* data, size_t size)
{
    if (size < EMF_HEADER_BASE_SIZE)
        fail("Metafile header is truncated");
    const uint32_t headerSize = readU32(data + 4);
    if (headerSize < EMF_HEADER_BASE_SIZE || headerSize % 4 != 0 || headerSize > size)
        fail("Metafile header is truncated");
    // The header is handled as a record too, so the field reads below are bounds-checked against
    // its own size and not against the whole file.
    TEmfRecord head(std::vector<uint8_t>(data, data + headerSize));

    TMetafileHeader h;
    h.Bounds = head.RectL(8);
    h.Frame = head.RectL(24);
    h.Handles = head.U16(56);
    const uint32_t nDescription = head.U32(60);
    const uint32_t offDescription = head.U32(64);
    h.Device = {head.I32(72), head.I32(76)};
    h.Millimeters = {head.I32(80), head.I32(84)};
    // Zero means unknown and makes the scale fall back to millimetres; a shorter, older header
    // does not have these fields.
    h.Micrometers = {0, 0};
    if (headerSize >= EMF_HEADER_EXT2_SIZE)
        h.Micrometers = {head.I32(100), head.I32(104)};
    // A description outside the header record is ignored, not read.
    if (nDescription > 0 && offDescription >= EMF_HEADER_BASE_SIZE &&
        head.Has(offDescription, static_cast<uint64_t>(nDescription) * 2) && nDescription <= headerSize) {
        h.Description.resize(nDescription);
        for (uint32_t i = 0; i < nDescription; ++i)
            h.Description[i] = static_cast<char16_t>(head.U16(offDescription + 2 * i));
        // Drops the closing NULs, which SaveToBytes adds again, so they do not pile up over
        // repeated loads and saves. The NUL between the two names stays.
        while (!h.Description.empty() && h.Description.back() == 0)
            h.Description.pop_back();
    }

    std::vector<TEmfRecord> records;
    size_t pos = headerSize;
    bool sawEof = false;
    // Stops after the first end record, so bytes behind it are ignored. The byte and record counts
    // stored in the header are not consulted.
    while (pos < size && !sawEof) {
        if (size - pos < 8)
            fail("Metafile record is truncated");
        const uint32_t type = readU32(data + pos);
        const uint32_t recSize = readU32(data + pos + 4);
        // The minimum of 8 also guarantees progress: a size of zero would keep the loop at the
        // same position for ever.
        if (recSize < 8 || recSize % 4 != 0)
            fail("Metafile record has an invalid size");
        // Compared with what is left instead of adding to pos, and done before the bytes are
        // copied.
        if (recSize > size - pos)
            fail("Metafile record is truncated");
        if (type == EMR_HEADER)
            fail("Metafile has a second header");
        records.emplace_back(std::vector<uint8_t>(data + pos, data + pos + recSize));
        pos += recSize;
        sawEof = type == EMR_EOF;
    }
    // Data that ends without an end record is accepted and given one, so Records keeps its promise
    // to end in EMR_EOF.
    if (!sawEof)
        records.push_back(TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(EMF_EOF_SIZE).Finish());

    // Works on the local header and may throw, so it has to come before the members are replaced.
    settleFrame(h);
    header_ = std::move(h);
    records_ = std::move(records);
    enhanced_ = true;
}

std::vector<uint8_t> TMetafile::SaveToBytes() const
{
    std::u16string description = header_.Description;
    // Two NULs close the description, after the single one that separates its names.
    if (!description.empty())
        description.append(u"\0\0", 2);

    TEmfRecordBuilder head(EMR_HEADER);
    head.Rect(header_.Bounds).Rect(header_.Frame).U32(EMF_SIGNATURE).U32(EMF_VERSION);
    // The total size and the record count are not known yet; their offsets are kept so that both
    // can be filled in below.
    const size_t nBytesAt = head.Offset();
    head.U32(0);
    const size_t nRecordsAt = head.Offset();
    head.U32(0);
    // The object table is never written smaller than 1, as index 0 is reserved, and is capped
    // because the field has 16 bits.
    uint32_t handles = header_.Handles == 0 ? 1 : header_.Handles;
    head.U16(static_cast<uint16_t>(handles > 0xFFFF ? 0xFFFF : handles)).U16(0);
    head.U32(static_cast<uint32_t>(description.size()));
    // The fields written here before the description come to 108 bytes, and this offset has to
    // match that. Adding or removing a field means changing the offset as well.
    head.U32(description.empty() ? 0 : EMF_HEADER_EXT2_SIZE);
    head.U32(0); // palette entries
    head.I32(header_.Device.cx).I32(header_.Device.cy);
    head.I32(header_.Millimeters.cx).I32(header_.Millimeters.cy);
    head.U32(0).U32(0).U32(0); // pixel format, OpenGL
    head.I32(header_.Micrometers.cx).I32(header_.Micrometers.cy);
    for (char16_t c : description)
        head.U16(static_cast<uint16_t>(c));
    // Finish may pad the header. Five description units plus two NULs take 14 bytes and become 16,
    // so the total is summed only after this.
    TEmfRecord header = head.Finish();

    size_t total = header.Size();
    bool hasEof = false;
    for (const TEmfRecord& r : records_) {
        total += r.Size();
        hasEof = hasEof || r.Type() == EMR_EOF;
    }
    TEmfRecord eof;
    if (!hasEof) {
        eof = TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(EMF_EOF_SIZE).Finish();
        total += eof.Size();
    }
    header.SetU32(nBytesAt, static_cast<uint32_t>(total));
    // The count includes the header record itself, and the end record when one is added here.
    header.SetU32(nRecordsAt, static_cast<uint32_t>(records_.size() + 1 + (hasEof ? 0 : 1)));

    std::vector<uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), header.Bytes.begin(), header.Bytes.end());
    for (const TEmfRecord& r : records_)
        out.insert(out.end(), r.Bytes.begin(), r.Bytes.end());
    if (!hasEof)
        out.insert(out.end(), eof.Bytes.begin(), eof.Bytes.end());
    return out;
}

namespace {

void writeFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes)
{
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        fail("Cannot create the metafile");
    // Nothing replaces the target until commit succeeds; after a short write or a failed commit
    // the earlier file is still there.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        fail("Cannot write the metafile");
}

} // namespace

void TMetafile::SaveToFile(const std::string& fileName) const
{
    writeFileBytes(fileName, SaveToBytes());
}

void TMetafile::SaveToWmfFile(const std::string& fileName) const
{
    writeFileBytes(fileName, SaveToWmfBytes());
}

void EnumerateRecords(const TMetafile& metafile,
                      const std::function<bool(const TEmfRecord& record, size_t index)>& visit)
{
    const auto& records = metafile.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (!visit(records[i], i))
            return;
        // The end record is itself shown to visit before the walk stops; records placed after it
        // are not visited.
        if (records[i].Type() == EMR_EOF)
            return;
    }
}

} // namespace orvane
