/*
 * Implements what all entities share and the containers that hold them: groups, tables, sections
 * and layouts. Pairs reach an entity through ReadProperty, finished child records enter a
 * container through AddEntity or Append, and Loaded then computes a box or links a layout to its
 * block. Tables, sections and layouts make themselves known to the converter, which later code
 * uses to find them. A group deletes its children unless the converter holds them.
 */
#include "plugins/cadimport/Entity.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Viewport.h"

#include <algorithm>
#include <typeinfo>

namespace orvane::cad {

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// unharmed. Lookup compares names folded this way.
std::string LowerAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string UpperAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string_view TrimBlanks(std::string_view s)
{
    // Without the cast, a byte from 0x80 up would be negative where char is signed and would be
    // cut as a blank.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

void DestroyEntity(TEntity* entity)
{
    // Entities held by the converter are left alone; deleting them here would leave it with
    // dangling pointers.
    if (entity && !entity->HeldByConverter)
        delete entity;
}

// ---- TEntity ----

bool TEntity::GetVisible() const
{
    // A hidden layer wins over the entity's own flag.
    if (Layer && Layer->Hidden())
        return false;
    return Visible;
}

void TEntity::GetBox(TBox& box)
{
    box = EmptyBox();
}

bool TEntity::IsInView(TConverter& converter)
{
    // Without a view box there is nothing to clip against, so everything counts as in view.
    if (!converter.ViewBoxSet)
        return true;
    TBox box;
    GetBox(box);
    if (IsBadBox(box) || IsBadBox(converter.ViewBox))
        return false;
    const TMatrix m = converter.DrawParams ? converter.DrawParams->Matrix : IdentityMatrix();
    const TPoint a = TransformPoint({box.Left, box.Top, box.Z1}, m);
    const TPoint b = TransformPoint({box.Right, box.Bottom, box.Z2}, m);
    // The matrix may mirror an axis and swap the two corners, so they are put in order again.
    const float minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
    const float minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
    const TBox& v = converter.ViewBox;
    // The comparisons are strict, so a shared edge counts as in view: a box ending at X = 0 is
    // seen by a view from 0 to 10.
    return !(v.Left > maxX || v.Right < minX || v.Bottom > maxY || v.Top < minY);
}

void TEntity::Iterate(TConverter& converter, TEntityProc proc, void* userData)
{
    if (IsInView(converter))
        proc(userData, *this);
}

// Handles the properties common to all records. A class that overrides this without calling it,
// such as TTable or TSection, stores none of them.
void TEntity::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 5: {
        Handle = TPairReader::HexValue(TrimBlanks(c.Value()));
        break;
    }
    case 8:
        Layer = c.GetLayer(c.Value());
        // Marks the layer as referred to by at least one record.
        Layer->Used = true;
        break;
    case 48:
        LineTypeScale = float(c.FloatValue());
        break;
    case 60:
        Visible = c.IntValue() == 0;
        break;
    case 67:
        PaperSpace = c.IntValue() == 1;
        break;
    default:
        break;
    }
}

void TEntity::DoDraw()
{
    if (OnDraw)
        OnDraw(OnDrawData, *this);
}

std::string TEntity::GetEntityName(const TConverter& converter) const
{
    const std::string& text = converter.Text;
    // The offsets are used only when both are set, in order and inside the text; otherwise the
    // class supplies the name.
    if (TextStart != NoTextPos && TextEnd != NoTextPos && TextStart <= TextEnd && TextEnd <= text.size()) {
        TPairReader lines(text);
        lines.ReadPos = TextStart;
        // Confines the second reader to this record. For "  0\nLINE\n" the first line trims to "0"
        // and the second gives "LINE".
        lines.TextEnd = TextEnd;
        if (TrimBlanks(lines.ReadLine()) == "0") {
            const std::string_view name = TrimBlanks(lines.ReadLine());
            if (!name.empty())
                return std::string(name);
        }
    }
    return ClassRecordName();
}

