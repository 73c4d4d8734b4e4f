// The polyline's class section of the figure record.
//
//   90 RowStyle, 91 BrushStyle, 92 Closed (bytes); 20 BrushColor,
//   21 HatchEdge (integers); 220 EdgeHatchSpacing (double);
//   151 segment records (curve and arc segments only);
//   152 the pen pattern's record.
//
// A segment record: 32-bit segment number (from 1), type byte, then for a
// curve both controls (four doubles) and the Tangent byte, for an arc the
// centre (two doubles) and the Inverted byte. Records whose base section
// carried integer points hold 32-bit tenths of millimetres instead of doubles.
// Older records carry node flags (tag 150) and take the controls from the
// integer node list of the base section.

#include "figures/Polyline.h"

#include "figures/DimLine.h"

#include "figures/LinePattern.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"
#include "platform/Stream.h"

#include <cstring>

namespace orvane {

namespace {

int32_t getInt32(const uint8_t* p)
{
    return LoadLE<int32_t>(p);
}

double getDouble(const uint8_t* p)
{
    return LoadLE<double>(p);
}

void putInt32(std::vector<uint8_t>& out, int32_t value)
{
    AppendLE(out, value);
}

void putDouble(std::vector<uint8_t>& out, double value)
{
    AppendLE(out, value);
}

// Reads coordinates either as doubles or as integer tenths of millimetres.
class TCoordReader {
public:
    TCoordReader(const uint8_t* data, int64_t size, bool intPoints) : data_(data), size_(size), ints_(intPoints) {}

