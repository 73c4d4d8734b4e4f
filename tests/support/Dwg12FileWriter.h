#pragma once
// Builds R11/R12 DWG files ("AC1009") for tests, fuzz seeds and benchmarks:
// the 84-byte header with its table heads, the block, layer, line-type and
// viewport tables of fixed-size entries, and the two runs of entity records
// (block entities, then the drawing's), each record behind its 8-byte head.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test {

// Little-endian fields of a record body.
class Dwg12Bytes {
public:
    Dwg12Bytes& Byte(int v);
    Dwg12Bytes& Word(int v);
    Dwg12Bytes& Double(double v);
    Dwg12Bytes& Point(double x, double y) { return Double(x).Double(y); }
    Dwg12Bytes& Point(double x, double y, double z) { return Double(x).Double(y).Double(z); }
    Dwg12Bytes& Text(const std::string& s);
    const std::string& Bytes() const { return Out; }

private:
    std::string Out;
};

class Dwg12FileWriter {
public:
    // The header variable TILEMODE: 0 when the drawing was saved with its
    // paper space on the screen.
    int TileMode = 1;

    void AddLineType(const std::string& name, const std::vector<double>& dashes);
    void AddLayer(const std::string& name, int color, int lineType = -1, int flags = 0);
    void AddBlockName(const std::string& name, int flags = 0);
    void AddView(const std::string& name, double dx, double dy, double dz);

    // One record: the head (type, flags, length, layer index, options), then
    // Body. Length is the whole record unless given.
    static std::string Record(int type, int flags, int layer, int options, const std::string& body,
                              int length = -1);
    // A record marked as paper space (flags 0x40: an extra byte, whose 0x04
    // says a word follows, not 0 for paper space), Body after the marker.
    static std::string PaperRecord(int type, int flags, int layer, int options, const std::string& body);
    void AddEntity(const std::string& record) { Entities += record; }
    void AddBlockEntity(const std::string& record) { BlockEntities += record; }

    std::string Build() const;

private:
    std::vector<std::string> LineTypes, Layers, Blocks, Views;
    std::string Entities, BlockEntities;
};

} // namespace orvane::test