bool TEntity::EnumBoxCorners(bool all, TCornerProc proc, void* userData)
{
    TBox b;
    GetBox(b);
    // An inverted box has no corners to report, so proc is not called at all.
    if (b.Right < b.Left || b.Bottom > b.Top)
        return false;
    proc(userData, {b.Left, b.Top, b.Z1});
    proc(userData, {b.Right, b.Bottom, b.Z2});
    // The two opposite corners above are enough for an extent along the axes; these six complete
    // the eight.
    if (all) {
        proc(userData, {b.Left, b.Top, b.Z2});
        proc(userData, {b.Left, b.Bottom, b.Z1});
        proc(userData, {b.Left, b.Bottom, b.Z2});
        proc(userData, {b.Right, b.Top, b.Z1});
        proc(userData, {b.Right, b.Top, b.Z2});
        proc(userData, {b.Right, b.Bottom, b.Z1});
    }
    return false;
}

// ---- TGroup ----

TGroup::TGroup() : Box(EmptyBox()) {}

TGroup::~TGroup()
{
    ClearChildren();
}

void TGroup::ClearChildren()
{
    for (TEntity* child : Children)
        DestroyEntity(child);
    Children.clear();
    // Numbering adds one before it assigns, so -1 makes the next viewport number 0.
    ViewportCount = -1;
    FirstViewport = nullptr;
}

TEntity* TGroup::GetEntity(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= Children.size())
        return nullptr;
    return Children[size_t(index)];
}

void TGroup::ComputeBox()
{
    Box = EmptyBox();
    ForEachEntity(Children, [&](TEntity* child) {
        // Tests the child's own flag, not GetVisible, so a child on a hidden layer still widens
        // the box.
        if (!child->Visible)
            return;
        TBox b;
        child->GetBox(b);
        UnionBox(Box, b);
    });
}

void TGroup::Loaded(TConverter&)
{
    // The box covers the children present now; one appended later counts only after another
    // ComputeBox.
    ComputeBox();
}

void TGroup::Append(TEntity* child)
{
    Children.push_back(child);
    // An exact type test: no class derives from a viewport, and a failed
    // cast down the entity tree costs more than the rest of this call.
    if (typeid(*child) == typeid(TViewport))
        NumberViewport(static_cast<TViewport*>(child));
}

void TGroup::NumberViewport(TViewport* viewport)
{
    // The viewport with the lowest handle always has number 0. Handles 30, 20, 25 in that order:
    // 30 gets 0, then 20 gets 1 and swaps with it, and 25 gets 2, leaving 20 = 0, 30 = 1, 25 = 2.
    ++ViewportCount;
    viewport->Number = ViewportCount;
    if (!FirstViewport) {
        FirstViewport = viewport;
    } else if (viewport->Handle < FirstViewport->Handle) {
        std::swap(viewport->Number, FirstViewport->Number);
        FirstViewport = viewport;
    }
}

// ---- TTable ----

TTable::TTable()
{
    // The records of a table follow without a 66 pair to announce them, so the flag is set from
    // the start.
    HasChildren = true;
}

void TTable::ReadProperty(TConverter& c)
{
    if (c.Code() != 2)
        return;
    Name = UpperAscii(c.Value());
    if (Name == "LTYPE")
        c.SetSection(TConverter::siLTypes, this);
    else if (Name == "LAYER")
        c.SetSection(TConverter::siLayers, this);
    else if (Name == "STYLE")
        c.SetSection(TConverter::siStyles, this);
    else if (Name == "BLOCK_RECORD")
        c.SetSection(TConverter::siBlockRecords, this);
}

bool TTable::AddEntity(TEntity* entity)
{
    // False tells ReadChild that the entity was not taken, and it detaches it.
    if (entity->IsSeqend())
        return false;
    // A layout registers itself with the converter when it is loaded: no
    // container keeps it.
    if (typeid(*entity) == typeid(TLayout)) // no class derives from a layout
        return true;
    Append(entity);
    return true;
}

std::string TTable::GetEntityName(const TConverter& converter) const
{
    return Name.empty() ? TEntity::GetEntityName(converter) : Name;
}

// Needed whenever children leave the table: the maps hold plain pointers, and Indexed would stand
// past the entries that come next.
void TTable::ResetIndex()
{
    for (TIndex& index : FIndices) {
        index.Map.clear();
        index.Indexed = 0;
    }
}

