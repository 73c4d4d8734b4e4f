#include "formats/DxfReader.h"

#include "platform/Dialogs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvane {

namespace {

// Bytes asked of the stream per block.
constexpr size_t BlockSize = size_t(1) << 20;

constexpr const char* SUndefinedBlock =
    "Cannot reference an undefined BLOCK\r\n\r\n(File may not have been saved with BLOCKs)\r\n";
// The caption of problems that are not reading errors of the file.
constexpr const char* SMessageCaption = "Orvane";

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The plain form nearly every group code and many integers come in: up to
// nine digits with blanks around them. False (nothing said) for any other.
bool plainInteger(std::string_view text, int32_t& value)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end && isBlank(*at))
        ++at;
    const char* const digits = at;
    int32_t result = 0;
    while (at < end && isDigit(*at) && at - digits < 9)
        result = result * 10 + (*at++ - '0');
    if (at == digits)
        return false;
    while (at < end && isBlank(*at))
        ++at;
    if (at != end)
        return false;
    value = result;
    return true;
}

// The powers of ten a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimal form coordinates come in ("-123.456789", blanks
// around it allowed), when its digits make a whole number a double holds
// exactly and its fraction at most 22 places: that number over the power of
// ten is then the correctly rounded value, as the general parse gives it.
// False (nothing said) for any other form.
bool plainDecimal(std::string_view text, double& value)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end && isBlank(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+'))
        negative = *at++ == '-';
    constexpr uint64_t Exact = uint64_t(1) << 53;
    uint64_t whole = 0;
    const char* const digits = at;
    while (at < end && isDigit(*at) && whole < Exact)
        whole = whole * 10 + uint64_t(*at++ - '0');
    if (at == digits)
        return false;
    int places = 0;
    if (at < end && *at == '.') {
        const char* const fraction = ++at;
        while (at < end && isDigit(*at) && whole < Exact)
            whole = whole * 10 + uint64_t(*at++ - '0');
        places = int(at - fraction);
        if (places == 0)
            return false;
    }
    while (at < end && isBlank(*at))
        ++at;
    if (at != end || whole > Exact || places >= int(std::size(ExactPowersOfTen)))
        return false;
    const double result = double(whole) / ExactPowersOfTen[places];
    value = negative ? -result : result;
    return true;
}

// A whole 32-bit integer with an optional sign, blanks around it allowed.
bool parseInteger(std::string_view text, int32_t& value)
{
    if (plainInteger(text, value))
        return true;
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A decimal number, independent of the locale; no infinities or NaN.
bool parseFloat(std::string_view text, double& value)
{
    if (plainDecimal(text, value))
        return true;
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    if (negative)
        value = -value;
    return true;
}

enum TEntityKind { ekNone, ekPoint, ekInsert, ekText, ekLine, ekPolyline, ekFace, ekSolid, ekCircle, ekArc,
                   ekAttdef, ekAttrib };

TEntityKind entityKind(std::string_view name)
{
    static constexpr std::pair<std::string_view, TEntityKind> kinds[] = {
        {"LINE", ekLine},       {"CIRCLE", ekCircle}, {"ARC", ekArc},       {"TEXT", ekText},
        {"POLYLINE", ekPolyline}, {"INSERT", ekInsert}, {"POINT", ekPoint}, {"3DFACE", ekFace},
        {"SOLID", ekSolid},     {"ATTDEF", ekAttdef}, {"ATTRIB", ekAttrib}};
    for (const auto& [text, kind] : kinds)
        if (name == text)
            return kind;
    return ekNone;
}

} // namespace

DXF_read_exception::DXF_read_exception(const std::string& text, int64_t line)
    : std::runtime_error(line >= 0 ? text + "\r\nError occured at or near line number " + std::to_string(line)
                                   : text)
{
}

// ---- construction ------------------------------------------------------------------------------

