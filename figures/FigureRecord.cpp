#include "figures/FigureRecord.h"

#include "figures/FigureRegistry.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace orvane {

namespace {

// One level of record nesting in the read, refused with the figure reader's
// own error before anything of the record is read.
class TDepthGuard {
public:
    TDepthGuard() : level_((check(), MaxFigureNesting)) {}

    static void check()
    {
        if (TReadNesting::Full(MaxFigureNesting))
            throw EFigureRecordError(SFigureNestingTooDeep);
    }

private:
    TReadNesting level_;
};

int32_t readInt32(const uint8_t* p)
{
    return LoadLE<int32_t>(p);
}

double readDouble(const uint8_t* p)
{
    return LoadLE<double>(p);
}

// A 4-byte length written ahead of what follows and filled in by Finish
// once that is written.
class TLengthPatch {
public:
    explicit TLengthPatch(TStream& stream) : stream_(stream), at_(stream.Position())
    {
        stream_.WriteInt32(0);
    }
    void Finish()
    {
        const int64_t end = stream_.Position();
        const int64_t length = end - at_ - 4;
        if (length < 0 || length > std::numeric_limits<int32_t>::max())
            throw EWriteError(SBlockTooLarge);
        stream_.SetPosition(at_);
        stream_.WriteInt32(static_cast<int32_t>(length));
        stream_.SetPosition(end);
    }

private:
    TStream& stream_;
    int64_t at_;
};

double tenthsOfDegree(int32_t value)
{
    return value / 10.0 / 180.0 * std::numbers::pi;
}

} // namespace

// ---- writing -----------------------------------------------------------------------------

