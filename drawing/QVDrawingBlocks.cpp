// Block files: writing the selection as a block, inserting block files,
// counting blocks, block previews.
//
// A block file is exactly one figure record of class TBlock: it starts with
// the class name "TBlock" and its zero, and has no framing of its own. It is
// outside input: the whole file is read into memory and the record read from
// it with the checked record reader, inside one read scope (one picture
// budget, one nesting limit). The figure is built apart from the drawing and
// only put into it once the whole record has read; damage raises a read
// error before anything of the drawing has changed.

#include "drawing/QVDrawing.h"
#include "drawing/QVDrawingExport.h"

#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/ReadBudget.h"
#include "platform/Round.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace orvane {

namespace {

// The class name with its zero: the first bytes of every block file.
constexpr char kBlockStart[] = "TBlock";
constexpr size_t kBlockStartSize = sizeof(kBlockStart); // 7, the zero included

constexpr const char* SBlockDamaged = "Damaged block file";
constexpr const char* SBlockCutOff = "Damaged block file: the block record is cut off";
// The last property of every block record: the map scale of its drawing.
constexpr uint8_t kBlockMapScaleTag = 25;
constexpr const char* SRescaleBlock = "Quarvel will Rescale the block accoridng to the MapScale differences.";

class EBlockFileError : public EReadError {
public:
    using EReadError::EReadError;
};

// The whole file; EFOpenError when it cannot be opened or read.
QByteArray readWholeFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + file.errorString().toStdString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError("Cannot read file \"" + fileName + "\". " + file.errorString().toStdString());
    return data;
}

