// Reading a Windows metafile: each record becomes its enhanced equivalent, so
// the player, the importers and the DXF export see one record model. A
// placeable header gives the picture's box and resolution; the converted
// picture starts by mapping that box onto the frame (anisotropic mode), and
// the file's own window and viewport records take over from there.

#include "platform/EmfRecords.h"
#include "platform/Endian.h"
#include "platform/Metafile.h"
#include "platform/CodePages.h"
#include "platform/MetafileMapping.h"
#include "platform/Round.h"

#include <QString>

#include <algorithm>
#include <map>
#include <set>

namespace orvane {

namespace {

// Convert calls this outside its per-record try block, so the error ends the whole load.
[[noreturn]] void fail(const char* message)
{
    throw EMetafileError(message);
}

// A record too short for the fields it claims; the record is passed over.
// Records are checked against their sizes before they are converted
// (paramsNeeded and the checks of the variable-length kinds), so this is only
// the last line of defence, never thrown once per record of a long file.
struct TSkipRecord {};

// The parameter words a record of Function needs at the least.
size_t paramsNeeded(uint16_t function)
{
    // Counts only the fixed words. A polygon needs 1, its point count; poly then checks that the
    // points themselves fit.
    switch (function) {
    case META_RESTOREDC: case META_SETBKMODE: case META_SETMAPMODE: case META_SETROP2:
    case META_SETPOLYFILLMODE: case META_SETSTRETCHBLTMODE: case META_SETTEXTALIGN: case META_SELECTOBJECT:
    case META_DELETEOBJECT: case META_POLYGON: case META_POLYLINE: case META_POLYPOLYGON: case META_TEXTOUT:
        return 1;
    case META_SETBKCOLOR: case META_SETTEXTCOLOR: case META_SETWINDOWORG: case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG: case META_SETVIEWPORTEXT: case META_OFFSETWINDOWORG: case META_OFFSETVIEWPORTORG:
    case META_MOVETO: case META_LINETO: case META_DIBCREATEPATTERNBRUSH: case META_OFFSETCLIPRGN:
        return 2;
    case META_SCALEWINDOWEXT: case META_SCALEVIEWPORTEXT: case META_RECTANGLE: case META_ELLIPSE:
    case META_INTERSECTCLIPRECT: case META_EXCLUDECLIPRECT: case META_SETPIXEL: case META_EXTTEXTOUT:
    case META_CREATEBRUSHINDIRECT:
        return 4;
    case META_CREATEPENINDIRECT: return 5;
    case META_ROUNDRECT: case META_PATBLT: return 6;
    case META_ARC: case META_PIE: case META_CHORD: case META_DIBBITBLT: return 8;
    case META_CREATEFONTINDIRECT: return 9;
    case META_DIBSTRETCHBLT: return 10;
    case META_STRETCHDIB: return 11;
    default: return 0;
    }
}

// Converts one file held in memory. Convert walks the records and hands each to convertRecord,
// which appends enhanced records to records_; Convert then puts the mapping records in front and
// the end record behind. One object serves one Convert call, since the extent, the save depth and
// the records are not reset.
class TWmfConverter {
public:
    TWmfConverter(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void Convert(TMetafile& out, const TRect* box, int unitsPerInch);

private:
    // An skObject slot has an enhanced object with the handle slot + 1. An skUnsupported slot only
    // keeps its number occupied, and an skRegion slot has its rectangles in regions_ and no
    // enhanced object.
    enum TSlotKind : uint8_t { skFree, skObject, skUnsupported, skRegion };

    // Makes no range check: the caller must know that both bytes lie inside the data.
    uint16_t w(size_t at) const { return LoadLE<uint16_t>(data_ + at); }
    uint32_t d(size_t at) const { return w(at) | (static_cast<uint32_t>(w(at + 2)) << 16); }

    // Parameter word I of the current record.
    int16_t p(size_t i) const
    {
        // A record starts with a 32-bit size and a 16-bit function, so its parameters begin 6
        // bytes in; parameter 3 lies at rec_ + 12.
        if (i >= params_)
            throw TSkipRecord();
        return static_cast<int16_t>(w(rec_ + 6 + 2 * i));
    }
    // The same word without its sign: 0xFFFF is -1 from p and 65535 from here.
    uint16_t pu(size_t i) const { return static_cast<uint16_t>(p(i)); }
    // The low word comes first: the words 0x3412 and 0x0056 give 0x00563412. The mask drops the
    // top byte, which is no part of an RGB value.
    uint32_t color(size_t i) const { return (pu(i) | (static_cast<uint32_t>(pu(i + 1)) << 16)) & 0x00FFFFFF; }
    // Byte I of the parameters.
    uint8_t pb(size_t i) const
    {
        if (i >= params_ * 2)
            throw TSkipRecord();
        return data_[rec_ + 6 + i];
    }

    void add(TEmfRecord r) { records_.push_back(std::move(r)); }
    // Grows the extent of what is drawn, in logical units. Convert falls back on it for the
    // picture's box when the file states neither a box nor a window.
    void note(int32_t x, int32_t y)
    {
        extent_.Left = std::min(extent_.Left, x);
        extent_.Top = std::min(extent_.Top, y);
        extent_.Right = std::max(extent_.Right, x);
        extent_.Bottom = std::max(extent_.Bottom, y);
    }
    TRect box(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        note(l, t);
        note(r, b);
        return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    }
    void simple(uint32_t type, uint32_t value) { add(TEmfRecordBuilder(type).U32(value).Finish()); }
    void pair(uint32_t type, int32_t x, int32_t y) { add(TEmfRecordBuilder(type).I32(x).I32(y).Finish()); }

    int newSlot(TSlotKind kind);
    void convertRecord(uint16_t function);
    void poly(uint32_t type);
    void polyPolygon();
    void text(bool extended);
    void font();
    // On success Dib points into the file's own data, BmiSize covers the header and colour table,
    // and the pixel bits are what follows up to DibSize.
    bool splitDib(size_t dibAt, const uint8_t*& dib, size_t& dibSize, uint64_t& bmiSize) const;
    void stretchDib(uint16_t function);
    void patternBrush();
    void region();
    void selectClipRegion(uint16_t slot);

    // Borrowed: the buffer must stay alive until Convert returns.
    const uint8_t* data_;
    size_t size_;
    // The byte offset of the current record and its number of parameter words. Convert sets both
    // before convertRecord runs, and p, pb and splitDib rely on them.
    size_t rec_ = 0;
    size_t params_ = 0;
    std::vector<TEmfRecord> records_;
    // Indexed by the file's object number; the length is fixed by the object count in the file's
    // header.
    std::vector<TSlotKind> slots_;
    // The character set of each font slot, and of the font selected for text.
    std::vector<int> slotCharset_;
    // Changes only when a font is selected; selecting a pen or brush leaves it alone.
    uint8_t textCharset_ = 1;
    // Holds exactly the slots marked skFree in slots_, so the two must be changed together. The
    // set is ordered, which makes its first element the lowest free slot.
    std::set<uint16_t> free_;
    // The rectangles of each region slot (logical units).
    std::map<uint16_t, std::vector<TRect>> regions_;
    // Saves not yet restored; needed to turn absolute restore levels into relative ones and to
    // reject restores that go too deep.
    int saveDepth_ = 0;
    // The current origins, kept because the offset records are rewritten as absolute ones.
    TPoint windowOrg_, viewportOrg_;
    bool sawWindowExt_ = false;
    // The first window the file sets, which serves as the picture's box when none is given.
    TRect window_;
    // Starts inside out, so the first point noted sets all four sides, and Left > Right means that
    // nothing was noted.
    TRect extent_{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// A file never states the number of an object it creates: the number is the lowest one free at
// that moment. With 0, 1 and 2 taken and 1 deleted, the next object gets 1. Each creating record
// must therefore take its slot in file order, or later selections would hit the wrong object.
// Gives -1 when the table is full.
int TWmfConverter::newSlot(TSlotKind kind)
{
    if (free_.empty())
        return -1;
    uint16_t slot = *free_.begin();
    free_.erase(free_.begin());
    slots_[slot] = kind;
    return slot;
}

void TWmfConverter::Convert(TMetafile& out, const TRect* givenBox, int unitsPerInch)
{
    size_t pos = 0;
    TRect bbox;
    int inch = unitsPerInch;
    bool haveBox = false;
    if (size_ >= 4 && d(0) == WMF_PLACEABLE_KEY) {
        if (size_ < WMF_PLACEABLE_SIZE)
            fail("Windows metafile header is truncated");
        // The corners are signed 16-bit values, so 0xFFF6 is -10. A box in the file wins over the
        // one the caller gave.
        bbox = {static_cast<int16_t>(w(6)), static_cast<int16_t>(w(8)), static_cast<int16_t>(w(10)),
                static_cast<int16_t>(w(12))};
        inch = w(14);
        haveBox = true;
        pos = WMF_PLACEABLE_SIZE;
    } else if (givenBox) {
        bbox = *givenBox;
        haveBox = true;
    }
    // The box size is divided by this below, so zero or a negative value cannot be kept.
    if (inch <= 0)
        inch = 96;

    // Pos is at most size_ here, because the placeable header was checked to fit, so the
    // subtraction cannot wrap.
    if (size_ - pos < WMF_HEADER_SIZE)
        fail("Windows metafile header is truncated");
    const uint16_t headerWords = w(pos + 2);
    if (headerWords != 9)
        fail("Windows metafile header is invalid");
    const uint16_t objects = w(pos + 10);
    slots_.assign(objects, skFree);
    slotCharset_.assign(objects, -1);
    // The slot numbers run from 0 to objects - 1, and all are free at the start.
    for (uint16_t i = 0; i < objects; ++i)
        free_.insert(i);
    pos += WMF_HEADER_SIZE;

    bool sawEof = false;
    // Ends at the end record or at the end of the data, so a file that lacks its end record still
    // loads.
    while (pos < size_ && !sawEof) {
        if (size_ - pos < 6)
            fail("Windows metafile record is truncated");
        // Held in 64 bits so that doubling a 32-bit word count cannot overflow in the check below.
        const uint64_t words = d(pos);
        const uint16_t function = w(pos + 4);
        // The record header alone is 3 words. A smaller size would make params_ wrap, and a size
        // of 0 would keep the loop at the same place for ever.
        if (words < 3)
            fail("Windows metafile record has an invalid size");
        if (words * 2 > size_ - pos)
            fail("Windows metafile record is truncated");
        rec_ = pos;
        params_ = static_cast<size_t>(words - 3);
        if (function == META_EOF) {
            sawEof = true;
        } else if (params_ >= paramsNeeded(function)) {
            // A record that cannot be converted is dropped and the rest of the picture kept.
            try {
                convertRecord(function);
            } catch (const TSkipRecord&) {
            } catch (const EMetafileError&) {
            }
        }
        // Moves on by the size the record states, whatever the conversion read of it, so a skipped
        // record does not upset the next.
        pos += static_cast<size_t>(words * 2);
    }

    // Without a given box, the first window the file sets is used, then the extent of the drawing,
    // then a single unit.
    if (!haveBox) {
        if (sawWindowExt_)
            bbox = window_;
        else if (extent_.Left <= extent_.Right)
            bbox = {extent_.Left, extent_.Top, AddSat(extent_.Right, 1), AddSat(extent_.Bottom, 1)};
        else
            bbox = {0, 0, 1, 1};
    }

    // The picture: the box at Inch logical units per inch on a 96 dpi reference.
    TMetafileHeader header;
    // Worked out in double so that extreme corners cannot overflow, and without sign because a box
    // may run right to left or bottom to top. A box 1440 units wide at 1440 per inch is 1 inch: 96
    // pixels, a frame of 2540 hundredths of a millimetre, and bounds from 0 to 95.
    const double widthInch = std::abs(static_cast<double>(bbox.Right) - bbox.Left) / inch;
    const double heightInch = std::abs(static_cast<double>(bbox.Bottom) - bbox.Top) / inch;
    const int32_t widthPx = std::max(1, Round(widthInch * 96));
    const int32_t heightPx = std::max(1, Round(heightInch * 96));
    header.Frame = {0, 0, Round(widthInch * 2540), Round(heightInch * 2540)};
    header.Bounds = {0, 0, widthPx - 1, heightPx - 1};
    // Handle 0 is reserved in an enhanced metafile, hence one more than the slots and the slot + 1
    // in the object records.
    header.Handles = static_cast<uint32_t>(objects) + 1;

    std::vector<TEmfRecord> all;
    // Five mapping records go in front and the end record behind.
    all.reserve(records_.size() + 6);
    // The mode goes first, because window and viewport extents have no effect in the modes with a
    // fixed scale.
    all.push_back(TEmfRecordBuilder(EMR_SETMAPMODE).U32(MM_ANISOTROPIC).Finish());
    all.push_back(TEmfRecordBuilder(EMR_SETWINDOWORGEX).I32(bbox.Left).I32(bbox.Top).Finish());
    // An extent of 0 becomes 1, since the mapping divides by it. The sign is kept: a box from top
    // 100 to bottom 0 gives -100 and so an upward y axis.
    all.push_back(TEmfRecordBuilder(EMR_SETWINDOWEXTEX)
                      .I32(AddSat(bbox.Right, -int64_t(bbox.Left)) == 0 ? 1 : AddSat(bbox.Right, -int64_t(bbox.Left)))
                      .I32(AddSat(bbox.Bottom, -int64_t(bbox.Top)) == 0 ? 1 : AddSat(bbox.Bottom, -int64_t(bbox.Top)))
                      .Finish());
    all.push_back(TEmfRecordBuilder(EMR_SETVIEWPORTORGEX).I32(0).I32(0).Finish());
    all.push_back(TEmfRecordBuilder(EMR_SETVIEWPORTEXTEX).I32(widthPx).I32(heightPx).Finish());
    for (auto& r : records_)
        all.push_back(std::move(r));
    // No palette entries; the last field repeats the record's own size.
    all.push_back(TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(EMF_EOF_SIZE).Finish());

    // The target is written only here, after the last check that can fail the load.
    out.Header() = header;
    out.Records() = std::move(all);
}

void TWmfConverter::convertRecord(uint16_t function)
{
    switch (function) {
    case META_SAVEDC:
        ++saveDepth_;
        add(TEmfRecordBuilder(EMR_SAVEDC).Finish());
        break;
    case META_RESTOREDC: {
        int32_t n = p(0);
        // An absolute level becomes the relative count the enhanced record keeps.
        if (n > 0)
            n = n - saveDepth_ - 1;
        // With three saves open, a restore to level 2 becomes 2 - 3 - 1 = -2 and leaves one open.
        // Zero, and counts beyond the open saves, are dropped, so saveDepth_ never falls below 0.
        if (n >= 0 || -n > saveDepth_)
            break;
        saveDepth_ += n;
        add(TEmfRecordBuilder(EMR_RESTOREDC).I32(n).Finish());
        break;
    }
    case META_SETBKMODE: simple(EMR_SETBKMODE, pu(0)); break;
    case META_SETMAPMODE: simple(EMR_SETMAPMODE, pu(0)); break;
    case META_SETROP2: simple(EMR_SETROP2, pu(0)); break;
    case META_SETPOLYFILLMODE: simple(EMR_SETPOLYFILLMODE, pu(0)); break;
    case META_SETSTRETCHBLTMODE: simple(EMR_SETSTRETCHBLTMODE, pu(0)); break;
    case META_SETTEXTALIGN: simple(EMR_SETTEXTALIGN, pu(0)); break;
    case META_SETBKCOLOR: simple(EMR_SETBKCOLOR, color(0)); break;
    case META_SETTEXTCOLOR: simple(EMR_SETTEXTCOLOR, color(0)); break;
    // Call parameters are stored last first, so y is word 0 and x is word 1. The records below
    // that hold single coordinates follow the same order, while point lists have x first.
    case META_SETWINDOWORG:
        windowOrg_ = {p(1), p(0)};
        pair(EMR_SETWINDOWORGEX, windowOrg_.X, windowOrg_.Y);
        break;
    case META_SETWINDOWEXT:
        if (!sawWindowExt_) {
            sawWindowExt_ = true;
            // The extent is added to the origin in force: origin (10, 20) and extent (100, 50)
            // give the box 10, 20, 110, 70. A window origin set later does not move it.
            window_ = {windowOrg_.X, windowOrg_.Y, AddSat(windowOrg_.X, p(1)), AddSat(windowOrg_.Y, p(0))};
        }
        pair(EMR_SETWINDOWEXTEX, p(1), p(0));
        break;
    case META_SETVIEWPORTORG:
        viewportOrg_ = {p(1), p(0)};
        pair(EMR_SETVIEWPORTORGEX, viewportOrg_.X, viewportOrg_.Y);
        break;
    case META_SETVIEWPORTEXT: pair(EMR_SETVIEWPORTEXTEX, p(1), p(0)); break;
    case META_OFFSETWINDOWORG:
        // Becomes an absolute origin: 10 moved by 5 is written as 15.
        windowOrg_ = {AddSat(windowOrg_.X, p(1)), AddSat(windowOrg_.Y, p(0))};
        pair(EMR_SETWINDOWORGEX, windowOrg_.X, windowOrg_.Y);
        break;
    case META_OFFSETVIEWPORTORG:
        viewportOrg_ = {AddSat(viewportOrg_.X, p(1)), AddSat(viewportOrg_.Y, p(0))};
        pair(EMR_SETVIEWPORTORGEX, viewportOrg_.X, viewportOrg_.Y);
        break;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
        // Reversing the words gives the enhanced order: x numerator, x denominator, y numerator, y
        // denominator.
        add(TEmfRecordBuilder(function == META_SCALEWINDOWEXT ? EMR_SCALEWINDOWEXTEX : EMR_SCALEVIEWPORTEXTEX)
                .I32(p(3)).I32(p(2)).I32(p(1)).I32(p(0)).Finish());
        break;
    case META_MOVETO:
        note(p(1), p(0));
        pair(EMR_MOVETOEX, p(1), p(0));
        break;
    case META_LINETO:
        note(p(1), p(0));
        pair(EMR_LINETO, p(1), p(0));
        break;
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: {
        const uint32_t type = function == META_RECTANGLE   ? EMR_RECTANGLE
                              : function == META_ELLIPSE   ? EMR_ELLIPSE
                              : function == META_INTERSECTCLIPRECT ? EMR_INTERSECTCLIPRECT
                                                               : EMR_EXCLUDECLIPRECT;
        TRect rc{p(3), p(2), p(1), p(0)};
        // Only the shapes that draw widen the extent; a clip rectangle is often far larger than
        // the picture or cuts it down.
        if (type == EMR_RECTANGLE || type == EMR_ELLIPSE)
            box(rc.Left, rc.Top, rc.Right, rc.Bottom);
        add(TEmfRecordBuilder(type).Rect(rc).Finish());
        break;
    }
    case META_ROUNDRECT: {
        TRect rc{p(5), p(4), p(3), p(2)};
        box(rc.Left, rc.Top, rc.Right, rc.Bottom);
        // Words 1 and 0 are the width and height of the corner ellipse.
        add(TEmfRecordBuilder(EMR_ROUNDRECT).Rect(rc).I32(p(1)).I32(p(0)).Finish());
        break;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        const uint32_t type = function == META_ARC ? EMR_ARC : function == META_PIE ? EMR_PIE : EMR_CHORD;
        TRect rc{p(7), p(6), p(5), p(4)};
        box(rc.Left, rc.Top, rc.Right, rc.Bottom);
        // After the box come the start point and the end point, x before y in each.
        add(TEmfRecordBuilder(type).Rect(rc).I32(p(3)).I32(p(2)).I32(p(1)).I32(p(0)).Finish());
        break;
    }
    case META_OFFSETCLIPRGN: pair(EMR_OFFSETCLIPRGN, p(1), p(0)); break;
    case META_PATBLT: {
        // A blit of the brush alone: the enhanced blit without a source.
        TRect rc{p(5), p(4), int32_t(p(5)) + p(3), int32_t(p(4)) + p(2)};
        box(rc.Left, rc.Top, rc.Right, rc.Bottom);
        TEmfRecordBuilder b(EMR_BITBLT);
        b.Rect(rc).I32(p(5)).I32(p(4)).I32(p(3)).I32(p(2)).U32(uint32_t(pu(1)) << 16 | pu(0));
        // Fills the remaining fixed fields with zeros; zero offsets and sizes say that no source
        // bitmap follows.
        while (b.Offset() < EMF_BITBLT_FIXED)
            b.U32(0);
        add(b.Finish());
        break;
    }
    case META_SETPIXEL:
        note(p(3), p(2));
        add(TEmfRecordBuilder(EMR_SETPIXELV).I32(p(3)).I32(p(2)).U32(color(0)).Finish());
        break;
    case META_POLYGON: poly(EMR_POLYGON16); break;
    case META_POLYLINE: poly(EMR_POLYLINE16); break;
    case META_POLYPOLYGON: polyPolygon(); break;
    case META_TEXTOUT: text(false); break;
    case META_EXTTEXTOUT: text(true); break;
    case META_CREATEPENINDIRECT: {
        // The width is stored as a point, of which only x counts, so word 2 is passed over and the
        // colour starts at word 3.
        const uint32_t style = pu(0);
        const int32_t width = p(1);
        const uint32_t c = color(3);
        int slot = newSlot(skObject);
        if (slot >= 0)
            add(TEmfRecordBuilder(EMR_CREATEPEN).U32(static_cast<uint32_t>(slot) + 1).U32(style).I32(width).I32(0).U32(c).Finish());
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        const uint32_t style = pu(0);
        const uint32_t c = color(1);
        const uint32_t hatch = pu(3);
        int slot = newSlot(skObject);
        if (slot >= 0)
            add(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).U32(static_cast<uint32_t>(slot) + 1).U32(style).U32(c).U32(hatch).Finish());
        break;
    }
    case META_CREATEFONTINDIRECT: font(); break;
    case META_DIBCREATEPATTERNBRUSH: patternBrush(); break;
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
        // Objects this program does not use still take their slot.
        newSlot(skUnsupported);
        break;
    case META_CREATEREGION: region(); break;
    case META_SELECTCLIPREGION: selectClipRegion(pu(0)); break;
    case META_SELECTOBJECT: {
        const uint16_t slot = pu(0);
        // A region has no enhanced object to select, so selecting one is written out as a change
        // of the clip.
        if (slot < slots_.size() && slots_[slot] == skRegion) {
            selectClipRegion(slot);
        } else if (slot < slots_.size() && slots_[slot] == skObject) {
            simple(EMR_SELECTOBJECT, static_cast<uint32_t>(slot) + 1);
            // The entry is -1 for pens and brushes, so only a font changes how later text is
            // decoded.
            if (slot < slotCharset_.size() && slotCharset_[slot] >= 0)
                textCharset_ = static_cast<uint8_t>(slotCharset_[slot]);
        }
        break;
    }
    case META_DELETEOBJECT: {
        const uint16_t slot = pu(0);
        if (slot >= slots_.size() || slots_[slot] == skFree)
            break;
        // Only skObject slots were given an enhanced object, so only they need a delete record;
        // the slot itself is freed for each kind.
        if (slots_[slot] == skObject)
            simple(EMR_DELETEOBJECT, static_cast<uint32_t>(slot) + 1);
        slots_[slot] = skFree;
        regions_.erase(slot);
        // Without this, a pen that later reuses the slot would pass for a font when selected.
        if (slot < slotCharset_.size())
            slotCharset_[slot] = -1;
        free_.insert(slot);
        break;
    }
    case META_STRETCHDIB:
    case META_DIBSTRETCHBLT:
    case META_DIBBITBLT: stretchDib(function); break;
    default:
        break;
    }
}

void TWmfConverter::poly(uint32_t type)
{
    const size_t count = pu(0);
    // Checked before the points are read: 3 points need 1 + 6 = 7 words.
    if (1 + 2 * count > params_)
        return;
    TEmfRecordBuilder b(type);
    std::vector<TPoint> pts(count);
    TRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < count; ++i) {
        pts[i] = {p(1 + 2 * i), p(2 + 2 * i)};
        note(pts[i].X, pts[i].Y);
        bounds = {std::min(bounds.Left, pts[i].X), std::min(bounds.Top, pts[i].Y),
                  std::max(bounds.Right, pts[i].X), std::max(bounds.Bottom, pts[i].Y)};
    }
    // With no points the bounds would stay inside out at the ends of the integer range; this is
    // the usual form of an empty inclusive rectangle.
    if (count == 0)
        bounds = {0, 0, -1, -1};
    b.Rect(bounds).U32(static_cast<uint32_t>(count));
    // The cast keeps the bit pattern, so a negative coordinate comes back unchanged when read as
    // signed 16-bit.
    for (const TPoint& pt : pts)
        b.U16(static_cast<uint16_t>(pt.X)).U16(static_cast<uint16_t>(pt.Y));
    add(b.Finish());
}

void TWmfConverter::polyPolygon()
{
    const size_t polys = pu(0);
    // The table of counts must fit before it is read, and the points it adds up to are checked
    // before memory is taken for them. Two polygons of 4 and 3 points need 1 + 2 + 14 = 17 words.
    if (1 + polys > params_)
        return;
    std::vector<uint32_t> counts(polys);
    size_t total = 0;
    for (size_t i = 0; i < polys; ++i) {
        counts[i] = pu(1 + i);
        total += counts[i];
    }
    if (1 + polys + 2 * total > params_)
        return;
    std::vector<TPoint> pts(total);
    TRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < total; ++i) {
        // The points follow the table of counts: with two polygons the first point is in words 3
        // and 4.
        pts[i] = {p(1 + polys + 2 * i), p(2 + polys + 2 * i)};
        note(pts[i].X, pts[i].Y);
        bounds = {std::min(bounds.Left, pts[i].X), std::min(bounds.Top, pts[i].Y),
                  std::max(bounds.Right, pts[i].X), std::max(bounds.Bottom, pts[i].Y)};
    }
    if (total == 0)
        bounds = {0, 0, -1, -1};
    TEmfRecordBuilder b(EMR_POLYPOLYGON16);
    b.Rect(bounds).U32(static_cast<uint32_t>(polys)).U32(static_cast<uint32_t>(total));
    for (uint32_t c : counts)
        b.U32(c);
    for (const TPoint& pt : pts)
        b.U16(static_cast<uint16_t>(pt.X)).U16(static_cast<uint16_t>(pt.Y));
    add(b.Finish());
}

void TWmfConverter::text(bool extended)
{
    int32_t x, y;
    uint32_t options = 0;
    TRect rect;
    size_t count, stringAt; // stringAt in parameter bytes
    if (!extended) {
        count = pu(0);
        stringAt = 2;
        // The string is padded to whole words, and y and x come after it. Five characters fill
        // words 1 to 3, so y is word 4 and x word 5.
        const size_t after = 1 + (count + 1) / 2;
        if (after + 2 > params_)
            return;
        y = p(after);
        x = p(after + 1);
    } else {
        y = p(0);
        x = p(1);
        count = pu(2);
        options = pu(3);
        stringAt = 8;
        // The rectangle is present only with one of these options, and it moves the string from
        // byte 8 to byte 16. Its sides are stored left first, not reversed.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (params_ < 8)
                return;
            rect = {p(4), p(5), p(6), p(7)};
            stringAt = 16;
        }
        if (stringAt + count > params_ * 2)
            return;
    }
    std::string bytes;
    bytes.reserve(count);
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(pb(stringAt + i)));
    // Eight-bit text in the code page of the selected font's character set.
    const std::u16string s = DecodeCharsetText(bytes, textCharset_);
    std::vector<int32_t> dx;
    // A double-byte page joins bytes: the per-byte advances no longer fit.
    if (extended && s.size() == bytes.size()) {
        // With the string at byte 8 and 5 characters, (8 + 5 + 1) / 2 = 7: the padded string fills
        // words 4 to 6. If the advances do not fit in the record, dx stays empty and the text is
        // kept without them.
        const size_t dxAt = (stringAt + count + 1) / 2; // word index after the padded string
        if (dxAt + count <= params_) {
            for (size_t i = 0; i < count; ++i)
                dx.push_back(p(dxAt + i));
        }
    }
    note(x, y);

