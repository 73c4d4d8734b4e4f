#include "plugins/cadimport/DwgReader.h"

#include "platform/BmpFile.h"
#include "plugins/cadimport/Dwg12Reader.h"
#include "plugins/cadimport/Dwg2004.h"
#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Lines.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Viewport.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace orvane::cad {

namespace {

constexpr uint8_t HeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                        0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr uint8_t ClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                         0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr uint8_t PreviewSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                         0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

uint32_t Le32(std::string_view b, size_t at)
{
    if (at > b.size() || b.size() - at < 4)
        RaiseDamagedDwg();
    const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool StartsWith(std::string_view bytes, const uint8_t (&sentinel)[16])
{
    return bytes.size() >= 16 && std::memcmp(bytes.data(), sentinel, 16) == 0;
}

[[noreturn]] void RaiseVersionError(std::string_view version)
{
    int number = 0;
    const std::string_view digits = version.substr(2, 4);
    const bool numeric = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](char c) {
                             return c >= '0' && c <= '9';
                         });
    if (numeric)
        number = std::stoi(std::string(digits));
    const std::string quoted = "\"" + std::string(version) + "\"";
    if (number < 1009)
        throw EdwgError("Unsupported, old DWG version ID: " + quoted);
    throw EdwgError("Unsupported, new DWG version ID: " + quoted);
}

// The offset of a device-independent bitmap's pixels from its header and
// palette (the image-size field may legally be 0, so it cannot tell).
uint64_t DibPixelOffset(std::string_view dib)
{
    const uint32_t headerSize = Le32(dib, 0);
    if (headerSize == 12) {
        if (dib.size() < 12)
            RaiseDamagedDwg();
        const unsigned bits = uint8_t(dib[10]) | uint8_t(dib[11]) << 8;
        return 12 + (bits <= 8 ? 3 * (uint64_t(1) << bits) : 0);
    }
    if (dib.size() < 40)
        RaiseDamagedDwg();
    const unsigned bits = uint8_t(dib[14]) | uint8_t(dib[15]) << 8;
    const uint32_t compression = Le32(dib, 16);
    uint64_t colours = Le32(dib, 32);
    if (colours == 0 && bits <= 8)
        colours = uint64_t(1) << bits;
    uint64_t offset = uint64_t(headerSize) + 4 * colours;
    if (headerSize == 40 && compression == BI_BITFIELDS)
        offset += 12;
    return offset;
}

// What a file's hatches may spend on their patterns, per byte of the file.
constexpr int64_t HatchWorkPerFileByte = 1024;

// An object map that points where no object starts, or at more object bytes
// than the file can hold: the whole file is refused, however deep in the
// reads of other objects it is found.
class EdwgDamagedMap : public EdwgError {
public:
    EdwgDamagedMap() : EdwgError(DamagedDwg) {}
};

[[noreturn]] void RaiseDamagedMap()
{
    throw EdwgDamagedMap();
}

// The kind of an object of a fixed type, as the DXF names it; nullptr for
// the types the user is never told of (dictionaries, table controls ...).
const char* FixedTypeName(int type)
{
    switch (type) {
    case 1: return "TEXT";
    case 2: return "ATTRIB";
    case 3: return "ATTDEF";
    case 7: return "INSERT";
    case 8: return "MINSERT";
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return "VERTEX";
    case 15:
    case 16:
    case 29:
    case 30: return "POLYLINE";
    case 17: return "ARC";
    case 18: return "CIRCLE";
    case 19: return "LINE";
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return "DIMENSION";
    case 27: return "POINT";
    case 28: return "3DFACE";
    case 31: return "SOLID";
    case 32: return "TRACE";
    case 33: return "SHAPE";
    case 34: return "VIEWPORT";
    case 35: return "ELLIPSE";
    case 36: return "SPLINE";
    case 37: return "REGION";
    case 38: return "3DSOLID";
    case 39: return "BODY";
    case 40: return "RAY";
    case 41: return "XLINE";
    case 43: return "OLEFRAME";
    case 44: return "MTEXT";
    case 45: return "LEADER";
    case 46: return "TOLERANCE";
    case 47: return "MLINE";
    case 49: return "BLOCK_RECORD";
    case 51: return "LAYER";
    case 53: return "STYLE";
    case 54: return "IMAGE";
    case 55: return "IMAGEDEF";
    case 57: return "LTYPE";
    case 65: return "VPORT";
    case 71: return "VP_ENT_HDR";
    case 74: return "OLE2FRAME";
    case 77: return "LWPOLYLINE";
    case 78: return "HATCH";
    case 82: return "LAYOUT";
    case 498: return "ACAD_PROXY_ENTITY";
    default: return nullptr;
    }
}

