/*
 * Assembles the file in memory as one string. The Add methods turn their arguments into finished
 * fixed-size table entries or append ready records to one of two runs, and Build lays them out
 * behind a zeroed header. Each address is the length of the string at the moment its part is
 * appended, so the order of steps in Build is the layout of the file.
 */
#include "tests/support/Dwg12FileWriter.h"

#include <cstring>

namespace orvane::test {

namespace {

void SetWord(std::string& s, size_t at, int v)
{
    s[at] = char(uint8_t(v));
    s[at + 1] = char(uint8_t(v >> 8));
}

void SetLong(std::string& s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
}

void SetDouble(std::string& s, size_t at, double v)
{
    // Shifting the copied bits gives the low byte first whatever the byte order of the host.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 8; ++k)
        s[at + size_t(k)] = char(uint8_t(bits >> (8 * k)));
}

// An entry of Size bytes: a flags byte, then the name in 32 bytes.
std::string Entry(size_t size, int flags, const std::string& name)
{
    std::string e(size, '\0');
    e[0] = char(uint8_t(flags));
    // At most 31 bytes are taken, so the last of the 32 stays zero; replacing as many bytes as are
    // put in keeps the entry's size.
    e.replace(1, std::min<size_t>(name.size(), 31), name.substr(0, 31));
    return e;
}

// Build writes these into the table heads, so they must agree with the field offsets below: a
// view's last double starts at 107 and ends at 115.
constexpr size_t BlockSize = 37, LayerSize = 39, LineTypeSize = 189, ViewSize = 115;

} // namespace

Dwg12Bytes& Dwg12Bytes::Byte(int v)
{
    Out.push_back(char(uint8_t(v)));
    return *this;
}

Dwg12Bytes& Dwg12Bytes::Word(int v)
{
    return Byte(v).Byte(v >> 8);
}

Dwg12Bytes& Dwg12Bytes::Double(double v)
{
    std::string s(8, '\0');
    SetDouble(s, 0, v);
    Out += s;
    return *this;
}

Dwg12Bytes& Dwg12Bytes::Text(const std::string& s)
{
    Word(int(s.size()));
    Out += s;
    return *this;
}

void Dwg12FileWriter::AddLineType(const std::string& name, const std::vector<double>& dashes)
{
    std::string e = Entry(LineTypeSize, 0, name);
    e[84] = char(uint8_t(dashes.size()));
    // The entry has room for twelve dashes: 93 + 8 * 12 = 189.
    for (size_t k = 0; k < dashes.size() && 93 + 8 * (k + 1) <= LineTypeSize; ++k)
        SetDouble(e, 93 + 8 * k, dashes[k]);
    LineTypes.push_back(e);
}

void Dwg12FileWriter::AddLayer(const std::string& name, int color, int lineType, int flags)
{
    std::string e = Entry(LayerSize, flags, name);
    SetWord(e, 33, 0);
    SetWord(e, 35, color);
    SetWord(e, 37, lineType);
    Layers.push_back(e);
}

void Dwg12FileWriter::AddBlockName(const std::string& name, int flags)
{
    Blocks.push_back(Entry(BlockSize, flags, name));
}

void Dwg12FileWriter::AddView(const std::string& name, double dx, double dy, double dz)
{
    std::string e = Entry(ViewSize, 0, name);
    SetDouble(e, 91, dx);
    SetDouble(e, 99, dy);
    SetDouble(e, 107, dz);
    Views.push_back(e);
}

std::string Dwg12FileWriter::Record(int type, int flags, int layer, int options, const std::string& body,
                                    int length)
{
    Dwg12Bytes head;
    // A body of 16 bytes gives 24; a given length is written as it stands, even if it differs from
    // the real one.
    const int whole = length >= 0 ? length : int(8 + body.size());
    head.Byte(type).Byte(flags).Word(whole).Word(layer).Word(options);
    return head.Bytes() + body;
}

std::string Dwg12FileWriter::PaperRecord(int type, int flags, int layer, int options, const std::string& body)
{
    // The three marker bytes join the body before Record measures it, so the length counts them.
    return Record(type, flags | 0x40, layer, options, Dwg12Bytes().Byte(0x04).Word(1).Bytes() + body);
}

std::string Dwg12FileWriter::Build() const
{
    // The header (with the viewport table's head at 0x500 and TILEMODE at
    // 0x631), then the rest.
    std::string file(0x640, '\0');
    file.replace(0, 6, "AC1009");
    SetWord(file, 0x631, TileMode);
    auto table = [&](size_t headAt, size_t entrySize, const std::vector<std::string>& entries) {
        SetWord(file, headAt, int(entrySize));
        SetLong(file, headAt + 2, uint32_t(entries.size()));
        // Taken before the entries are appended, so it is the address of the first one.
        SetLong(file, headAt + 6, uint32_t(file.size()));
        for (const auto& e : entries)
            file += e;
    };
    table(0x2C, BlockSize, Blocks);
    table(0x36, LayerSize, Layers);
    table(0x40, 64, {});
    table(0x4A, LineTypeSize, LineTypes);
    table(0x500, ViewSize, Views);
    SetLong(file, 0x1C, uint32_t(file.size()));
    file += BlockEntities;
    SetLong(file, 0x24, uint32_t(file.size()));
    // The block run ends where the drawing's entities start, so both fields get the same address.
    SetLong(file, 0x14, uint32_t(file.size()));
    file += Entities;
    SetLong(file, 0x18, uint32_t(file.size()));
    return file;
}

} // namespace orvane::test