    TEmfRecordBuilder b(EMR_EXTTEXTOUTW);
    b.Rect({0, 0, -1, -1}).U32(1).F32(1.0f).F32(1.0f);
    b.I32(x).I32(y).U32(static_cast<uint32_t>(s.size()));
    // The offsets of the string and of the advances are not known yet, so zeros are written in
    // their places and patched once the data is reached.
    const size_t offStringAt = b.Offset();
    b.U32(0).U32(options & (ETO_OPAQUE | ETO_CLIPPED)).Rect(rect);
    const size_t offDxAt = b.Offset();
    b.U32(0);
    b.Patch(offStringAt, static_cast<uint32_t>(b.Offset()));
    for (char16_t c : s)
        b.U16(static_cast<uint16_t>(c));
    b.Pad4();
    // Without advances the offset stays 0.
    if (!dx.empty()) {
        b.Patch(offDxAt, static_cast<uint32_t>(b.Offset()));
        for (int32_t v : dx)
            b.I32(v);
    }
    add(b.Finish());
}

void TWmfConverter::font()
{
    TEmfRecordBuilder b(EMR_EXTCREATEFONTINDIRECTW);
    const int32_t height = p(0), width = p(1), esc = p(2), orient = p(3), weight = p(4);
    uint8_t flags[8];
    // Eight one-byte fields follow the five words, in bytes 10 to 17; the fourth of them is the
    // character set.
    for (int i = 0; i < 8; ++i)
        flags[i] = pb(10 + i);
    std::string face;
    // The name may end at a zero byte, at the end of the record or after 31 characters, which
    // leaves room for the closing zero in the 32 written below.
    for (size_t i = 18; i < params_ * 2 && face.size() < 31; ++i) {
        const uint8_t c = pb(i);
        if (c == 0)
            break;
        face.push_back(static_cast<char>(c));
    }
    const int slot = newSlot(skObject);
    if (slot < 0)
        return;
    // Remembered for META_SELECTOBJECT, which makes it the character set of the text that follows.
    if (size_t(slot) < slotCharset_.size())
        slotCharset_[size_t(slot)] = flags[3];
    QString q = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size()));
    b.U32(static_cast<uint32_t>(slot) + 1);
    b.I32(height).I32(width).I32(esc).I32(orient).I32(weight);
    for (uint8_t f : flags)
        b.U8(f);
    // The name field has a fixed length, so the rest is filled with zeros.
    for (int i = 0; i < 32; ++i)
        b.U16(i < q.size() ? q.utf16()[i] : 0);
    add(b.Finish());
}