// Graphic objects of fixed types the reader has no reader for: stepping
// over one leaves something out of the drawing. (The vertices of polyface
// meshes go with their mesh.)
bool IsUnreadGraphicType(int type)
{
    switch (type) {
    case 29:
    case 33:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 43:
    case 45:
    case 46:
    case 47:
    case 74:
    case 498: return true;
    default: return false;
    }
}

} // namespace

std::string UnreadObjectsNote(const std::map<std::string, int>& unread)
{
    if (unread.empty())
        return {};
    if (unread.size() == 1) {
        const auto& [kind, count] = *unread.begin();
        if (count == 1)
            return "1 object of kind " + kind + " was not read";
        return std::to_string(count) + " objects of kind " + kind + " were not read";
    }
    int total = 0;
    std::string kinds;
    for (const auto& [kind, count] : unread) {
        total += count;
        if (!kinds.empty())
            kinds += ", ";
        kinds += kind;
        if (count > 1)
            kinds += " (" + std::to_string(count) + ")";
    }
    return std::to_string(total) + " objects of kinds " + kinds + " were not read";
}

// ---- the converter ----

TDwgConverter::TDwgConverter()
{
    MakeTables();
}

TDwgConverter::~TDwgConverter()
{
    ClearDrawing();
}

void TDwgConverter::ClearDrawing()
{
    Clear();
    // The image definitions belong to no container of the tree.
    for (TEntity* def : FImageDefs)
        delete def;
    FImageDefs.clear();
    PreviewBitmap.reset();
    UnreadObjects.clear();
}

void TDwgConverter::CreateRoot()
{
    TConverter::CreateRoot();
    MakeTables();
}

void TDwgConverter::TakeImageDef(TEntity* def)
{
    FImageDefs.push_back(def);
}

void TDwgConverter::MakeTables()
{
    MakeDrawingTables();
}

// ---- reader choice ----

namespace {
TDwgLoadResult LoadDwgFile(TDwgConverter& converter, std::string_view bytes, const TDwgLoadOptions& options,
                           const TDwgProgress& progress);
} // namespace

TDwgLoadResult LoadDwg(TDwgConverter& converter, std::string_view bytes, const TDwgLoadOptions& options,
                       const TDwgProgress& progress)
{
    // The model's own failures (a zero-length axis, a dash pattern it cannot
    // cut) end the read as damage of the file.
    try {
        return LoadDwgFile(converter, bytes, options, progress);
    } catch (const EFloatError&) {
        RaiseDamagedDwg();
    } catch (const EListError&) {
        RaiseDamagedDwg();
    } catch (const EHatchError& e) {
        // A hatch pattern that cannot be laid out ends the read as it does
        // in a DXF file, with its own message.
        throw EdwgError(e.what());
    }
}

namespace {

TDwgLoadResult LoadDwgFile(TDwgConverter& converter, std::string_view bytes, const TDwgLoadOptions& options,
                           const TDwgProgress& progress)
{
    TDwgLoadResult result;
    converter.ClearDrawing();
    converter.CreateRoot();
    // Hatch patterns cost the square of their density: a small file whose
    // hatches ask for fine patterns over large areas would take seconds.
    converter.HatchWorkLimit = int64_t(HatchWorkPerFileByte) * int64_t(bytes.size());
    if (bytes.substr(0, 6) == "AC1009") {
        Tdwg12Reader reader(converter, bytes);
        reader.OnProgress = progress;
        reader.Read();
    } else {
        TdwgReader reader(converter, bytes, options);
        reader.OnProgress = progress;
        reader.Read();
        result.Metric = reader.MetricIndicator != 0;
        result.VersionIndex = reader.VersionIndex;
    }
    result.PreviewOnly = converter.PreviewBitmap != nullptr;
    if (!result.PreviewOnly) {
        converter.ComputeExtents();
        if (result.VersionIndex == dvR2004)
            converter.PaperModeCache = converter.LayoutCount() >= 2 ? 1 : 0;
    }
    return result;
}

} // namespace

// ---- the reader ----