void TFigure::SaveToStream(TStream& stream)
{
    WriteStreamString(stream, ClassName());
    WriteStreamString(stream, Name);

    WriteTaggedBool(90, stream, Diagonal);
    WriteTaggedByte(91, stream, static_cast<uint8_t>(RowStyle & 0xFF));
    // A byte: the count saturates, so that a figure with children never reads
    // back as one without.
    WriteTaggedByte(92, stream, static_cast<uint8_t>(std::min<size_t>(Children.size(), 255)));
    WriteTaggedByte(93, stream, HatchStyle);
    WriteTaggedByte(94, stream, GradientStyle);
    WriteTaggedByte(95, stream, TextureStyle);
    int32_t layerIndex = 0;
    if (Drawing)
        layerIndex = Layer ? Drawing->IndexOfLayer(Layer) : -1;
    WriteTaggedInt(21, stream, layerIndex);
    WriteTaggedDouble(220, stream, RotationAngle);
    WriteTaggedDouble(221, stream, Angle);
    WriteTaggedDouble(222, stream, Radius);
    WriteTaggedDouble(223, stream, HatchSpacing);
    WriteTaggedInt(24, stream, PointCount);
    WriteTaggedInt(26, stream, PenWidth);
    WriteTaggedInt(27, stream, PenColor);
    WriteTaggedInt(28, stream, PenStyle);
    WriteTaggedInt(29, stream, Id);
    WriteTaggedInt(30, stream, ReservedA);
    WriteTaggedInt(31, stream, ReservedB);
    WriteTaggedInt(32, stream, FillColor2);
    WriteTaggedInt(33, stream, TextureScale);

    std::vector<uint8_t> points;
    int count = std::max(0, PointCount);
    points.reserve(size_t(count) * 16);
    for (int i = 1; i <= count; ++i) {
        TDoublePoint p = GetPointAt(i);
        AppendLE(points, p.X);
        AppendLE(points, p.Y);
    }
    WriteTaggedBlock(152, stream, points.data(), static_cast<int64_t>(points.size()));

    if (CustomStream) {
        int64_t position = CustomStream->Position();
        WriteTaggedStream(153, stream, *CustomStream);
        CustomStream->SetPosition(position);
    }
    if (AttachedBitmap) {
        std::vector<uint8_t> bytes = WriteBmp(*AttachedBitmap);
        WriteTaggedBlock(154, stream, bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    if (Children.empty()) {
        const uint8_t none[4] = {0, 0, 0, 0};
        WriteTaggedBlock(155, stream, none, 4);
    } else {
        // The children block is written in place, its length patched in after.
        const uint8_t tag = 155;
        stream.WriteBuffer(&tag, 1);
        TLengthPatch block(stream);
        stream.WriteInt32(static_cast<int32_t>(Children.size()));
        for (auto& child : Children)
            WriteFigureRecord(*child, stream);
        block.Finish();
    }

    WriteTaggedString(181, stream, Info);
    WriteTaggedString(182, stream, CName);
    WriteTaggedString(183, stream, PictureFile);
    WriteTaggedString(180, stream, FigureBaseEnd);
}

std::vector<uint8_t> FigureRecordBytes(TFigure& figure)
{
    TMemoryStream stream;
    figure.SaveToStream(stream);
    auto bytes = stream.Bytes();
    return {bytes.begin(), bytes.end()};
}

void WriteFigureRecord(TFigure& figure, TStream& stream)
{
    TLengthPatch record(stream);
    figure.SaveToStream(stream);
    record.Finish();
}

// ---- reading -----------------------------------------------------------------------------

void TFigure::LoadBase(TStream& stream)
{
    Name = ReadStreamString(stream);
    int32_t layerIndex = -1;
    int32_t oldNodeCount = 0;
    RgnHandle.Reset();

    TTaggedProperty property;
    for (;;) {
        if (!ReadTaggedProperty(stream, property))
            throw EFigureRecordError(SRecordMarkerMissing);
        const uint8_t tag = property.Tag;
        switch (property.Kind) {
        case TTagKind::tkInt: {
            int32_t v = property.IntValue;
            switch (tag) {
            case 21: layerIndex = v; break;
            case 22: RotationAngle = tenthsOfDegree(v); break;
            case 23: Angle = tenthsOfDegree(v); break;
            case 24: PointCount = v; break;
            case 25: oldNodeCount = v; break;
            case 26: PenWidth = v; break;
            case 27: PenColor = v; break;
            case 28: PenStyle = v; break;
            case 29: Id = v; break;
            case 30: ReservedA = v; break;
            case 31: ReservedB = v; break;
            case 32: FillColor2 = v; break;
            case 33: TextureScale = v; break;
            default: break;
            }
            break;
        }
        case TTagKind::tkByte: {
            uint8_t v = property.ByteValue;
            switch (tag) {
            case 90: Diagonal = v == 1; break;
            case 91: RowStyle = v; break;
            case 92: HasChildren = v != 0; break;
            case 93: HatchStyle = v; break;
            case 94: GradientStyle = v; break;
            case 95: TextureStyle = v; break;
            default: break;
            }
            break;
        }
        case TTagKind::tkBlock: {
            const TBlockBytes& block = property.Block;
            switch (tag) {
            case 150: {
                // Integer points in tenths of millimetres: PointCount pairs,
                // but never more than the block holds.
                int64_t count = std::min<int64_t>(std::max(0, PointCount), int64_t(block.size() / 8));
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 8;
                    SetPointAt(int(i + 1), DoublePoint(readInt32(p) / 10.0, readInt32(p + 4) / 10.0));
                }
                OldIntPoints = true;
                break;
            }
            case 151:
                if (ReadsOldNodes()) {
                    int64_t count = std::min<int64_t>(std::max(0, oldNodeCount), int64_t(block.size() / 8));
                    OldNodes.resize(size_t(count));
                    for (int64_t i = 0; i < count; ++i) {
                        const uint8_t* p = block.data() + i * 8;
                        OldNodes[size_t(i)] = Point(readInt32(p), readInt32(p + 4));
                    }
                }
                break;
            case 152: {
                int64_t count = int64_t(block.size() / 16);
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 16;
                    SetPointAt(int(i + 1), DoublePoint(readDouble(p), readDouble(p + 8)));
                }
                PointCount = int(count);
                break;
            }
            case 153:
                CustomStream = std::make_unique<TMemoryStream>(block.Span());
                break;
            case 154:
                AttachedBitmap = ReadBmpBitmap(block.data(), block.size());
                break;
            case 155: {
                // Children one level deeper: refused before any of them is looked at.
                if (block.size() >= 4)
                    TDepthGuard::check();
                TViewStream children(block.Span());
                LoadChildren(children, nullptr, Drawing);
                break;
            }
            default: break;
            }
            break;
        }
        case TTagKind::tkString:
            switch (tag) {
            case 181: Info = property.Text; break;
            case 182: CName = property.Text; break;
            case 183: PictureFile = property.Text; break;
            default: break;
            }
            break;
        case TTagKind::tkDouble: {
            double v = property.DoubleValue;
            switch (tag) {
            case 220: RotationAngle = v; break;
            case 221: Angle = v; break;
            case 222: Radius = v; break;
            case 223: HatchSpacing = v; break;
            default: break;
            }
            break;
        }
        case TTagKind::tkWord:
        case TTagKind::tkNone:
            break;
        }
        // Only the marker's own tag ends the section: a note, user class
        // name or file name that reads "BaseEnd" is kept as text.
        if (tag == 180 && property.Text == FigureBaseEnd)
            break;
    }

    // A count beyond the points read would make every point loop walk (and
    // grow the arrays to) a number the record merely claims.
    PointCount = int(std::clamp<int64_t>(PointCount, 0, int64_t(Points.size())));

    if (Drawing && layerIndex >= 0 && layerIndex < Drawing->LayerCount())
        Layer = Drawing->LayerAt(layerIndex);

    LoadProperties(stream);
    RecordLoaded();
}