DXF_Reader::DXF_Reader(TStream& stream) : stream_(stream)
{
    const std::span<const uint8_t> bytes = stream.InPlaceBytes();
    if (!bytes.empty()) {
        data_ = reinterpret_cast<const char*>(bytes.data());
        size_ = bytes.size();
        inPlace_ = true;
    }
    lineStore_.reserve(MaxLine);
}

DXF_Reader::DXF_Reader(const std::string& fileName)
    : ownStream_(std::make_unique<TFileStream>(fileName, TFileStream::fmOpenRead)), stream_(*ownStream_)
{
    lineStore_.reserve(MaxLine);
}

DXF_Reader::~DXF_Reader() = default;

std::vector<std::unique_ptr<DXF_Layer>> DXF_Reader::ReleaseLayers()
{
    layerNames_.clear();
    lastLayer_ = -1;
    blocks_.clear();
    blockList_ = nullptr;
    blocksIndexed_ = size_t(-1);
    return std::move(layers_);
}

// ---- lines and pairs -----------------------------------------------------------------------------

bool DXF_Reader::fillBuffer()
{
    if (inPlace_ || endOfData_) {
        endOfData_ = true;
        return false;
    }
    if (buffer_.empty())
        buffer_.resize(BlockSize);
    int64_t got = 0;
    try {
        got = stream_.Read(buffer_.data(), int64_t(buffer_.size()));
    } catch (const EStreamError&) {
        got = 0;
    }
    if (got <= 0) {
        endOfData_ = true;
        return false;
    }
    data_ = buffer_.data();
    size_ = size_t(got);
    index_ = 0;
    return true;
}

bool DXF_Reader::readLine()
{
    ++lineCounter_;
    bool assembling = false;
    // Keeps what is left of the line's first MaxLine characters, carriage returns dropped.
    auto keep = [this](std::string_view part) {
        for (char c : part) {
            if (lineStore_.size() >= MaxLine)
                return;
            if (c != '\r')
                lineStore_.push_back(c);
        }
    };
    for (;;) {
        if (index_ >= size_ && !fillBuffer())
            return false;
        const char* start = data_ + index_;
        const size_t available = size_ - index_;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
        const size_t length = end ? size_t(end - start) : available;
        index_ += length + (end ? 1 : 0);
        if (end && !assembling) {
            std::string_view line(start, length);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.size() <= MaxLine && !std::memchr(line.data(), '\r', line.size())) {
                value_ = line;
                return true;
            }
            lineStore_.clear();
            keep(line);
            value_ = lineStore_;
            return true;
        }
        if (!assembling) {
            lineStore_.clear();
            assembling = true;
        }
        keep(std::string_view(start, length));
        if (end) {
            value_ = lineStore_;
            return true;
        }
    }
}

int DXF_Reader::readCode()
{
    if (pushedBack_) {
        // The pair read last is still current: nothing read a line since.
        pushedBack_ = false;
        return code_;
    }
    do {
        if (!readLine())
            return code_ = -2;
    } while (value_.empty());
    int32_t code = 0;
    if (!parseInteger(value_, code) || !readLine())
        return code_ = -2;
    return code_ = code;
}

void DXF_Reader::pushBackPair()
{
    // Only readCode reads lines, and it hands this pair out again first, so
    // the value's view (of the block or of lineStore_) stays good until then.
    pushedBack_ = true;
}

double DXF_Reader::valueAsFloat() const
{
    double value = 0;
    if (!parseFloat(value_, value))
        throw DXF_read_exception("Invalid Floating point conversion", lineCounter_);
    return value;
}

int32_t DXF_Reader::valueAsInteger() const
{
    int32_t value = 0;
    if (!parseInteger(value_, value))
        throw DXF_read_exception("Invalid Integer conversion", lineCounter_);
    return value;
}

// ---- the whole file --------------------------------------------------------------------------------