TdwgReader::TdwgReader(TDwgConverter& converter, std::string_view bytes, TDwgLoadOptions options)
    : Converter(converter), Bytes(bytes), Options(options), FPaperSpaceHolder(std::make_unique<TTable>())
{
}

TdwgReader::~TdwgReader() = default;

void TdwgReader::Read()
{
    ReadFileHeader();
    if (Converter.PreviewBitmap)
        return;
    ReadObjects();
    Converter.View3D = Converter.ViewDir.X != 0 || Converter.ViewDir.Y != 0;
    // The converter's text stays empty: a DWG file has no header text for
    // it to search (its header values were taken above).
    FImage.clear();
}

std::string_view TdwgReader::Image() const
{
    return FImage.empty() ? Bytes : std::string_view(FImage);
}

TBitStream TdwgReader::SectionStream(uint64_t offset, uint64_t size) const
{
    const std::string_view image = Image();
    if (offset > image.size() || size > image.size() - offset)
        RaiseDamagedDwg();
    return TBitStream(reinterpret_cast<const uint8_t*>(image.data()) + offset, size_t(size));
}

void TdwgReader::ReadFileHeader()
{
    if (Bytes.size() < 6)
        RaiseDamagedDwg();
    const std::string_view version = Bytes.substr(0, 6);
    if (version.substr(0, 5) != "AC101")
        RaiseVersionError(version);
    switch (version[5]) {
    case '2':
    case '3': VersionIndex = dvR13; break;
    case '4': VersionIndex = dvR14; break;
    case '5': VersionIndex = dvR2000; break;
    case '8': VersionIndex = dvR2004; break;
    default: RaiseVersionError(version);
    }
    if (Bytes.size() < 25)
        RaiseDamagedDwg();
    FPreviewAddress = Le32(Bytes, 0x0D);
    if (Options.PreviewOnly) {
        ReadPreview();
        if (Converter.PreviewBitmap)
            return;
    }
    CodePage = uint8_t(Bytes[0x13]) | uint8_t(Bytes[0x14]) << 8;
    uint64_t count = Le32(Bytes, 0x15);
    if (VersionIndex == dvR2004) {
        if (Bytes[0x18] != 0)
            throw EdwgError("Encrypted by password");
        count = 0;
    }
    if (count > (Bytes.size() - 25) / 9)
        RaiseDamagedDwg();
    std::string_view locators = Bytes.substr(25, size_t(count) * 9);
    if (VersionIndex == dvR2004) {
        FImage = Rebuild2004(Bytes);
        locators = std::string_view(FImage).substr(25, 27);
    }
    // Copied: the header and the classes fill what the map reads against.
    const std::string table(locators);
    for (size_t at = 0; at + 9 <= table.size(); at += 9) {
        const uint64_t offset = Le32(table, at + 1);
        const uint64_t size = Le32(table, at + 5);
        switch (table[at]) {
        case 0: ReadHeaderVars(offset, size); break;
        case 1: ReadClasses(offset, size); break;
        case 2: ReadObjectMap(offset, size); break;
        default: break;
        }
    }
}

void TdwgReader::ReadPreview()
{
    if (FPreviewAddress >= Bytes.size())
        return;
    const std::string_view head = Bytes.substr(FPreviewAddress, 16 + 4 + 1 + 9 * 256);
    if (!StartsWith(head, PreviewSentinel) || head.size() < 21)
        return;
    const unsigned entries = uint8_t(head[20]);
    for (unsigned k = 0; k < entries && 21 + 9 * (k + 1) <= head.size(); ++k) {
        const size_t at = 21 + 9 * k;
        if (head[at] != 2)
            continue;
        // Only the first bitmap entry is tried; one the file cannot hold is
        // dropped like one that does not decode.
        const uint64_t start = Le32(head, at + 1);
        const uint64_t size = Le32(head, at + 5);
        if (start > Bytes.size() || size > Bytes.size() - start)
            return;
        try {
            const std::string_view dib = Bytes.substr(size_t(start), size_t(size));
            const uint64_t pixels = 14 + DibPixelOffset(dib);
            std::string file(14, '\0');
            file[0] = 'B';
            file[1] = 'M';
            const uint64_t total = 14 + size;
            for (int b = 0; b < 4; ++b) {
                file[size_t(2 + b)] = char(uint8_t(total >> (8 * b)));
                file[size_t(10 + b)] = char(uint8_t(pixels >> (8 * b)));
            }
            file += dib;
            auto bitmap = ReadBmpBitmap(reinterpret_cast<const uint8_t*>(file.data()), file.size());
            if (bitmap && !bitmap->Empty())
                Converter.PreviewBitmap = std::move(bitmap);
        } catch (const std::exception&) {
        }
        return;
    }
}