bool TWmfConverter::splitDib(size_t dibAt, const uint8_t*& dib, size_t& dibSize, uint64_t& bmiSize) const
{
    if (dibAt + DIB_INFOHEADER_SIZE > params_ * 2)
        return false;
    // Points into the file's data without a copy, and takes everything up to the end of the record
    // as the bitmap.
    dib = data_ + rec_ + 6 + dibAt;
    dibSize = params_ * 2 - dibAt;
    const uint8_t* d = dib;
    auto u32 = [d](size_t at) { return LoadLE<uint32_t>(d + at); };
    const uint32_t headerSize = u32(0);
    // Longer headers than the basic one are accepted as long as they fit.
    if (headerSize < DIB_INFOHEADER_SIZE || headerSize > dibSize)
        return false;
    const uint32_t bpp = LoadLE<uint16_t>(dib + 14);
    const uint32_t compression = u32(16);
    uint64_t colours = u32(32);
    // A count of 0 means a full table, and one too large is cut to that: 4 bits per pixel give 16
    // colours, so a 40-byte header makes bmiSize 40 + 64 = 104.
    if (bpp <= 8 && (colours == 0 || colours > (1u << bpp)))
        colours = 1u << bpp;
    // Above 8 bits only the three colour masks of BI_BITFIELDS are counted: 40 + 12 = 52 bytes.
    if (bpp > 8)
        colours = compression == BI_BITFIELDS ? 3 : 0;
    bmiSize = headerSize + colours * 4;
    return bmiSize <= dibSize;
}

