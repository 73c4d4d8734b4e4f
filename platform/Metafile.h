#pragma once
// Enhanced metafiles: a header and the list of records, loaded from and saved
// to .emf bytes; Windows metafiles (.wmf, placeable or plain) load by turning
// each record into its enhanced equivalent, so everything above sees one
// record model. Readers of outside bytes check every size, count and offset;
// a file that cannot be read raises EMetafileError with a fixed message.

#include "platform/Canvas.h"
#include "platform/EmfFormat.h"
#include "platform/Handles.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class EMetafileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One enhanced record: the whole record as it stands in the file (type,
// size and parameters). The size field always equals Bytes.size().
// Field access is bounds-checked and throws EMetafileError past the end.
class TEmfRecord {
public:
    TEmfRecord() = default;
    explicit TEmfRecord(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

    uint32_t Type() const { return Bytes.size() >= 4 ? U32(0) : 0; }
    size_t Size() const { return Bytes.size(); }
    bool Has(size_t offset, size_t length) const
    {
        return offset <= Bytes.size() && length <= Bytes.size() - offset;
    }

    uint8_t U8(size_t offset) const;
    uint16_t U16(size_t offset) const;
    int16_t I16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(size_t offset) const;
    int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    float F32(size_t offset) const;
    TPoint PointL(size_t offset) const { return {I32(offset), I32(offset + 4)}; }
    TPoint PointS(size_t offset) const { return {I16(offset), I16(offset + 2)}; }
    TRect RectL(size_t offset) const { return {I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)}; }
    // Count UTF-16 units at Offset, converted to UTF-8 (count checked against the record).
    std::string Utf16(size_t offset, uint64_t count) const;
    // Throws unless [Offset, Offset + Length) lies inside the record.
    void Require(uint64_t offset, uint64_t length) const;

    void SetU32(size_t offset, uint32_t value);

    friend bool operator==(const TEmfRecord&, const TEmfRecord&) = default;

    std::vector<uint8_t> Bytes;
};

// Builds a record field by field; Finish() sets the size field.
class TEmfRecordBuilder {
public:
    explicit TEmfRecordBuilder(uint32_t type);
    TEmfRecordBuilder& U8(uint8_t v);
    TEmfRecordBuilder& U16(uint16_t v);
    TEmfRecordBuilder& U32(uint32_t v);
    TEmfRecordBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    TEmfRecordBuilder& F32(float v);
    TEmfRecordBuilder& Point(TPoint p) { return I32(p.X).I32(p.Y); }
    TEmfRecordBuilder& Rect(const TRect& r) { return I32(r.Left).I32(r.Top).I32(r.Right).I32(r.Bottom); }
    TEmfRecordBuilder& Bytes(const uint8_t* data, size_t size);
    // Size bytes more (zero), to be written in place through the pointer
    // returned (valid until the next call).
    uint8_t* Space(size_t size);
    TEmfRecordBuilder& Pad4();
    size_t Offset() const { return bytes_.size(); }
    // Patches a 32-bit field written earlier.
    void Patch(size_t offset, uint32_t v);
    TEmfRecord Finish();

private:
    std::vector<uint8_t> bytes_;
};

struct TMetafileHeader {
    // Inclusive bounds of the picture in device units of the reference device.
    TRect Bounds{0, 0, -1, -1};
    // Picture frame in hundredths of a millimetre.
    TRect Frame;
    // Reference device: size in pixels and in millimetres (micrometres when
    // known, for a finer resolution).
    TSize Device{1000, 1000};
    TSize Millimeters{265, 265};
    TSize Micrometers{264583, 264583};
    // Description (application and picture name, separated by a NUL).
    std::u16string Description;
    // Object table size the records need (index 0 reserved).
    uint32_t Handles = 1;