// Each kind of key has its own index, built on first use. The key is compared as given, so the
// caller must fold its case to suit the kind. A child renamed after it was indexed is still found
// under its old name.
TEntity* TTable::Lookup(TKeyKind kind, std::string_view key)
{
    TIndex& index = FIndices[int(kind)];
    // Children are only ever appended, so the index catches up with the
    // ones added since the last lookup.
    for (; index.Indexed < Children.size(); ++index.Indexed) {
        TEntity* child = Children[index.Indexed];
        std::string childKey;
        bool lastWins = false;
        switch (kind) {
        case TKeyKind::LowerName:
        case TKeyKind::FirstLowerName:
            if (auto* item = dynamic_cast<TPenTableItem*>(child))
                childKey = LowerAscii(item->Name);
            else
                continue;
            // With layers "A" and "a", LowerName finds the second and FirstLowerName the first.
            // The other kinds also keep the first.
            lastWins = kind == TKeyKind::LowerName;
            break;
        case TKeyKind::Handle:
            // The key is the handle in decimal: handle 1F is found as "31".
            childKey = std::to_string(child->Handle);
            break;
        case TKeyKind::BlockName:
        case TKeyKind::UpperBlockName:
            if (auto* block = dynamic_cast<TBlock*>(child))
                childKey = kind == TKeyKind::BlockName ? block->BlockName : UpperAscii(block->BlockName);
            else
                continue;
            break;
        case TKeyKind::Count:
            continue;
        }
        if (lastWins)
            index.Map[childKey] = child;
        else
            index.Map.emplace(std::move(childKey), child);
    }
    const auto it = index.Map.find(std::string(key));
    return it == index.Map.end() ? nullptr : it->second;
}

// ---- TSection ----

void TSection::ReadProperty(TConverter& c)
{
    // Only the first 2 pair names the section; later ones, such as those of header variables, are
    // ignored. The root is never named.
    if (c.Code() != 2 || !Name.empty() || this == c.Root.get())
        return;
    Name = UpperAscii(c.Value());
    if (Name == "TABLES")
        c.SetSection(TConverter::siTables, this);
    else if (Name == "BLOCKS")
        c.SetSection(TConverter::siBlocks, this);
    else if (Name == "ENTITIES") {
        c.SetSection(TConverter::siEntities, this);
        // Restarts the count so that it covers the records from here on.
        c.ReadCount = 0;
    }
}


// The other section must not be this one, since Append would grow the list being walked. Append
// also numbers the viewports anew in this section.
void TSection::TakeChildren(TSection& other)
{
    for (TEntity* child : other.Children)
        Append(child);
    // A plain clear, not ClearChildren, which would delete the entities just moved.
    other.Children.clear();
    other.ViewportCount = -1;
    other.FirstViewport = nullptr;
    other.ResetIndex();
    ResetIndex();
}

// ---- TLayout ----

TLayout::TLayout(bool isModel)
    : LayoutName(isModel ? "Model" : "Layout1"), BlockName(isModel ? "*MODEL_SPACE" : "*PAPER_SPACE")
{
}

void TLayout::ReadProperty(TConverter& c)
{
    // The common codes are handled first, then the layout's own. Each 330 pair overwrites the
    // handle, so the last one stands.
    TEntity::ReadProperty(c);
    if (c.Code() == 1)
        LayoutName = std::string(c.Value());
    else if (c.Code() == 330)
        OwnerHandle = TPairReader::HexValue(TrimBlanks(c.Value()));
}

void TLayout::Loaded(TConverter& c)
{
    // Block is already set when the DWG reader resolved it. Otherwise the owner handle leads to a
    // block record name, and that name to the block.
    if (Block) {
        BlockName = std::string(TrimBlanks(Block->BlockName));
    } else {
        BlockName = std::string(TrimBlanks(c.BlockRecordName(OwnerHandle)));
        Block = c.FindBlockByUpperName(BlockName);
    }
    // From here on a non-null Block means a paper block; BlockName keeps the name it had.
    if (Block && !Block->IsPaperBlock)
        Block = nullptr;
    if (Block) {
        Block->GetBox(Box);
        BoxIsBad = IsBadBox(Box);
    }
    // The model is told by name, because its Block may just have been cleared. Of the rest, a
    // layout with a paper block joins the list, and one without becomes the paper layout.
    if (UpperAscii(BlockName) == "*MODEL_SPACE")
        c.SetModelLayout(this);
    else if (Block)
        c.AddLayout(this);
    else
        c.SetPaperLayout(this);
}

} // namespace orvane::cad
