// The clipboard's block of figure records: written from a list of figures,
// read back into a list of its own with every count and length checked.

#include "document/FigureBlock.h"

#include "figures/FigureRecord.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

namespace orvane {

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

} // namespace orvane