bool DXF_Reader::ReadFile()
{
    try {
        readSections();
    } catch (const DXF_read_exception& e) {
        Dialogs().MessageBox(e.what(), SDxfReadErrorCaption, MB_OK | MB_ICONWARNING);
        failed_ = true;
    }
    // The extents a header without them would have given are grown over
    // the entities as they are read (readEntities).
    return true;
}

void DXF_Reader::readSections()
{
    // The sections are read in the order they come; those this reader does
    // not know (CLASSES, OBJECTS, THUMBNAILIMAGE ...) are passed over.
    bool entities = false;
    std::string name;
    while (nextSection(name)) {
        bool complete = true;
        if (name == "HEADER")
            complete = readHeader();
        else if (name == "TABLES")
            complete = readTables();
        else if (name == "BLOCKS")
            complete = readBlocks();
        else if (name == "ENTITIES") {
            // The reading ends with the first ENTITIES section; when the
            // file goes on with entities, the user is told.
            entities = readEntities();
            if (entities)
                warnOfUnreadEntities();
            break;
        } else
            complete = skipTo("ENDSEC");
        if (!complete)
            break;
    }
    if (!entities)
        throw DXF_read_exception(SDxfNoEntities, -1);
}

void DXF_Reader::warnOfUnreadEntities()
{
    // What follows the end of the ENTITIES section is looked through, pair
    // by pair, for records of the kinds the reader reads: in further
    // ENTITIES sections, or outside any section (stray records after a
    // stray ENDSEC). Other sections (OBJECTS, THUMBNAILIMAGE, ACDSDATA,
    // late BLOCKS ...), records of other kinds, an EOF record and blank
    // lines make no warning; nothing past EOF counts. The ATTRIBs of an
    // INSERT (group 66 set) are part of it, up to its SEQEND.
    const int64_t stoppedAt = lineCounter_;
    enum { Outside, InEntities, InOther } where = Outside;
    bool named = false;      // the pair after "0 SECTION" is its name
    bool insert = false;     // the record being passed is an INSERT
    bool attributes = false; // the ATTRIBs of an INSERT follow
    int64_t count = 0, first = -1;
    while (readPair()) {
        if (named) {
            named = false;
            if (code_ == 2) {
                where = valueIs("ENTITIES") ? InEntities : InOther;
                continue;
            }
        }
        if (code_ == 66 && insert) {
            int32_t follow = 0;
            attributes = parseInteger(value_, follow) && follow == 1;
        }
        if (code_ != 0)
            continue;
        insert = false;
        if (valueIs("EOF"))
            break;
        if (valueIs("SECTION")) {
            named = true;
            where = Outside;
            attributes = false;
            continue;
        }
        if (valueIs("ENDSEC")) {
            where = Outside;
            attributes = false;
            continue;
        }
        if (where == InOther)
            continue;
        if (valueIs("SEQEND")) {
            attributes = false;
            continue;
        }
        const TEntityKind kind = entityKind(value_);
        if (kind == ekNone || (kind == ekAttrib && attributes))
            continue;
        insert = kind == ekInsert;
        attributes = false;
        if (count++ == 0)
            first = lineCounter_;
    }
    if (count == 0)
        return;
    // Said like the reader's other warnings, once per file: OK imports what
    // was read, Cancel ends the reading as theirs does ("User aborted"), so
    // that nothing of the file is imported.
    const std::string text = "The file goes on after its ENTITIES section, which ended at line "
                             + std::to_string(stoppedAt) + ", with " + std::to_string(count)
                             + (count == 1 ? " more entity: it was not read" : " more entities: they were not read")
                             + ". OK imports what was read before, Cancel imports nothing.";
    if (Dialogs().MessageBox(DXF_read_exception(text, first).what(), SDxfWarningCaption, MB_OKCANCEL) == IDCANCEL)
        throw DXF_read_exception("User aborted", -1);
}