void TdwgReader::ReadHeaderVars(uint64_t offset, uint64_t size)
{
    TBitStream s = SectionStream(offset, size);
    if (!StartsWith(std::string_view(reinterpret_cast<const char*>(s.Bytes()), s.ByteSize()), HeaderSentinel))
        return;
    const int v = VersionIndex;
    s.Seek(20 * 8);
    int code = 0;
    s.Read3BD();
    s.ReadBD();
    for (int k = 0; k < 4; ++k)
        s.ReadTV();
    s.ReadBL();
    s.ReadBL();
    if (v <= dvR14)
        s.ReadBS();
    if (v <= dvR2000)
        s.ReadH(code, 0);
    if (v == dvR2004) {
        s.Skip(21);
    } else {
        s.Skip(v <= dvR14 ? 20 : 15);
        Converter.PaperModeCache = 1 - s.ReadB();
        s.Skip(v <= dvR14 ? 5 : 4);
    }
    s.ReadBS();
    if (v <= dvR14)
        s.ReadBS();
    for (int k = 0; k < 4; ++k)
        s.ReadBS();
    for (int k = 0; k < 3; ++k) {
        s.ReadBS();
        if (v <= dvR14)
            s.ReadBS();
    }
    if (v == dvR2004)
        s.Skip(102);
    for (int k = 0; k < 16; ++k)
        s.ReadBS();
    MetricIndicator = s.ReadBS();
    s.ReadBS();
    s.ReadBS();
    Converter.LTScaleCache = s.ReadBD();
    if (v == dvR2004)
        return;
    for (int k = 0; k < 20; ++k)
        s.ReadBD();
    s.ReadTV();
    for (int k = 0; k < 8; ++k)
        s.ReadBL();
    s.ReadBS();
    for (int k = 0; k < 6; ++k)
        s.ReadH(code, 0);
    if (v == dvR2000)
        s.ReadBD();
    for (int block = 0; block < 2; ++block) {
        for (int k = 0; k < 3; ++k)
            s.Read3BD();
        s.Read2RD();
        s.Read2RD();
        s.ReadBD();
        for (int k = 0; k < 3; ++k)
            s.Read3BD();
        s.ReadH(code, 0);
        if (v == dvR2000) {
            s.ReadH(code, 0);
            s.ReadBS();
            s.ReadH(code, 0);
            for (int k = 0; k < 6; ++k)
                s.Read3BD();
        }
    }
    if (v == dvR2000) {
        s.ReadTV();
        s.ReadTV();
    } else {
        s.Skip(86);
        for (int k = 0; k < 6; ++k)
            s.ReadBS();
        s.ReadH(code, 0);
    }
    const double dimScale = s.ReadBD();
    const double dimArrow = s.ReadBD();
    DefaultArrowSize = float(dimScale * dimArrow);
}

void TdwgReader::ReadClasses(uint64_t offset, uint64_t size)
{
    TBitStream s = SectionStream(offset, size);
    if (!StartsWith(std::string_view(reinterpret_cast<const char*>(s.Bytes()), s.ByteSize()), ClassesSentinel))
        return;
    s.Seek(16 * 8);
    const auto dataSize = uint32_t(s.ReadRL());
    if (size < 20 || size - 20 < dataSize)
        return;
    const uint64_t end = s.Cursor + 8 * uint64_t(dataSize) - std::min<uint64_t>(20, 8 * uint64_t(dataSize));
    if (VersionIndex == dvR2004)
        s.Skip(35);
    while (s.Cursor < end) {
        const int number = s.ReadBS();
        s.ReadBS();
        s.ReadTV();
        s.ReadTV();
        std::string dxfName = UpperAscii(s.ReadTV());
        // R14 and later files count the closing zero into the name's length.
        while (!dxfName.empty() && dxfName.back() == '\0')
            dxfName.pop_back();
        s.Skip(1);
        const int itemClass = s.ReadBS();
        if (VersionIndex == dvR2004) {
            const int c = s.ReadBB();
            s.Skip(c == 0 ? 32 : c == 1 ? 8 : 0);
            for (int k = 0; k < 4; ++k)
                s.ReadBS();
        }
        if (number < 500)
            continue;
        // Objects of an entity class the reader does not read are told to
        // the user by this name.
        if (itemClass == 0x1F2 && !dxfName.empty() && number - 500 < 0x8000) {
            const size_t at = size_t(number - 500);
            if (FClassEntityNames.size() <= at)
                FClassEntityNames.resize(at + 1);
            FClassEntityNames[at] = dxfName;
        }
        int type = 0;
        if (dxfName == "LWPOLYLINE")
            type = 77;
        else if (dxfName == "HATCH")
            type = 78;
        else if (dxfName == "LAYOUT")
            type = 82;
        else if (dxfName == "IMAGE")
            type = 54;
        else if (dxfName == "IMAGEDEF")
            type = 55;
        if (type == 0)
            continue;
        const size_t index = size_t(number - 500);
        if (FClassMap.size() <= index)
            FClassMap.resize(index + 1, 0);
        FClassMap[index] = type;
    }
}