    bool Has(int64_t bytes) const { return size_ - pos_ >= bytes; }
    int64_t CoordSize() const { return ints_ ? 4 : 8; }
    int32_t Int()
    {
        int32_t v = getInt32(data_ + pos_);
        pos_ += 4;
        return v;
    }
    uint8_t Byte() { return data_[pos_++]; }
    double Coord()
    {
        if (ints_)
            return Int() / 10.0;
        double v = getDouble(data_ + pos_);
        pos_ += 8;
        return v;
    }
    TDoublePoint Point()
    {
        double x = Coord();
        double y = Coord();
        return DoublePoint(x, y);
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;
    bool ints_;
};

} // namespace

bool TPolyline::ReadsOldNodes() const
{
    return true;
}

void TPolyline::SaveToStream(TStream& stream)
{
    TLine::SaveToStream(stream);
    WriteTaggedByte(tagRowStyle, stream, uint8_t(RowStyle));
    WriteTaggedByte(tagBrushStyle, stream, uint8_t(BrushStyle));
    WriteTaggedBool(tagClosed, stream, Closed);
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    WriteTaggedInt(tagHatchEdge, stream, HatchEdge());
    WriteTaggedDouble(tagEdgeHatchSpacing, stream, EdgeHatchSpacing());

    std::vector<uint8_t> records;
    const int count = std::min(PointCount, SegmentCount());
    for (int s = 1; s <= count; ++s) {
        const TPlSegment& segment = Segments[size_t(s - 1)];
        if (segment.SegmentType == stCurve) {
            putInt32(records, s);
            records.push_back(stCurve);
            putDouble(records, segment.Control1.X);
            putDouble(records, segment.Control1.Y);
            putDouble(records, segment.Control2.X);
            putDouble(records, segment.Control2.Y);
            records.push_back(segment.Tangent ? 1 : 0);
        } else if (segment.SegmentType == stArc) {
            putInt32(records, s);
            records.push_back(stArc);
            putDouble(records, segment.Control1.X);
            putDouble(records, segment.Control1.Y);
            records.push_back(segment.Inverted ? 1 : 0);
        }
    }
    if (!records.empty())
        WriteTaggedBlock(tagSegments, stream, records.data(), int64_t(records.size()));

    if (const TPattern* own = PenPattern()) {
        TMemoryStream pattern;
        own->SaveToStream(pattern);
        WriteTaggedStream(tagPenPattern, stream, pattern);
    }
}

void TPolyline::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (!data || size < 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (tag) {
    case tagBrushColor:
        if (size == 4)
            BrushColor = getInt32(bytes);
        break;
    case tagHatchEdge:
        if (size == 4)
            SetHatchEdge(getInt32(bytes));
        break;
    case tagRowStyle:
        if (size == 1)
            RowStyle = bytes[0];
        break;
    case tagBrushStyle:
        if (size == 1)
            BrushStyle = bytes[0];
        break;
    case tagClosed:
        if (size == 1)
            SetClosed(bytes[0] == 1);
        break;
    case tagEdgeHatchSpacing:
        if (size == 8)
            SetEdgeHatchSpacing(getDouble(bytes));
        break;
    case tagOldNodeFlags:
        readOldNodeFlags(bytes, size);
        segmentsRead_ = true;
        break;
    case tagSegments:
        readSegmentRecords(bytes, size);
        segmentsRead_ = true;
        break;
    case tagPenPattern: {
        TViewStream block{std::span<const uint8_t>(bytes, size_t(size))};
        auto pattern = std::make_unique<TPattern>();
        pattern->LoadFromStream(block, 1);
        TakePenPattern(std::move(pattern));
        patternRead_ = true;
        break;
    }
    default:
        break;
    }
}

void TPolyline::readSegmentRecords(const uint8_t* data, int64_t size)
{
    // Every segment starts as a line: a reloaded record (undo) lists only its
    // curves and arcs.
    for (TPlSegment& segment : Segments)
        segment.SegmentType = stLine;
    TCoordReader reader(data, size, OldIntPoints);
    const int64_t c = reader.CoordSize();
    while (reader.Has(5)) {
        const int32_t number = reader.Int();
        const uint8_t type = reader.Byte();
        // A segment number the polyline does not have is read past, not
        // applied; an unknown type leaves no way to find the next record.
        TPlSegment* segment = Segment(number);
        if (type == stCurve) {
            if (!reader.Has(4 * c + 1))
                break;
            TDoublePoint c1 = reader.Point();
            TDoublePoint c2 = reader.Point();
            bool tangent = reader.Byte() == 1;
            if (segment) {
                segment->SegmentType = stCurve;
                segment->Control1 = c1;
                segment->Control2 = c2;
                segment->Tangent = tangent;
            }
        } else if (type == stArc) {
            if (!reader.Has(2 * c + 1))
                break;
            TDoublePoint centre = reader.Point();
            bool inverted = reader.Byte() == 1;
            if (segment) {
                segment->SegmentType = stArc;
                segment->Control1 = centre;
                segment->Inverted = inverted;
            }
        } else {
            if (segment && type == stLine)
                segment->SegmentType = stLine;
            break;
        }
    }
}

void TPolyline::readOldNodeFlags(const uint8_t* data, int64_t size)
{
    const int n = std::min(PointCount, SegmentCount());
    auto flag = [&](int node) -> uint8_t { return node >= 1 && node <= size ? data[node - 1] : 0; };
    // The controls of the flagged nodes, two each (incoming, outgoing), in node order.
    std::vector<TDoublePoint> incoming(size_t(std::max(n, 0)) + 1), outgoing(size_t(std::max(n, 0)) + 1);
    size_t next = 0;
    auto take = [&](const TDoublePoint& fallback) {
        if (next >= OldNodes().size())
            return fallback;
        const TPoint& p = OldNodes()[next++];
        return DoublePoint(p.X / 10.0, p.Y / 10.0);
    };
    for (int i = 1; i <= n; ++i) {
        if (flag(i)) {
            const TDoublePoint node = GetPointAt(i);
            incoming[size_t(i)] = take(node);
            outgoing[size_t(i)] = take(node);
        }
    }
    for (int i = 1; i <= n; ++i) {
        TPlSegment* segment = Segment(i);
        const int j = NextNode(i);
        const uint8_t b = flag(i);
        const uint8_t q = flag(j);
        if (!b && !q) {
            segment->SegmentType = stLine;
        } else {
            segment->SegmentType = stCurve;
            segment->Control1 = b ? outgoing[size_t(i)] : GetPointAt(i);
            segment->Control2 = q ? incoming[size_t(j)] : GetPointAt(j);
        }
        if (b)
            segment->Tangent = b == 1;
    }
}

void TPolyline::RecordLoaded()
{
    TLine::RecordLoaded();
    // One segment per node, both point arrays of N points: a record may list
    // more points than it counts, or points in two blocks.
    PointCount = std::max(0, std::min(PointCount, int(Points.size())));
    if (SegmentCount() < PointCount)
        Segments.reserve(size_t(PointCount));
    while (SegmentCount() < PointCount)
        Segments.emplace_back(SegmentCount() + 1, stLine, TDoublePoint{}, TDoublePoint{});
    if (SegmentCount() > PointCount)
        Segments.erase(Segments.begin() + PointCount, Segments.end());
    Points.resize(size_t(PointCount));
    if (BasePointCount() != Points.size())
        ResetBasePoints();
    // A reloaded record without segment records or pattern has neither.
    if (!segmentsRead_) {
        for (TPlSegment& segment : Segments)
            segment.SegmentType = stLine;
    }
    if (!patternRead_)
        TakePenPattern(nullptr);
    segmentsRead_ = false;
    patternRead_ = false;
    HatchLines.clear();
    if (ActiveNode() < 1 || ActiveNode() > PointCount)
        SetActiveNode(1);
    // The record keeps the dimension children but not the segments' flags:
    // a segment that a child dimension measures carries the flag again, so
    // that the next rebuild (any move) keeps its dimension. The children
    // come in segment order, so one walk along both does (a record's counts
    // never make it quadratic).
    int k = 1;
    for (const auto& child : Children) {
        const auto* dim = dynamic_cast<const TADimLine*>(child.get());
        if (!dim)
            continue;
        while (k <= PointCount && !(SamePoint(dim->GetPointAt(1), GetPointAt(k)) &&
                                    SamePoint(dim->GetPointAt(2), GetPointAt(NextNode(k)))))
            ++k;
        if (k > PointCount)
            break;
        if (TPlSegment* segment = Segment(k))
            segment->DimensionLine = true;
        ++k;
    }
    InvalidateRegion();
}

} // namespace orvane