void TFigure::LoadProperties(TStream& stream)
{
    TTaggedProperty property;
    while (stream.Position() < stream.Size()) {
        if (!ReadTaggedProperty(stream, property))
            break;
        if (property.Kind == TTagKind::tkNone)
            continue;
        SetStreamProperty(property.Tag, property.Data(), property.Size());
    }
}

void TFigure::SetStreamProperty(uint8_t, const void*, int64_t) {}
void TFigure::RecordLoaded() {}

void TFigure::LoadChildren(TStream& stream, TLayer* layer, TDrawingServices* drawing)
{
    ClearChildren();
    if (stream.Remaining() < 4)
        return;
    int32_t count = ReadItemCount(stream, 4);
    for (int32_t i = 0; i < count; ++i) {
        if (auto child = ReadFigureRecord(stream, layer, drawing, true))
            Children.push_back(std::move(child));
    }
}

std::unique_ptr<TFigure> ReadFigureRecord(TStream& stream, TLayer* layer, TDrawingServices* drawing,
                                          bool inDrawing)
{
    const int32_t length = ReadBlockLength(stream);
    TViewStream record(stream, length);
    return ReadFigure(record, layer, drawing, inDrawing);
}

std::unique_ptr<TFigure> ReadFigure(TStream& stream, TLayer* layer, TDrawingServices* drawing, bool inDrawing)
{
    TReadScope read;
    TDepthGuard depth;
    std::string className = ReadStreamString(stream);
    const TFigureClass* figureClass = FindFigureClass(className);
    if (!figureClass)
        return nullptr;
    auto figure = figureClass->Create(layer, inDrawing, drawing);
    figure->NotifyPointAdded = true;
    figure->InitDefaults();
    figure->LoadBase(stream);
    return figure;
}

void ReloadFigure(TFigure& figure, TStream& stream)
{
    TReadScope read;
    TDepthGuard depth;
    ReadStreamString(stream);
    figure.LoadBase(stream);
}

std::unique_ptr<TFigure> TFigure::Clone()
{
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SetPosition(0);
    // Our own bytes of a figure that is already in memory: its pictures were
    // paid for when they came in, so the copy reads without a pixel budget.
    TReadScope copy(INT64_MAX);
    return ReadFigure(stream, Layer, Drawing, true);
}

} // namespace orvane