    // Device pixels per millimetre of the reference device.
    double PixelsPerMMX() const;
    double PixelsPerMMY() const;
    // The frame in device pixels of the reference device.
    double FrameLeftPx() const { return Frame.Left / 100.0 * PixelsPerMMX(); }
    double FrameTopPx() const { return Frame.Top / 100.0 * PixelsPerMMY(); }
    double FrameRightPx() const { return Frame.Right / 100.0 * PixelsPerMMX(); }
    double FrameBottomPx() const { return Frame.Bottom / 100.0 * PixelsPerMMY(); }
};

class TMetafile : public Registered<TMetafile> {
public:
    TMetafile();

    const TMetafileHeader& Header() const { return header_; }
    TMetafileHeader& Header() { return header_; }
    // The records after the header, ending in EMR_EOF.
    const std::vector<TEmfRecord>& Records() const { return records_; }
    std::vector<TEmfRecord>& Records() { return records_; }

    bool Empty() const { return records_.empty(); }
    void Clear();
    // False when the picture was read from a Windows metafile.
    bool Enhanced() const { return enhanced_; }

    // Size of the frame in pixels of the reference device, and in hundredths
    // of a millimetre. Setting one sets the frame's right or bottom edge.
    // The edges may lie anywhere in their 32 bits: the sizes are worked out
    // in 64 bits and held to the 32-bit range. A loaded picture's frame is
    // always a size (see LoadFromBytes).
    int Width() const;
    int Height() const;
    void SetWidth(int pixels);
    void SetHeight(int pixels);
    int MMWidth() const;
    int MMHeight() const;
    void SetMMWidth(int hundredths);
    void SetMMHeight(int hundredths);

    // Loads an enhanced or a Windows metafile (placeable or plain), chosen by
    // its first bytes. On error the metafile is left as it was. A frame that
    // cannot be the picture's size (empty, turned over, or wider or higher
    // than 32 bits of hundredths of a millimetre hold) gives way to the frame
    // the picture's bounds give; a picture whose bounds give none either is
    // refused as damaged.
    void LoadFromBytes(const uint8_t* data, size_t size);
    void LoadFromBytes(const std::vector<uint8_t>& data) { LoadFromBytes(data.data(), data.size()); }
    void LoadFromFile(const std::string& fileName);
    // A Windows metafile without a placeable header, given the picture's
    // logical box and logical units per inch (as a clipboard picture gives).
    void LoadFromWmfBytes(const uint8_t* data, size_t size, const TRect* box, int unitsPerInch);

    // The enhanced metafile file image. SaveToFile writes beside the target and renames.
    std::vector<uint8_t> SaveToBytes() const;
    void SaveToFile(const std::string& fileName) const;
    // The picture as a Windows metafile (placeable header, 16-bit records)
    // for the programs that read only that format: curves, paths and turned
    // shapes as polylines and polygons, at the finest whole number of units
    // per inch that fits 16 bits. SaveToWmfFile writes beside the target and renames.
    std::vector<uint8_t> SaveToWmfBytes() const;
    void SaveToWmfFile(const std::string& fileName) const;

private:
    // Makes Header's frame a size, from its bounds when it is none; throws
    // when the bounds give none either.
    static void settleFrame(TMetafileHeader& header);
    void loadEmf(const uint8_t* data, size_t size);
    void loadWmf(const uint8_t* data, size_t size, const TRect* box, int unitsPerInch);

    TMetafileHeader header_;
    std::vector<TEmfRecord> records_;
    bool enhanced_ = true;
};

// Whether Frame (hundredths of a millimetre) can be a picture's size: both
// sides longer than nothing and within what 32 bits hold.
bool FrameIsSize(const TRect& frame);
// The frame the inclusive device bounds Bounds give at PpmmX by PpmmY pixels
// a millimetre, with its sides held to what 32 bits hold; the empty frame
// for empty bounds.
TRect FrameOfBounds(const TRect& bounds, double ppmmX, double ppmmY);

// Walks the records in order until Visit returns false or after EMR_EOF.
void EnumerateRecords(const TMetafile& metafile,
                      const std::function<bool(const TEmfRecord& record, size_t index)>& visit);

// UTF-16 and UTF-8 conversions used by the record fields.
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf8ToUtf16(std::string_view s);

} // namespace orvane