void TWmfConverter::stretchDib(uint16_t function)
{
    const uint32_t rop = pu(0) | (static_cast<uint32_t>(pu(1)) << 16);
    uint32_t usage = 0;
    int32_t srcHeight, srcWidth, ySrc, xSrc, destHeight, destWidth, yDest, xDest;
    size_t i = 2;
    // This kind does not stretch, so one width and height serve both source and destination.
    if (function == META_DIBBITBLT) {
        ySrc = p(2), xSrc = p(3), destHeight = srcHeight = p(4), destWidth = srcWidth = p(5), yDest = p(6), xDest = p(7);
        i = 8;
    } else {
        // Only this kind has a usage word, which moves all that follows by one: its bitmap starts
        // at word 11, that of META_DIBSTRETCHBLT at word 10.
        if (function == META_STRETCHDIB)
            usage = pu(i++);
        srcHeight = p(i), srcWidth = p(i + 1), ySrc = p(i + 2), xSrc = p(i + 3);
        destHeight = p(i + 4), destWidth = p(i + 5), yDest = p(i + 6), xDest = p(i + 7);
        i += 8;
    }
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    uint64_t bmiSize = 0;
    // The variants without a bitmap (pattern blits) are passed over.
    if (!splitDib(i * 2, dib, dibSize, bmiSize))
        return;
    note(xDest, yDest);
    // The sums cannot overflow, since both terms come from 16-bit words.
    note(xDest + destWidth, yDest + destHeight);

    TEmfRecordBuilder b(EMR_STRETCHDIBITS);
    b.Rect({xDest, yDest, xDest + destWidth, yDest + destHeight});
    b.I32(xDest).I32(yDest).I32(xSrc).I32(ySrc).I32(srcWidth).I32(srcHeight);
    const uint32_t offBmi = EMF_STRETCHDIBITS_FIXED;
    // Rounded up to a multiple of 4 to agree with the Pad4 between header and bits below; the two
    // must be changed together.
    const uint32_t offBits = offBmi + static_cast<uint32_t>((bmiSize + 3) / 4 * 4);
    b.U32(offBmi).U32(static_cast<uint32_t>(bmiSize)).U32(offBits).U32(static_cast<uint32_t>(dibSize - bmiSize));
    b.U32(usage).U32(rop).I32(destWidth).I32(destHeight);
    b.Bytes(dib, static_cast<size_t>(bmiSize)).Pad4();
    b.Bytes(dib + bmiSize, static_cast<size_t>(dibSize - bmiSize));
    add(b.Finish());
}

