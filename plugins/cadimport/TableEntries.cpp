/*
 * Reads table records and blocks from code and value pairs. ReadProperty takes the converter's
 * current pair and stores what its class knows, in several classes after passing it to the parent;
 * Loaded then derives what depends on the whole record, such as a layer's visibility or a font
 * face. The active view goes on to the converter, while a block takes in child entities and works
 * out its box once no references are pending.
 */
#include "plugins/cadimport/TableEntries.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"
#include "plugins/cadimport/Xref.h"

namespace orvane::cad {

void TPenEntity::ReadProperty(TConverter& c)
{
    TEntity::ReadProperty(c);
    if (c.Code() == 62)
        Pen.Color = ColorFromIndex(c.IntValue());
}

void TPenTableItem::ReadProperty(TConverter& c)
{
    TPenEntity::ReadProperty(c);
    if (c.Code() == 2)
        Name = std::string(c.Value());
}

std::string TPenTableItem::GetEntityName(const TConverter& converter) const
{
    return Name.empty() ? TEntity::GetEntityName(converter) : Name;
}

TLineType::TLineType() : Lines(std::make_unique<TLines>()) {}

void TLineType::ReadProperty(TConverter& c)
{
    TPenTableItem::ReadProperty(c);
    if (c.Code() == 49)
        Lines->AddTick(float(c.FloatValue()));
}

void TLayer::ReadProperty(TConverter& c)
{
    TPenTableItem::ReadProperty(c);
    if (c.Code() == 6)
        Lines = c.LineTypeLines(c.Value());
    else if (c.Code() == 70)
        Flags = uint8_t(c.IntValue());
}

void TLayer::Loaded(TConverter&)
{
    // INT32_MIN has no positive counterpart, so it gets the default colour instead of being
    // negated. A stored -3 becomes the colour of index 3 and sets the lowest flag bit, which hides
    // the layer below.
    if (Pen.Color < 0) {
        // A layer switched off in the file: its colour is the negated index.
        Pen.Color = Pen.Color == INT32_MIN ? clDefaultColor : ColorFromIndex(-Pen.Color);
        Flags |= 1;
    }
    Shown = (Flags & 1) == 0;
}

void TStyle::ReadProperty(TConverter& c)
{
    TPenTableItem::ReadProperty(c);
    switch (c.Code()) {
    case 3:
        FontFile = std::string(TrimBlanks(c.Value()));
        break;
    case 4:
        BigFontFile = std::string(TrimBlanks(c.Value()));
        break;
    case 40:
        FixedHeight = float(c.FloatValue());
        break;
    case 41:
        WidthFactor = float(c.FloatValue());
        break;
    case 42:
        LastHeight = float(c.FloatValue());
        break;
    case 50:
        ObliqueAngle = float(c.FloatValue());
        break;
    case 70:
        StyleFlags = c.IntValue();
        break;
    case 71:
        GenerationFlags = c.IntValue();
        break;
    case 1000:
        FaceName = std::string(TrimBlanks(c.Value()));
        break;
    default:
        break;
    }
}

void TStyle::Loaded(TConverter&)
{
    if (!FaceName.empty())
        return;
    // The name is cut at its first dot, so romans.shx gives romans; a name without a dot, or no
    // name, gives Arial.
    const size_t dot = FontFile.find('.');
    FaceName = dot == std::string::npos ? "Arial" : FontFile.substr(0, dot);
}

void TVport::ReadProperty(TConverter& c)
{
    if (c.Code() == 2) {
        VPortName = UpperAscii(c.Value());
        return;
    }
    // View pairs count only after the name has been read as *ACTIVE, and only while
    // ActiveVPortRead is unset.
    if (VPortName != "*ACTIVE" || c.ActiveVPortRead)
        return;
    // The view is kept here and given to the converter once the entry has
    // been read whole and its direction found sound.
    if (!FSetsView) {
        // Starting from the converter's view lets a component missing in the entry keep its
        // present value.
        FSetsView = true;
        FViewDir = c.ViewDir;
        FViewTwist = c.ViewTwist;
    }
    switch (c.Code()) {
    case 16:
        FViewDir.X = float(c.FloatValue());
        break;
    case 26:
        FViewDir.Y = float(c.FloatValue());
        break;
    case 36:
        FViewDir.Z = float(c.FloatValue());
        break;
    case 51:
        FViewTwist = float(c.FloatValue());
        break;
    default:
        break;
    }
}

void TVport::Loaded(TConverter& c)
{
    if (FSetsView && !c.ActiveVPortRead) {
        // A view direction of no length is a float error of the read, not of
        // the extents computed after it.
        ViewMatrix(FViewDir, FViewTwist);
        // Reached only when ViewMatrix did not throw, so a bad direction leaves the converter's
        // view untouched.
        c.ViewDir = FViewDir;
        c.ViewTwist = FViewTwist;
    }
    c.ActiveVPortRead = true;
}

void TCustomVertex::GetBox(TBox& box)
{
    // A vertex has no extent, so both corners are its point.
    box = {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z};
}

void TCustomVertex::ReadProperty(TConverter& c)
{
    TEntity::ReadProperty(c);
    switch (c.Code()) {
    case 10:
        Point.X = float(c.FloatValue());
        break;
    case 20:
        Point.Y = float(c.FloatValue());
        break;
    case 30:
        Point.Z = float(c.FloatValue());
        break;
    default:
        break;
    }
}

// ---- TBlock ----

void TBlock::ReadProperty(TConverter& c)
{
    // References made while the block is read count against it.
    if (PendingCount < 0)
        PendingCount = c.PendingRefs;
    switch (c.Code()) {
    case 1:
        XrefPath = std::string(TrimBlanks(c.Value()));
        break;
    case 2:
        BlockName = std::string(TrimBlanks(c.Value()));
        break;
    case 5:
        Handle = TPairReader::HexValue(TrimBlanks(c.Value()));
        break;
    case 10:
        BasePoint.X = float(c.FloatValue());
        break;
    case 20:
        BasePoint.Y = float(c.FloatValue());
        break;
    case 30:
        BasePoint.Z = float(c.FloatValue());
        break;
    case 70:
        BlockFlags = uint8_t(c.IntValue());
        break;
    // Kept in upper case because leaders find their arrow block by an exact comparison with this
    // name.
    case 330:
        OwnerName = UpperAscii(c.Value());
        break;
    default:
        break;
    }
}

void TBlock::Loaded(TConverter& c)
{
    if (Complete)
        return;
    if ((BlockFlags & (4 | 32)) != 0 && !XrefPath.empty())
        LoadXref(c);
    // Until here PendingCount holds the converter's counter as it stood at the block's first pair;
    // for a named block it now becomes the difference, so 5 then and 7 now leave 2 references
    // open. With any open the box is not computed here, and FinishBlock can do it later.
    PendingCount = std::max(PendingCount, 0);
    if (!BlockName.empty())
        PendingCount = c.PendingRefs - PendingCount;
    // Such a block is complete at once, even with references open; an empty one goes through the
    // ordinary check below.
    if (UpperAscii(BlockName).find("*PAPER_SPACE") != std::string::npos && !Children.empty()) {
        IsPaperBlock = true;
        PaperSpace = false;
        ComputeBox();
        Complete = true;
        return;
    }
    if (PendingCount == 0) {
        ComputeBox();
        Complete = true;
    }
}

void TBlock::LoadXref(TConverter& c)
{
    auto xref = std::make_unique<TXref>();
    xref->Layer = Layer;
    if (xref->LoadXref(c, XrefPath)) {
        xref->Loaded(c);
        // AddEntity takes the object over only when it returns true; after false it must be
        // deleted here.
        TXref* taken = xref.release();
        if (!AddEntity(taken))
            delete taken;
        return;
    }
    // A drawing that is not there shows its path.
    auto text = std::make_unique<TText>();
    if (c.OnCreate)
        c.OnCreate(c, *text);
    text->Layer = Layer;
    text->Height = 0.2f;
    text->SetText(XrefPath);
    text->Loaded(c);
    TText* taken = text.release();
    if (!AddEntity(taken))
        delete taken;
}

// Computes the box although references were open. Complete is not set, so AddEntity still accepts
// children afterwards.
void TBlock::FinishBlock()
{
    if (PendingCount > 0) {
        ComputeBox();
        PendingCount = 0;
    }
}

// False means the entity was not taken and stays with the caller: an end-of-sequence mark, or
// anything offered to a complete block. A layout gives true without becoming a child. AddedCount
// includes the refused ones.
bool TBlock::AddEntity(TEntity* entity)
{
    ++AddedCount;
    if (entity->IsSeqend() || Complete)
        return false;
    if (dynamic_cast<TLayout*>(entity))
        return true; // registered with the converter when loaded
    Append(entity);
    if (auto* viewport = dynamic_cast<TViewport*>(entity))
        viewport->OwnerBlock = this;
    else if (auto* xref = dynamic_cast<TXref*>(entity))
        Xref = xref;
    return true;
}

std::string TBlock::GetEntityName(const TConverter& converter) const
{
    return BlockName.empty() ? TEntity::GetEntityName(converter) : BlockName;
}

} // namespace orvane::cad