bool DXF_Reader::nextSection(std::string& name)
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0 || !valueIs("SECTION"))
            continue;
        if (!readPair())
            return false;
        if (code_ == 2) {
            name.assign(value_);
            return true;
        }
        if (code_ == 0)
            pushBackPair();
    }
}

bool DXF_Reader::skipTo(const char* end)
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ == 0 && valueIs(end))
            return true;
    }
}

bool DXF_Reader::readHeader()
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ == 0 && valueIs("ENDSEC"))
            return true;
        if (code_ != 9 || !(valueIs("$EXTMAX") || valueIs("$EXTMIN")))
            continue;
        TDoublePoint& point = valueIs("$EXTMAX") ? extMax_ : extMin_;
        do {
            if (!readPair())
                return false;
        } while (code_ != 10);
        point.X = valueAsFloat();
        if (!readPair())
            return false;
        point.Y = valueAsFloat();
    }
}

bool DXF_Reader::readTables()
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        if (valueIs("ENDSEC"))
            return true;
        if (!valueIs("TABLE"))
            continue;
        if (!readPair())
            return false;
        if (code_ == 2 && valueIs("LAYER")) {
            if (!readLayerTable())
                return false;
        } else if (code_ == 2 && valueIs("VPORT")) {
            if (!skipTo("ENDTAB"))
                return false;
        } else if (code_ == 0) {
            pushBackPair();
        }
    }
}

bool DXF_Reader::readLayerTable()
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        if (valueIs("ENDTAB"))
            return true;
        if (!valueIs("LAYER"))
            continue;
        // One entry: its name (the first group 2) and colour, whatever
        // other groups (handles, subclass markers) come between.
        std::string name;
        bool named = false;
        int32_t colour = 0;
        for (;;) {
            if (!readPair())
                return false;
            if (code_ == 0) {
                pushBackPair();
                break;
            }
            if (code_ == 2 && !named) {
                name.assign(value_);
                named = true;
            } else if (code_ == 62) {
                colour = valueAsInteger();
            }
        }
        if (!named)
            continue;
        // Entries are taken as they come, a repeated name as a layer of its own.
        layers_.push_back(std::make_unique<DXF_Layer>(name));
        layers_.back()->ColourNumber = colour;
        layerNames_.emplace(name, int(layers_.size()) - 1);
    }
}

bool DXF_Reader::readBlocks()
{
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        if (valueIs("ENDSEC"))
            return true;
        if (valueIs("BLOCK") && !readBlock())
            return false;
    }
}

bool DXF_Reader::readBlock()
{
    abstract_entity record;
    int layer = -1;
    if (!readGroups(record))
        return false;
    findOrAddLayer(record.Layer);
    const int zero = findOrAddLayer("0");
    auto made = std::make_unique<Block_>(record.Name, record.P[0]);
    auto* block = static_cast<Block_*>(layers_[size_t(zero)]->AddEntity(std::move(made)));
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        std::unique_ptr<DXF_Entity> entity;
        if (readEntity("ENDBLK", true, entity, layer))
            return true;
        if (entity)
            block->Entities.push_back(std::move(entity));
    }
}

bool DXF_Reader::readEntities()
{
    // A header without both extents (or none at all) leaves them to be
    // grown over the entities outside blocks: each is taken in as it is
    // read, while it is at hand, rather than in a pass over them all later.
    const TDoublePoint origin{};
    const bool grow = extMin_ == origin || extMax_ == origin;
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        try {
            std::unique_ptr<DXF_Entity> entity;
            int layer = -1;
            if (readEntity("ENDSEC", false, entity, layer))
                return true;
            if (entity && layer >= 0) {
                if (grow)
                    entity->GrowExtents(extMax_, extMin_);
                layers_[size_t(layer)]->AddEntity(std::move(entity));
            }
        } catch (const DXF_read_exception& e) {
            if (Dialogs().MessageBox(e.what(), SDxfWarningCaption, MB_OKCANCEL) == IDCANCEL)
                throw DXF_read_exception("User aborted", -1);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            Dialogs().MessageBox(e.what(), SMessageCaption, MB_OK);
        }
    }
}