void TWmfConverter::patternBrush()
{
    const uint16_t style = pu(0);
    const uint16_t usage = pu(1);
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    uint64_t bmiSize = 0;
    // A device-dependent pattern (BS_PATTERN) is not read: the slot is taken all the same.
    if (style == BS_PATTERN || !splitDib(4, dib, dibSize, bmiSize)) {
        newSlot(skUnsupported);
        return;
    }
    const int slot = newSlot(skObject);
    if (slot < 0)
        return;
    TEmfRecordBuilder b(EMR_CREATEDIBPATTERNBRUSHPT);
    // The record's type and size and the six fields written below take 8 * 4 = 32 bytes, so the
    // bitmap header starts right after them.
    const uint32_t offBmi = 32;
    const uint32_t offBits = offBmi + static_cast<uint32_t>((bmiSize + 3) / 4 * 4);
    b.U32(static_cast<uint32_t>(slot) + 1).U32(usage);
    b.U32(offBmi).U32(static_cast<uint32_t>(bmiSize)).U32(offBits).U32(static_cast<uint32_t>(dibSize - bmiSize));
    b.Bytes(dib, static_cast<size_t>(bmiSize)).Pad4();
    b.Bytes(dib + bmiSize, static_cast<size_t>(dibSize - bmiSize));
    add(b.Finish());
}