bool startsAsBlock(const QByteArray& data)
{
    return size_t(data.size()) >= kBlockStartSize && std::memcmp(data.constData(), kBlockStart, kBlockStartSize) == 0;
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
std::unique_ptr<TBlock> readBlock(const QByteArray& data, TLayer* layer, TDrawingServices* drawing, bool inDrawing)
{
    TReadScope read;
    TViewStream in(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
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

// The file name without its folder and without a ".qvb" ending (any case).
std::string blockNameOf(const std::string& fileName)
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

// Every figure inside a group, nested ones too (not the group itself).
void collectMembers(TFigureGrp& group, TFigureList& list)
{
    for (auto& member : group.Members) {
        list.push_back(member.get());
        if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            collectMembers(*nested, list);
    }
}

// A block that holds figures owned elsewhere (the drawing's own figures, or
// the members of a group of the drawing) only while its record is written.
// The loan ends when this goes, also when writing fails: the block lets go of
// them unfreed, and the group they came from links them to itself again.
class TLentMembers {
public:
    TLentMembers(TBlock& block, TFigureGrp* source) : block_(block), source_(source) {}
    ~TLentMembers()
    {
        block_.ClearMembers();
        if (source_)
            source_->UpdateTopLevelLinks();
    }
    TLentMembers(const TLentMembers&) = delete;
    TLentMembers& operator=(const TLentMembers&) = delete;

    void Lend(const TFigureList& figures)
    {
        // Room first: adding then cannot fail and free a figure it does not own.
        block_.Members.reserve(block_.Members.size() + figures.size());
        for (TFigure* figure : figures)
            block_.AddFigure(std::unique_ptr<TFigure>(figure));
    }

private:
    TBlock& block_;
    TFigureGrp* source_;
};

} // namespace

// ---- writing --------------------------------------------------------------------------------

void TQVDrawing::MakeSelectionBlock(const std::string& fileName)
{
    int selected = 0;
    for (const auto& figure : model_->figures_)
        if (figure->Selected)
            ++selected;
    if (selected > 1)
        GroupSelection();
    TFigure* first = nullptr;
    for (const auto& figure : model_->figures_) {
        if (figure->Selected) {
            first = figure.get();
            break;
        }
    }
    if (!first)
        return;

    auto block = TBlock::Create(first->Layer, this);
    auto* source = dynamic_cast<TFigureGrp*>(first);
    std::vector<uint8_t> bytes;
    {
        TLentMembers loan(*block, source);
        if (source) {
            TFigureList members;
            for (auto& member : source->Members)
                members.push_back(member.get());
            loan.Lend(members);
            // The flag alone: the members already carry it.
            block->CombinedOutline = source->CombinedOutline;
        } else {
            loan.Lend({first});
        }
        block->BlockName = blockNameOf(fileName);
        block->RecalcFrame();
        block->FrameValid = true;
        bytes = FigureRecordBytes(*block);
    }

    SaveFileSafely(fileName, bytes.data(), bytes.size());
}

// ---- inserting ------------------------------------------------------------------------------

TFigure* TQVDrawing::InsertBlockwithFileName(int layer, const std::string& fileName, double x, double y)
{
    if (layer < 0 || layer > LayerCount() - 1)
        layer = 0;
    TLayer* target = LayerAt(layer);
    // A file that cannot be opened raises before anything changes.
    const QByteArray data = readWholeFile(fileName);
    deselectAll(0, false);

    std::unique_ptr<TBlock> block;
    {
        if (startsAsBlock(data)) {
            try {
                block = readBlock(data, target, this, true);
            } catch (const EReadError& e) {
                Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
                block.reset();
            }
        }
    }
    if (!block) {
        Refresh();
        return nullptr;
    }

    if (x == -1 && y == -1) {
        x = WorkWidth() / 2;
        y = WorkHeight() / 2;
    }
    block->Layer = target;
    block->FlipAxes(block->SavedVerticalZero, block->SavedHorizontalZero);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    block->GetExtent(maxX, maxY, minX, minY);
    block->Move(x - (minX + maxX) / 2, y - (minY + maxY) / 2);

    TBlock* raw = block.get();
    model_->figures_.push_back(std::move(block));
    raw->Name = raw->BlockName + std::to_string(raw->UserHandle());
    raw->Select();
    raw->Diagonal = true;
    model_->selectionChangedMark_ = true;

    TFigureList members;
    collectMembers(*raw, members);
    std::unordered_set<TLayer*> layers;
    for (TFigure* member : members)
        layers.insert(member->Layer);
    if (layers.size() == 1)
        for (TFigure* member : members)
            member->Layer = target;

    // A stored scale below 1 is no scale: it would collapse or mirror the block.
    if (raw->MapScale >= 1 && raw->MapScale != MapScale()) {
        bool rescale = RescaleToMap == rsAlways;
        if (RescaleToMap == rsAskUser)
            rescale = Dialogs().MessageBox(SRescaleBlock, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (rescale) {
            TDoublePoint p1;
            raw->GetP1(p1);
            const double factor = double(raw->MapScale) / double(MapScale());
            raw->Scale(p1, factor, factor);
        }
    }

    if (OnObjectInserted)
        OnObjectInserted(this, irCreate);
    RecordInsertUndo(raw, ucNone);
    Updated = true;
    Refresh();
    return raw;
}

void TQVDrawing::SetBlockInfo(TFigure* figure, const std::string& info)
{
    if (figure)
        figure->Info = info;
}

int TQVDrawing::CountBlock(const std::string& name) const
{
    int count = 0;
    for (const auto& figure : model_->figures_) {
        if (auto* block = dynamic_cast<const TBlock*>(figure.get())) {
            if (block->BlockName == name)
                ++count;
        } else if (auto* group = dynamic_cast<const TFigureGrp*>(figure.get())) {
            count += group->CountBlocks(name);
        }
    }
    return count;
}

// ---- previews -------------------------------------------------------------------------------

std::unique_ptr<TMetafile> TQVDrawing::BlockFileToMetafile(const std::string& fileName)
{
    std::unique_ptr<TBlock> block;
    try {
        const QByteArray data = readWholeFile(fileName);
        if (!startsAsBlock(data))
            return nullptr;
        block = readBlock(data, nullptr, nullptr, true);
    } catch (const EStreamError&) {
        return nullptr;
    }
    if (!block)
        return nullptr;

    const int vertZero = block->VertZero;
    const int horzZero = block->HorzZero;
    DrawScale = DotsPerMilOrig();
    TDoubleRect r;
    block->GetExtentRect(r);
    const double left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const double top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    // A forged extent would make a picture no one can show (or overflow its size).
    const double spanX = DrawScale * std::fabs(r.Right - r.Left), spanY = DrawScale * std::fabs(r.Top - r.Bottom);
    if (!(spanX < double(ExportPixelBudget)) || !(spanY < double(ExportPixelBudget)))
        return nullptr;
    const int width = Round(spanX) + 1;
    const int height = Round(spanY) + 1;
    if (width < 1 || height < 1 || int64_t(width) * int64_t(height) > ExportPixelBudget)
        return nullptr;

    TQVDrawEngine& engine = TQVDrawBox::Engine();
    TEngineBindingKeeper keep(engine);
    auto bind = [&](TCanvas& canvas) {
        engine.SetCanvas(canvas);
        engine.Printing = false;
        engine.ViewBitmap = nullptr;
        engine.Isometric = false;
        engine.OnConvertPoint = [this, vertZero, horzZero, left, right, top, bottom](double& px, double& py, double&) {
            py = vertZero == vzTop ? py - top : bottom - py;
            px = horzZero == hzRight ? right - px : px - left;
            const TViewScale& g = ViewScale();
            px = px * DrawScale * g.Magnification + g.OffsetX;
            py = py * DrawScale * g.Magnification + g.OffsetY;
        };
        engine.OnConvertDim = [this](double& d) { d = d * DrawScale * ViewScale().Magnification; };
        engine.OnDeConvertDim = [this](double& d) { d = d / (DrawScale * ViewScale().Magnification); };
        engine.OnDeConvertPoint = nullptr;
    };
    auto draw = [&] {
        block->Draw(engine, false);
        block->DrawChildren(engine, false);
    };

    // Once into a scratch picture, so that what the figures make on their
    // first drawing is made before the one that counts.
    {
        TMetafile scratch;
        scratch.SetWidth(100);
        scratch.SetHeight(100);
        TMetafileCanvas canvas(scratch);
        bind(canvas);
        draw();
        canvas.Close();
    }
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(width);
    metafile->SetHeight(height);
    {
        TMetafileCanvas canvas(*metafile);
        bind(canvas);
        draw();
        canvas.Close();
    }
    return metafile;
}

THandle TQVDrawing::BlockAsMetafile(const std::string& fileName)
{
    return OwnedHandles::Give(BlockFileToMetafile(fileName));
}

} // namespace orvane
