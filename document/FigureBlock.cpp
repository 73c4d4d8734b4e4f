// The clipboard's block of figure records: written from a list of figures,
// read back into a list of its own with every count and length checked; and
// block files, one block record each.

#include "document/FigureBlock.h"

#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <cctype>
#include <cstring>

namespace orvane {

namespace {

// The class name with its zero: the first bytes of every block file.
constexpr char kBlockStart[] = "TBlock";
constexpr size_t kBlockStartSize = sizeof(kBlockStart); // 7, the zero included

constexpr const char* SBlockDamaged = "Damaged block file";
constexpr const char* SBlockCutOff = "Damaged block file: the block record is cut off";
// The last property of every block record: the map scale of its drawing.
constexpr uint8_t kBlockMapScaleTag = 25;

class EBlockFileError : public EReadError {
public:
    using EReadError::EReadError;
};

bool startsAsBlock(std::span<const uint8_t> data)
{
    return data.size() >= kBlockStartSize && std::memcmp(data.data(), kBlockStart, kBlockStartSize) == 0;
}

// A record has no length of its own, so a file cut between two properties
// would still read. A block record ends with its map scale: a file whose
// class section ends with anything else has lost its end.
void checkBlockComplete(TStream& in)
{
    ReadStreamString(in); // class name
    ReadStreamString(in); // Name
    TTaggedProperty property;
    for (;;) {
        if (!ReadTaggedProperty(in, property))
            throw EBlockFileError(SBlockCutOff);
        if (property.Tag == btBaseEnd && property.Text == FigureBaseEnd)
            break;
    }
    int last = -1;
    while (ReadTaggedProperty(in, property))
        last = property.Tag;
    if (last != kBlockMapScaleTag)
        throw EBlockFileError(SBlockCutOff);
}

// The block of a file that starts as one. Null when the record turns out to
// be of another class (a forged or foreign file); EReadError on damage.
std::unique_ptr<TBlock> readBlock(std::span<const uint8_t> data, TLayer* layer, TDrawingServices* drawing, bool inDrawing)
{
    TReadScope read;
    TViewStream in(data);
    std::unique_ptr<TFigure> figure;
    // What the record readers raise for damage they find (a picture that is
    // no picture, a metafile cut short) is damage of this file.
    try {
        checkBlockComplete(in);
        in.SetPosition(0);
        figure = ReadFigure(in, layer, drawing, inDrawing);
    } catch (const EBlockFileError&) {
        throw;
    } catch (const EReadError& e) {
        throw EBlockFileError(std::string(SBlockDamaged) + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw EBlockFileError(std::string(SBlockDamaged) + ": " + e.what());
    }
    if (auto* block = dynamic_cast<TBlock*>(figure.get())) {
        (void)figure.release();
        return std::unique_ptr<TBlock>(block);
    }
    return nullptr;
}

} // namespace

std::vector<uint8_t> WriteFigureBlock(const TFigureList& figures)
{
    std::vector<uint8_t> block;
    AppendLE(block, uint32_t(figures.size()));
    for (TFigure* figure : figures) {
        TMemoryStream record;
        figure->SaveToStream(record);
        const auto bytes = record.Bytes();
        AppendLE(block, uint32_t(bytes.size()));
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    return block;
}

TOwnedFigureList ReadFigureBlock(std::span<const uint8_t> block, TLayer* layer, TDrawingServices* drawing)
{
    TViewStream in(block);
    TReadScope read;
    // Each record takes at least its length field.
    const int32_t count = ReadItemCount(in, 4);
    TOwnedFigureList figures;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = ReadBlockLength(in);
        TViewStream record(in, length);
        if (auto figure = ReadFigure(record, layer, drawing, true))
            figures.push_back(std::move(figure));
    }
    return figures;
}

std::unique_ptr<TBlock> ReadBlockFile(std::span<const uint8_t> data, TLayer* layer, TDrawingServices* drawing)
{
    return startsAsBlock(data) ? readBlock(data, layer, drawing, true) : nullptr;
}

std::string BlockNameOf(const std::string& fileName)
{
    std::string name = fileName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    constexpr const char* ending = ".qvb";
    if (name.size() >= 4) {
        bool match = true;
        for (size_t i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != ending[i])
                match = false;
        if (match)
            name.erase(name.size() - 4);
    }
    return name;
}

} // namespace orvane