// A region object: a header of 11 words (the bounding box last), then its
// scans, each a count of x coordinates, the scan's top and bottom, the left
// and right of each span, and the count again. A region that does not fit
// its record is empty; it takes its slot all the same.
void TWmfConverter::region()
{
    const int slot = newSlot(skRegion);
    if (slot < 0)
        return;
    // The entry is made before anything can go wrong, so that selectClipRegion finds a damaged
    // region too, as an empty one.
    std::vector<TRect>& rects = regions_[uint16_t(slot)];
    if (params_ < 11)
        return;
    const size_t scans = pu(6);
    size_t at = 11;
    for (size_t i = 0; i < scans; ++i) {
        if (at + 3 > params_)
            break;
        const size_t count = pu(at);
        const int32_t top = p(at + 1), bottom = p(at + 2);
        at += 3;
        // Coordinates come in pairs, so an odd count is as bad as a scan that runs past the
        // record. Reading stops there, and the rectangles of earlier scans stay.
        if (count % 2 || at + count + 1 > params_)
            break;
        for (size_t k = 0; k + 1 < count; k += 2) {
            const int32_t left = p(at + k), right = p(at + k + 1);
            if (left < right && top < bottom)
                rects.push_back({left, top, right, bottom});
        }
        // Steps over the coordinates and the repeated count: a scan with one span takes 3 + 2 + 1
        // = 6 words, so the next starts at word 17.
        at += count + 1;
    }
}