bool DXF_Reader::readEntity(std::string_view endName, bool inBlock, std::unique_ptr<DXF_Entity>& entity,
                            int& layer)
{
    if (value_ == endName)
        return true;
    switch (const TEntityKind kind = entityKind(value_)) {
    case ekNone:
        break;
    case ekInsert:
        if (!readInsert(inBlock, entity, layer))
            throw DXF_read_exception("Error reading INSERT entity", lineCounter_);
        break;
    case ekPolyline:
        if (!readPolyline(entity, layer))
            throw DXF_read_exception("Error reading POLYLINE entity", lineCounter_);
        break;
    default: {
        abstract_entity r;
        if (!readGroups(r))
            break;
        layer = findOrAddLayer(r.Layer);
        const std::array<TDoublePoint, 4> corners{r.P[0], r.P[1], r.P[2], r.P[3]};
        const int count = r.P[3] == r.P[2] ? 3 : 4;
        switch (kind) {
        case ekPoint: entity = std::make_unique<Point_>(r.Extrusion, r.Colour, r.P[0]); break;
        case ekText:
            entity = std::make_unique<Text_>(r.Extrusion, r.Int72, r.Colour, r.Height, std::move(r.Text), r.P[1],
                                             r.P[0]);
            break;
        case ekLine: entity = std::make_unique<Line_>(r.P[0], r.Colour, r.P[1]); break;
        case ekCircle: entity = std::make_unique<Circle_>(r.Extrusion, r.Colour, r.Height, r.P[0]); break;
        case ekArc:
            entity = std::make_unique<Arc_>(r.Extrusion, r.Colour, r.Height, r.Angle1, r.Angle2, r.P[0]);
            break;
        case ekFace: entity = std::make_unique<Face3D_>(count, r.Colour, corners); break;
        case ekSolid: entity = std::make_unique<Solid_>(r.Extrusion, r.Colour, corners, count); break;
        case ekAttdef:
            entity = std::make_unique<Attdef_>(r.Extrusion, r.Colour, r.Height, r.Int72, r.Flags, r.Prompt,
                                               std::move(r.Text), std::move(r.Name), r.P[1], r.P[0]);
            break;
        case ekAttrib:
            entity = std::make_unique<Attrib_>(r.Extrusion, r.Colour, r.Height, r.Int72, r.Flags, std::move(r.Text),
                                               std::move(r.Name), r.P[1], r.P[0]);
            break;
        default: break;
        }
    }
    }
    return false;
}

bool DXF_Reader::readGroups(abstract_entity& r)
{
    r.Extrusion = {0, 0, 1};
    for (;;) {
        const int code = readCode();
        if (code < 0)
            return false;
        if (code == 0) {
            pushBackPair();
            // The usual extrusion is a unit vector already.
            if (r.Extrusion != TDoublePoint{0, 0, 1})
                r.Extrusion = DxfNormalise(r.Extrusion);
            return true;
        }
        switch (code) {
        case 1: r.Text.assign(value_); break;
        case 2: r.Name.assign(value_); break;
        case 3: r.Prompt.assign(value_); break;
        case 8: r.Layer.assign(value_); break;
        case 10: case 11: case 12: case 13: r.P[code - 10].X = valueAsFloat(); break;
        case 20: case 21: case 22: case 23: r.P[code - 20].Y = valueAsFloat(); break;
        case 30: case 31: case 32: case 33: r.P[code - 30].Z = valueAsFloat(); break;
        case 38: (void)valueAsFloat(); break;
        case 39: r.Thickness = valueAsFloat(); break;
        case 40: r.Height = valueAsFloat(); break;
        case 41: r.ScaleX = valueAsFloat(); break;
        case 42: r.ScaleY = valueAsFloat(); break;
        case 43: r.ScaleZ = valueAsFloat(); break;
        case 50: r.Angle1 = valueAsFloat(); break;
        case 51: r.Angle2 = valueAsFloat(); break;
        case 62: r.Colour = valueAsInteger(); break;
        case 66: r.EntitiesFollow = valueAsInteger(); break;
        case 70: r.Flags = valueAsInteger(); break;
        case 71: r.Int71 = valueAsInteger(); break;
        case 72: r.Int72 = valueAsInteger(); break;
        case 73: r.Int73 = valueAsInteger(); break;
        case 74: r.Int74 = valueAsInteger(); break;
        case 210: r.Extrusion.X = valueAsFloat(); break;
        case 220: r.Extrusion.Y = valueAsFloat(); break;
        case 230: r.Extrusion.Z = valueAsFloat(); break;
        default: break;
        }
    }
}

