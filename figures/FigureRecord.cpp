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

// The base fields that are stored as they stand, one tag each; the writer
// puts each group where the record has it, the reader looks tags up here.
template <typename T>
struct TBaseField {
    TBaseTag Tag;
    T TFigure::*Field;
};

constexpr TBaseField<uint8_t> ByteFields[] = {
    {btHatchStyle, &TFigure::HatchStyle},
    {btGradientStyle, &TFigure::GradientStyle},
    {btTextureStyle, &TFigure::TextureStyle},
};

constexpr TBaseField<double> DoubleFields[] = {
    {btRotationAngle, &TFigure::RotationAngle},
    {btAngle, &TFigure::Angle},
    {btRadius, &TFigure::Radius},
    {btHatchSpacing, &TFigure::HatchSpacing},
};

constexpr TBaseField<int32_t> IntFields[] = {
    {btPenWidth, &TFigure::PenWidth},   {btPenColor, &TFigure::PenColor},
    {btPenStyle, &TFigure::PenStyle},   {btId, &TFigure::Id},
    {btReservedA, &TFigure::ReservedA}, {btReservedB, &TFigure::ReservedB},
    {btFillColor2, &TFigure::FillColor2}, {btTextureScale, &TFigure::TextureScale},
};

// Sets the field of Tag from Value; false when no field of the table has Tag.
template <typename T, size_t N>
bool setBaseField(TFigure& figure, const TBaseField<T> (&fields)[N], uint8_t tag, T value)
{
    for (const TBaseField<T>& f : fields)
        if (f.Tag == tag) {
            figure.*f.Field = value;
            return true;
        }
    return false;
}

} // namespace

// ---- writing -----------------------------------------------------------------------------

void TFigure::SaveToStream(TStream& stream)
{
    WriteStreamString(stream, ClassName());
    WriteStreamString(stream, Name);

    WriteTaggedBool(btDiagonal, stream, Diagonal);
    WriteTaggedByte(btRowStyle, stream, static_cast<uint8_t>(RowStyle & 0xFF));
    // A byte: the count saturates, so that a figure with children never reads
    // back as one without.
    WriteTaggedByte(btChildCount, stream, static_cast<uint8_t>(std::min<size_t>(Children.size(), 255)));
    for (const auto& f : ByteFields)
        WriteTaggedByte(f.Tag, stream, this->*f.Field);
    int32_t layerIndex = 0;
    if (Drawing)
        layerIndex = Layer ? Drawing->IndexOfLayer(Layer) : -1;
    WriteTaggedInt(btLayerIndex, stream, layerIndex);
    for (const auto& f : DoubleFields)
        WriteTaggedDouble(f.Tag, stream, this->*f.Field);
    WriteTaggedInt(btPointCount, stream, PointCount);
    for (const auto& f : IntFields)
        WriteTaggedInt(f.Tag, stream, this->*f.Field);

    std::vector<uint8_t> points;
    int count = std::max(0, PointCount);
    points.reserve(size_t(count) * 16);
    for (int i = 1; i <= count; ++i) {
        TDoublePoint p = GetPointAt(i);
        AppendLE(points, p.X);
        AppendLE(points, p.Y);
    }
    WriteTaggedBlock(btPoints, stream, points.data(), static_cast<int64_t>(points.size()));

    if (CustomStream) {
        int64_t position = CustomStream->Position();
        WriteTaggedStream(btCustomStream, stream, *CustomStream);
        CustomStream->SetPosition(position);
    }
    if (AttachedBitmap) {
        std::vector<uint8_t> bytes = WriteBmp(*AttachedBitmap);
        WriteTaggedBlock(btBitmap, stream, bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    if (Children.empty()) {
        const uint8_t none[4] = {0, 0, 0, 0};
        WriteTaggedBlock(btChildren, stream, none, 4);
    } else {
        // The children block is written in place, its length patched in after.
        const uint8_t tag = btChildren;
        stream.WriteBuffer(&tag, 1);
        TLengthPatch block(stream);
        stream.WriteInt32(static_cast<int32_t>(Children.size()));
        for (auto& child : Children)
            WriteFigureRecord(*child, stream);
        block.Finish();
    }

    WriteTaggedString(btInfo, stream, Info);
    WriteTaggedString(btCName, stream, CName);
    WriteTaggedString(btPictureFile, stream, PictureFile);
    WriteTaggedString(btBaseEnd, stream, FigureBaseEnd);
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
            case btLayerIndex: layerIndex = v; break;
            case btOldRotationAngle: RotationAngle = tenthsOfDegree(v); break;
            case btOldAngle: Angle = tenthsOfDegree(v); break;
            case btPointCount: PointCount = v; break;
            case btOldNodeCount: oldNodeCount = v; break;
            default: setBaseField(*this, IntFields, tag, v); break;
            }
            break;
        }
        case TTagKind::tkByte: {
            uint8_t v = property.ByteValue;
            switch (tag) {
            case btDiagonal: Diagonal = v == 1; break;
            case btRowStyle: RowStyle = v; break;
            case btChildCount: HasChildren = v != 0; break;
            default: setBaseField(*this, ByteFields, tag, v); break;
            }
            break;
        }
        case TTagKind::tkBlock: {
            const TBlockBytes& block = property.Block;
            switch (tag) {
            case btOldPoints: {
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
            case btOldNodes:
                if (ReadsOldNodes()) {
                    int64_t count = std::min<int64_t>(std::max(0, oldNodeCount), int64_t(block.size() / 8));
                    OldNodes.resize(size_t(count));
                    for (int64_t i = 0; i < count; ++i) {
                        const uint8_t* p = block.data() + i * 8;
                        OldNodes[size_t(i)] = Point(readInt32(p), readInt32(p + 4));
                    }
                }
                break;
            case btPoints: {
                int64_t count = int64_t(block.size() / 16);
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 16;
                    SetPointAt(int(i + 1), DoublePoint(readDouble(p), readDouble(p + 8)));
                }
                PointCount = int(count);
                break;
            }
            case btCustomStream:
                CustomStream = std::make_unique<TMemoryStream>(block.Span());
                break;
            case btBitmap:
                AttachedBitmap = ReadBmpBitmap(block.data(), block.size());
                break;
            case btChildren: {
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
            case btInfo: Info = property.Text; break;
            case btCName: CName = property.Text; break;
            case btPictureFile: PictureFile = property.Text; break;
            default: break;
            }
            break;
        case TTagKind::tkDouble:
            setBaseField(*this, DoubleFields, tag, property.DoubleValue);
            break;
        case TTagKind::tkWord:
        case TTagKind::tkNone:
            break;
        }
        // Only the marker's own tag ends the section: a note, user class
        // name or file name that reads "BaseEnd" is kept as text.
        if (tag == btBaseEnd && property.Text == FigureBaseEnd)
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