// The clip becomes the region: a clip path of its rectangles, in logical
// units as the region was given (an empty region takes the clip away).
void TWmfConverter::selectClipRegion(uint16_t slot)
{
    const auto it = regions_.find(slot);
    if (slot >= slots_.size() || slots_[slot] != skRegion || it == regions_.end())
        return;
    if (it->second.empty()) {
        // A region size of 0 with RGN_COPY means no region at all, which resets the clip.
        add(TEmfRecordBuilder(EMR_EXTSELECTCLIPRGN).U32(0).U32(RGN_COPY).Finish());
        return;
    }
    // Between the begin and end records the polygons are added to the path instead of being
    // painted; the order of these four records matters.
    add(TEmfRecordBuilder(EMR_BEGINPATH).Finish());
    TEmfRecordBuilder b(EMR_POLYPOLYGON16);
    TRect bounds = it->second.front();
    for (const TRect& r : it->second)
        bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                  std::max(bounds.Bottom, r.Bottom)};
    b.Rect(bounds).U32(static_cast<uint32_t>(it->second.size())).U32(static_cast<uint32_t>(4 * it->second.size()));
    for (size_t i = 0; i < it->second.size(); ++i)
        b.U32(4);
    // Each rectangle is written as its four corners in turn around the outline, matching the count
    // of 4 given for each above. The values fit 16 bits because they were read from 16-bit words.
    for (const TRect& r : it->second)
        for (const TPoint& c : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom}})
            b.U16(static_cast<uint16_t>(c.X)).U16(static_cast<uint16_t>(c.Y));
    add(b.Finish());
    add(TEmfRecordBuilder(EMR_ENDPATH).Finish());
    add(TEmfRecordBuilder(EMR_SELECTCLIPPATH).U32(RGN_COPY).Finish());
}

} // namespace

void TMetafile::loadWmf(const uint8_t* data, size_t size, const TRect* box, int unitsPerInch)
{
    TMetafile converted;
    // Converts into a separate object, so a file that fails to load leaves this one as it was.
    TWmfConverter(data, size).Convert(converted, box, unitsPerInch);
    settleFrame(converted.header_);
    header_ = converted.header_;
    records_ = std::move(converted.records_);
    enhanced_ = false;
}

} // namespace orvane