bool DXF_Reader::readInsert(bool inBlock, std::unique_ptr<DXF_Entity>& entity, int& layer)
{
    abstract_entity r;
    if (!readGroups(r))
        return false;
    layer = findOrAddLayer(r.Layer);
    std::vector<std::unique_ptr<Attrib_>> attributes;
    size_t attributeCount = 0;
    if (r.EntitiesFollow == 1) {
        for (;;) {
            if (!readPair() || code_ != 0)
                return false;
            if (valueIs("SEQEND"))
                break;
            if (!valueIs("ATTRIB"))
                continue;
            abstract_entity a;
            if (!readGroups(a))
                return false;
            findOrAddLayer(a.Layer);
            // Past the limit they are counted, not kept.
            if (++attributeCount <= size_t(Insert_::MaxAttributes))
                attributes.push_back(std::make_unique<Attrib_>(a.Extrusion, a.Colour, a.Height, a.Int72, a.Flags,
                                                               std::move(a.Text), std::move(a.Name), a.P[1],
                                                               a.P[0]));
        }
    }
    if (attributeCount > size_t(Insert_::MaxAttributes))
        throw std::runtime_error("This version only handles " + std::to_string(Insert_::MaxAttributes)
                                 + " ATTRIBs");
    const TDoublePoint scale{r.ScaleX == 0 ? 1.0 : r.ScaleX, r.ScaleY == 0 ? 1.0 : r.ScaleY,
                             r.ScaleZ == 0 ? 1.0 : r.ScaleZ};
    auto insert = std::make_unique<Insert_>(r.Extrusion, r.Name, std::move(attributes), r.Colour, r.Angle1, scale,
                                            r.P[0]);
    // Inserts inside blocks are resolved with the inserts that use their
    // block, once every block is known.
    if (!inBlock && !insert->BlockName.empty()) {
        const auto& blocks = blockIndex();
        if (!blocks.count(insert->BlockName))
            throw DXF_read_exception(SUndefinedBlock, lineCounter_);
        try {
            insert->ResolveBlocks(blocks);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            throw DXF_read_exception(e.what(), lineCounter_);
        }
    }
    entity = std::move(insert);
    return true;
}