int TdwgReader::MapClassNumber(int number) const
{
    const size_t index = size_t(number - 500);
    if (number >= 500 && index < FClassMap.size() && FClassMap[index] != 0)
        return FClassMap[index];
    return number;
}

// ---- the object map ----

void TdwgReader::ReadObjectMap(uint64_t offset, uint64_t size)
{
    TBitStream s = SectionStream(offset, size);
    const size_t before = FMap.size();
    // An entry takes two bytes at least: the map never grows past this.
    FMap.reserve(before + size_t(size / 2));
    FHandleCache.fill({});
    bool ascending = true;
    const int64_t base = VersionIndex == dvR2004 ? int64_t(offset + size) : 0;
    for (;;) {
        if (s.BitsLeft() < 16)
            break;
        const unsigned hi = s.ReadRC();
        const unsigned length = hi << 8 | s.ReadRC();
        if (length <= 2)
            break;
        const uint64_t runEnd = s.Cursor + 8 * uint64_t(length - 2);
        if (runEnd > s.EndBit())
            RaiseDamagedDwg();
        uint32_t handle = 0;
        int64_t at = base;
        while (s.Cursor < runEnd) {
            handle += s.ReadMC();
            at += s.ReadSignedMC();
            if (s.Cursor > runEnd)
                RaiseDamagedDwg();
            if (FMap.size() > before && handle <= FMap.back().Handle)
                ascending = false;
            // An offset outside the image fails when the object is read.
            FMap.push_back({.Offset = at < 0 ? UINT64_MAX : uint64_t(at), .Handle = handle});
        }
        s.Skip(16); // the run's check sum
    }
    if (ascending && (before == 0 || FMap.size() == before || FMap[before].Handle > FMap[before - 1].Handle))
        return;
    // Sorted by handle; of a handle listed twice, the later entry first.
    std::reverse(FMap.begin() + std::ptrdiff_t(before), FMap.end());
    std::stable_sort(FMap.begin(), FMap.end(),
                     [](const TMapEntry& a, const TMapEntry& b) { return a.Handle < b.Handle; });
}

size_t TdwgReader::FindHandle(uint32_t handle, bool& found) const
{
    THandleHit& hit = FHandleCache[handle % HandleCacheSize];
    if (hit.Handle == handle && hit.Index < FMap.size()) {
        found = true;
        return hit.Index;
    }
    const auto it = std::lower_bound(FMap.begin(), FMap.end(), handle,
                                     [](const TMapEntry& e, uint32_t h) { return e.Handle < h; });
    found = it != FMap.end() && it->Handle == handle;
    const size_t index = size_t(it - FMap.begin());
    // The first of a handle listed twice is the one found.
    if (found && index < UINT32_MAX)
        hit = {handle, uint32_t(index)};
    return index;
}

TEntity* TdwgReader::GetObject(uint32_t handle)
{
    bool found = false;
    const size_t index = FindHandle(handle, found);
    if (!found)
        return nullptr;
    switch (FMap[index].State) {
    case TObjectState::Unread: return ReadEntry(index);
    case TObjectState::Entity: return FMap[index].Entity;
    default: return nullptr;
    }
}

void TdwgReader::ReadObjectRange(size_t from, size_t to)
{
    for (size_t i = from; i < to && i < FMap.size(); ++i)
        if (FMap[i].State == TObjectState::Unread)
            ReadEntry(i);
}

