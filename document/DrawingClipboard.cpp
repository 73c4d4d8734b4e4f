// Clipboard records and block files: the selection as a block of figure
// records and the records of a block put back in; the selection written as
// a block file and block files put into the drawing. The platform's
// clipboard and the pictures beside the records are the view's.

#include "document/DrawingModel.h"
#include "document/FigureBlock.h"
#include "document/NestingLimit.h"

#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <unordered_set>

namespace orvane {

namespace {

constexpr const char* SRescaleBlock = "Quarvel will Rescale the block accoridng to the MapScale differences.";
constexpr const char* SBlockNothingToPlace = "Damaged block file: no figure in it can be placed";

// Every figure inside a group, nested ones too (not the group itself).
void collectMembers(TFigureGrp& group, TFigureList& list)
{
    for (auto& member : group.Members) {
        list.push_back(member.get());
        if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            collectMembers(*nested, list);
    }
}

// Whether the group holds a figure that can be placed: a member that is
// no group, or a group that holds one. A figure that lies nowhere is left
// out as its file is read, so a block may come in with no figure at all,
// or with groups that lost every member.
bool holdsAFigure(const TFigureGrp& group)
{
    for (const auto& member : group.Members) {
        const auto* nested = dynamic_cast<const TFigureGrp*>(member.get());
        if (!nested || holdsAFigure(*nested))
            return true;
    }
    return false;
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

// ---- clipboard records ------------------------------------------------------------------------

std::vector<uint8_t> TDrawingModel::SelectionBlock()
{
    TFigureList selected;
    GetSelectionList(&selected);
    if (selected.empty())
        return {};
    return WriteFigureBlock(selected);
}

TFigure* TDrawingModel::PasteContainer() const
{
    TFigure* only = nullptr;
    for (const auto& figure : figures_) {
        if (!figure->Selected)
            continue;
        if (only)
            return nullptr;
        only = figure.get();
    }
    return only && IsClosedFigure(only) ? only : nullptr;
}

void TDrawingModel::PasteFigureBlock(std::span<const uint8_t> block, int layerIndex, TFigure* container,
                                     TUndoAction* step)
{
    TLayer* target = layerIndex >= 0 && layerIndex < LayerCount() ? LayerAt(layerIndex) : nullptr;
    TDrawingServices* services = Services();
    // Everything is read before anything goes in: damage leaves the drawing
    // as it was and raises the reader's error.
    TOwnedFigureList pasted = ReadFigureBlock(block, target ? target : LayerAt(0), services);
    for (auto& figure : pasted) {
        TFigure* raw = figure.get();
        if (target) {
            raw->Layer = target;
            TFigureList members;
            groupMembers(raw, members);
            for (TFigure* member : members)
                member->Layer = target;
        }
        if (FindFigureByName(raw->Name))
            raw->Name = raw->MakeDefaultName();
        raw->InDrawing = true;
        raw->Drawing = services;
        if (container) {
            raw->Deselect();
            container->EditInsideObjects().push_back(raw);
            raw->IsInside = true;
        } else {
            raw->IsInside = false;
        }
        AppendNew(std::move(figure), step, !container);
        if (OnObjectInserted)
            OnObjectInserted(irPaste);
    }
    if (container)
        container->InvalidateRegion();
}

// ---- block files ------------------------------------------------------------------------------

void TDrawingModel::MakeSelectionBlock(const std::string& fileName)
{
    TFigureList selected;
    for (const auto& figure : figures_)
        if (figure->Selected)
            selected.push_back(figure.get());
    if (selected.empty())
        return;
    // The block takes the members of the group it is made of (the selection
    // grouped first when it is more than one figure), or holds the one
    // figure selected: a level over it. A block deeper than its file can
    // hold is not made.
    const int levels = selected.size() == 1 && IsGroupFigure(selected.front())
                           ? RecordNesting(*selected.front())
                           : NestingOver(selected);
    if (!NestingAllowed(levels, "Make Block"))
        return;
    if (selected.size() > 1 && !GroupSelection())
        return;
    TFigure* first = nullptr;
    for (const auto& figure : figures_) {
        if (figure->Selected) {
            first = figure.get();
            break;
        }
    }
    if (!first)
        return;

    auto block = TBlock::Create(first->Layer, Services());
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
        block->BlockName = BlockNameOf(fileName);
        block->RecalcFrame();
        block->FrameValid = true;
        bytes = FigureRecordBytes(*block);
    }

    SaveFileSafely(fileName, bytes.data(), bytes.size());
}

TFigure* TDrawingModel::InsertBlockwithFileName(int layer, const std::string& fileName, double x, double y)
{
    if (layer < 0 || layer > LayerCount() - 1)
        layer = 0;
    TLayer* target = LayerAt(layer);
    // A file that cannot be opened raises before anything changes.
    const std::vector<uint8_t> data = ReadWholeFile(fileName);
    host_.DropSelection(0);

    std::unique_ptr<TBlock> block;
    try {
        block = ReadBlockFile(data, target, Services());
    } catch (const EReadError& e) {
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
        block.reset();
    }
    // A block with no figure to show would go in as an empty block that no
    // one can see or pick: it is refused as a damaged file is.
    if (block && !holdsAFigure(*block)) {
        Dialogs().MessageBox(SBlockNothingToPlace, "Error", MB_OK | MB_ICONERROR);
        block.reset();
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
    figures_.push_back(std::move(block));
    raw->Name = raw->BlockName + std::to_string(raw->UserHandle());
    raw->Select();
    raw->Diagonal = true;
    selectionChangedMark_ = true;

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
        OnObjectInserted(irCreate);
    CommitInserted(raw);
    Updated = true;
    Refresh();
    return raw;
}

int TDrawingModel::CountBlock(const std::string& name) const
{
    int count = 0;
    for (const auto& figure : figures_) {
        if (auto* block = dynamic_cast<const TBlock*>(figure.get())) {
            if (block->BlockName == name)
                ++count;
        } else if (auto* group = dynamic_cast<const TFigureGrp*>(figure.get())) {
            count += group->CountBlocks(name);
        }
    }
    return count;
}

} // namespace orvane