bool DXF_Reader::readPolyline(std::unique_ptr<DXF_Entity>& entity, int& layer)
{
    abstract_entity header;
    if (!readGroups(header))
        return false;
    layer = findOrAddLayer(header.Layer);
    const bool mesh = (header.Flags & 16) != 0;
    const bool polyface = !mesh && (header.Flags & 64) != 0;
    // The vertices are gathered in room kept from polyline to polyline;
    // the entity gets a copy of just their size.
    TDoublePointArr& points = vertices_;
    points.clear();
    std::vector<TDxfFace> faces;
    abstract_entity vertex;
    for (;;) {
        if (!readPair())
            return false;
        if (code_ != 0)
            continue;
        if (valueIs("SEQEND"))
            break;
        if (!valueIs("VERTEX"))
            continue;
        // A mesh's vertices carry over what the one before gave.
        if (!mesh && !polyface)
            vertex = abstract_entity{};
        if (!readGroups(vertex))
            return false;
        findOrAddLayer(vertex.Layer);
        bool position = true;
        if (mesh && (vertex.Flags & 64) == 0)
            return false;
        if (polyface) {
            if ((vertex.Flags & 128) == 0)
                return false;
            position = (vertex.Flags & 64) != 0;
        }
        if (position) {
            if (points.size() >= size_t(DXF_Reader::MaxVertices))
                throw DXF_read_exception("Polyline contained more than " + std::to_string(MaxVertices) + " vertices",
                                         lineCounter_);
            points.push_back(vertex.P[0]);
        } else {
            if (faces.size() >= size_t(MaxFaces))
                throw DXF_read_exception("Polyface mesh contained more than " + std::to_string(MaxFaces) + " faces",
                                         lineCounter_);
            auto index = [](int32_t value) { return int32_t(std::llabs(int64_t(value)) - 1); };
            faces.push_back({index(vertex.Int71), index(vertex.Int72), index(vertex.Int73), index(vertex.Int74)});
        }
    }
    if (mesh) {
        const int64_t m = header.Int71, n = header.Int72;
        if (m < 0 || n < 0 || m * n != int64_t(points.size())) {
            // Not made; said like the other reading problems, and reading goes on.
            if (Dialogs().MessageBox(DXF_read_exception("Polygon mesh of " + std::to_string(m) + " x "
                                                            + std::to_string(n) + " vertices has "
                                                            + std::to_string(points.size()),
                                                        lineCounter_)
                                         .what(),
                                     SDxfWarningCaption, MB_OKCANCEL)
                == IDCANCEL)
                throw DXF_read_exception("User aborted", -1);
            return true;
        }
        entity = std::make_unique<Polygon_mesh_>(header.Colour, header.Flags, TDoublePointArr(points), int(n),
                                                 int(m));
    } else if (polyface) {
        entity = std::make_unique<Polyface_mesh_>(header.Colour, std::move(faces), TDoublePointArr(points));
    } else {
        entity = std::make_unique<Polyline_>(header.Extrusion, (header.Flags & 1) != 0, header.Colour,
                                             TDoublePointArr(points));
    }
    return true;
}

// ---- layers and blocks -----------------------------------------------------------------------------

int DXF_Reader::layerIndex(const std::string& name)
{
    const auto found = layerNames_.find(name);
    return found == layerNames_.end() ? -1 : found->second;
}

int DXF_Reader::findOrAddLayer(const std::string& name)
{
    // A polyline's vertices and an insert's attributes name the layer
    // their entity named just before.
    if (lastLayer_ >= 0 && name == layers_[size_t(lastLayer_)]->Name)
        return lastLayer_;
    int index = layerIndex(name);
    if (index < 0) {
        layers_.push_back(std::make_unique<DXF_Layer>(name));
        index = int(layers_.size()) - 1;
        layerNames_.emplace(name, index);
    }
    return lastLayer_ = index;
}

const std::unordered_map<std::string, Block_*>& DXF_Reader::blockIndex()
{
    // The first list named "Block_" of any layer (lists live as long as
    // their layer); the first block of a name counts.
    if (!blockList_)
        for (const auto& layer : layers_)
            if ((blockList_ = layer->ListNamed("Block_")))
                break;
    const size_t count = blockList_ ? blockList_->Entities.size() : 0;
    if (count != blocksIndexed_) {
        blocks_.clear();
        if (blockList_)
            for (const auto& entity : blockList_->Entities) {
                auto* block = static_cast<Block_*>(entity.get());
                blocks_.emplace(block->Name, block);
            }
        blocksIndexed_ = count;
    }
    return blocks_;
}

} // namespace orvane