void TdwgReader::SetEntry(size_t index, TEntity* entity)
{
    FMap[index].Entity = entity;
    FMap[index].State = entity ? TObjectState::Entity : TObjectState::None;
}

TEntity* TdwgReader::ReadEntry(size_t index)
{
    // While it is read, an object that names itself, or an owner that
    // leads back to it, finds nothing.
    FMap[index].State = TObjectState::InProgress;
    bool deferred = false;
    TEntity* result = nullptr;
    try {
        result = ReadObject(index, deferred);
    } catch (...) {
        SetEntry(index, nullptr);
        throw;
    }
    if (deferred) {
        FMap[index].State = TObjectState::Unread;
        return nullptr;
    }
    SetEntry(index, result);
    return result;
}

void TdwgReader::DoProgress(int stage)
{
    if (OnProgress)
        OnProgress(stage, FProgressCount, int64_t(FMap.size()) * 2);
}

TEntity* TdwgReader::ReadObject(size_t index, bool& deferred)
{
    if (FNesting >= MaxNesting)
        RaiseDamagedMap();
    ++FNesting;
    struct TNest {
        int& Depth;
        ~TNest() { --Depth; }
    } nest{FNesting};

    const uint32_t handle = FMap[index].Handle;
    const uint64_t offset = FMap[index].Offset;
    const std::string_view image = Image();
    if (offset >= image.size())
        RaiseDamagedMap();
    TBitStream s(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    int type = 0;
    uint32_t size = 0;
    uint64_t start = 0;
    try {
        s.Seek(offset * 8);
        size = s.ReadMS();
        s.SetEndBit(s.Cursor + 8 * uint64_t(size));
        start = s.Cursor;
        type = s.ReadBS();
    } catch (const EdwgError&) {
        // No object starts where the map points.
        RaiseDamagedMap();
    }
    // Objects of a sound file do not overlap, so the objects read add up to
    // the file at most; a map that points many handles at one large object
    // would otherwise cost the square of the file.
    FBytesRead += size;
    if (FBytesRead > 16 * uint64_t(image.size()) + (uint64_t(1) << 20))
        RaiseDamagedMap();

    const int mapped = type >= 500 ? MapClassNumber(type) : type;
    std::unique_ptr<TdwgObject> obj = CreateDwgObject(*this, mapped);
    if (obj && FDeferLayouts && obj->IsLayout()) {
        DestroyEntity(obj->Entity);
        deferred = true;
        return nullptr;
    }
    FProgressCount += 2;
    DoProgress(1);
    if (!obj) {
        NoteUnread(type, mapped, false);
        return nullptr;
    }

    const TCurrent saved = FCur;
    // The object's own data: one that does not decode is stepped over (the
    // map gives the next object's place) and the load goes on.
    try {
        obj->Handle = handle;
        obj->MapIndex = index;
        obj->Version = VersionIndex;
        obj->Entity->Handle = handle;
        if (VersionIndex >= dvR2000) {
            // The bits in front of the handles, counted from the type.
            const uint64_t dataBits = uint32_t(s.ReadRL());
            if (dataBits > 0 && dataBits <= s.EndBit() - start)
                obj->HandleStreamStart = start + dataBits;
        }
        int code = 0;
        s.ReadH(code, 0);
        // Extended data: runs of (size, application handle, data).
        for (;;) {
            const int length = s.ReadBS();
            if (length == 0)
                break;
            if (length < 0)
                RaiseDamagedDwg();
            s.ReadH(code, 0);
            s.Need(8 * uint64_t(length));
            const uint64_t end = s.Cursor + 8 * uint64_t(length);
            TBitStream x = s;
            x.SetEndBit(end);
            obj->ReadExtendedData(x, end);
            s.Seek(end);
        }
        obj->ReadBody(s);

        FCur = {};
        obj->ResolveReferences();
        FCur = saved;
    } catch (const EdwgDamagedMap&) {
        FCur = saved;
        DestroyEntity(obj->Entity);
        throw;
    } catch (const EdwgError&) {
        FCur = saved;
        DestroyEntity(obj->Entity);
        NoteUnread(type, mapped, true);
        return nullptr;
    } catch (const EFloatError&) {
        FCur = saved;
        DestroyEntity(obj->Entity);
        NoteUnread(type, mapped, true);
        return nullptr;
    } catch (const EListError&) {
        FCur = saved;
        DestroyEntity(obj->Entity);
        NoteUnread(type, mapped, true);
        return nullptr;
    } catch (...) {
        FCur = saved;
        DestroyEntity(obj->Entity);
        throw;
    }

    TCurrent after = saved;
    TEntity* result = nullptr;
    try {
        if (saved.Reader && !saved.Attached) {
            // This object was read as the owner of the one being attached:
            // it takes that one now.
            TEntity* r = AttachObject(*saved.Reader, obj->Entity);
            SetEntry(saved.Reader->MapIndex, r);
            after = {nullptr, true, r};
        }
        FCur = {obj.get(), false, nullptr};
        TEntity* owner = obj->GetOwner();
        if (FCur.Reader == obj.get() && !FCur.Attached)
            result = AttachObject(*obj, owner);
        else
            result = FCur.Attached ? FCur.Result : nullptr;
        FCur = after;
    } catch (...) {
        FCur = saved;
        if (!obj->Attached)
            DestroyEntity(obj->Entity);
        throw;
    }
    if (!obj->Attached)
        DestroyEntity(obj->Entity);
    return result;
}

void TdwgReader::NoteUnread(int type, int mapped, bool undecoded)
{
    const char* name = FixedTypeName(mapped);
    if (undecoded) {
        // An object that does not decode is missing from the drawing, and
        // so may be more than itself: a block header that is stepped over
        // takes the block's entities with it.
        if (name)
            ++Converter.UnreadObjects[name];
        return;
    }
    if (type >= 500) {
        if (mapped == type) {
            if (size_t(type - 500) < FClassEntityNames.size()
                && !FClassEntityNames[size_t(type - 500)].empty())
                ++Converter.UnreadObjects[FClassEntityNames[size_t(type - 500)]];
            return;
        }
    }
    if (IsUnreadGraphicType(mapped) && name)
        ++Converter.UnreadObjects[name];
}

TEntity* TdwgReader::AttachObject(TdwgObject& obj, TEntity* owner)
{
    TEntity* entity = obj.Entity;
    // Layouts and image definitions belong to the converter's lists.
    if (typeid(*entity) == typeid(TLayout)) {
        obj.Attached = true;
        Converter.EntityLoaded(entity);
        return entity;
    }
    if (typeid(*entity) == typeid(TImageDef)) {
        obj.Attached = true;
        Converter.TakeImageDef(entity);
        Converter.EntityLoaded(entity);
        return entity;
    }
    if (!owner || !owner->AddEntity(entity))
        return nullptr;
    obj.Attached = true;
    // A polyline copies a vertex into its own arrays and frees the record
    // soon after: the map keeps no pointer to it.
    const bool copied = typeid(*entity) == typeid(TVertex) && dynamic_cast<TPolyline*>(owner);
    const uint32_t first = obj.FirstOwned;
    const uint32_t last = obj.LastOwned;
    obj.FirstOwned = obj.LastOwned = 0;
    if (first != 0 && last != 0) {
        bool found = false;
        const size_t from = FindHandle(first, found);
        size_t to = FindHandle(last, found);
        if (found)
            ++to;
        // Owned objects find their owner without reading it again.
        SetEntry(obj.MapIndex, entity);
        const TCurrent current = FCur;
        const bool defer = FDeferLayouts;
        FCur = {};
        FDeferLayouts = true;
        try {
            ReadObjectRange(from, to);
        } catch (...) {
            FDeferLayouts = defer;
            FCur = current;
            throw;
        }
        FDeferLayouts = defer;
        FCur = current;
    }
    Converter.EntityLoaded(entity);
    return copied ? nullptr : entity;
}

void TdwgReader::ReadObjects()
{
    if (FMap.empty())
        return;
    FProgressCount = 0;
    DoProgress(0);
    ReadObjectRange(0, FMap.size());
    TSection* entities = Converter.EntitiesSection();
    std::vector<TEntity*> paper = std::move(FPaperSpaceHolder->Children);
    FPaperSpaceHolder->Children.clear();
    for (size_t k = 0; k < paper.size(); ++k) {
        paper[k]->PaperSpace = true;
        if (!entities->AddEntity(paper[k]))
            DestroyEntity(paper[k]);
    }
    Converter.EntityLoaded(entities);
    DoProgress(2);
}

} // namespace orvane::cad
