/*
 * Keeps one drawing model alive from reading to drawing. Load empties the model, passes the
 * converter to the root section to read the text, and frees the converter at the end if its last
 * reference went meanwhile. Three sections exist from construction, so lookups work before the
 * text has delivered its own; InstallSection swaps those in and carries the children over. Layers,
 * Styles, LTypes and BlockRecords only point at tables and must be dropped when their table leaves
 * the tree. ComputeExtents then sizes the layouts and IterateEntities walks the entities. Header
 * values are searched in the text on demand and cached.
 */
#include "plugins/cadimport/Converter.h"

#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Lines.h"
#include "plugins/cadimport/TableEntries.h"

#include <algorithm>
#include <exception>
#include <new>

namespace orvane::cad {

// Layers made by GetLayer keep a plain pointer to this object, so it must outlive them; a
// function-local static does, and it is built on first use.
TLines& ContinuousLines()
{
    static TLines lines;
    return lines;
}

TConverter::TConverter()
{
    for (int i = 0; i < 3; ++i) {
        // The placeholder pointer records that this section was made here and not read, which lets
        // InstallSection delete it once a read section has taken its children.
        FSections[i] = FPlaceholders[i] = new TSection;
        FSections[i]->HeldByConverter = true;
    }
    // Model before paper: the layouts are told apart by position, 0 for the model and 1 for the
    // paper, and SetPaperLayout would otherwise create a model layout of its own.
    SetModelLayout(new TLayout(true));
    SetPaperLayout(new TLayout(false));
    CreateRoot();
}

TConverter::~TConverter()
{
    // Clear has to come first because it works through FSections and the root. It also takes the
    // held sections off the root's list, so the root can go after them without reaching freed
    // sections.
    Clear();
    for (TSection*& section : FSections) {
        delete section;
        section = nullptr;
    }
    Root.reset();
    for (TLayout* layout : Layouts)
        delete layout;
    Layouts.clear();
}

void TConverter::CreateRoot()
{
    Root = std::make_unique<TSection>();
}

void TConverter::MakeDrawingTables()
{
    if (!Root || !TablesSection())
        return;
    auto make = [&](int index, const char* name) {
        auto* table = new TTable;
        table->Name = name;
        // A refused table belongs to nobody, so it is deleted and its index stays unset.
        if (!TablesSection()->AddEntity(table)) {
            delete table;
            return;
        }
        SetSection(index, table);
    };
    if (!LTypes)
        make(siLTypes, "LTYPE");
    if (!Layers)
        make(siLayers, "LAYERS");
    if (!Styles)
        make(siStyles, "STYLE");
    TablesSection()->Name = "TABLES";
    BlocksSection()->Name = "BLOCKS";
    EntitiesSection()->Name = "ENTITIES";
    // The root lists the sections but does not own them. The search keeps a second call from
    // listing one twice.
    auto& roots = Root->Children;
    for (TSection* s : {TablesSection(), BlocksSection(), EntitiesSection()})
        if (std::find(roots.begin(), roots.end(), s) == roots.end())
            roots.push_back(s);
}

void TConverter::Release()
{
    // At zero references the object can't be deleted during a load, because Load is still running
    // on it. The text is cut short instead, and Load deletes the converter on its way out.
    if (RefCount > 0)
        --RefCount;
    if (RefCount > 0)
        return;
    if (Loading)
        AbortText();
    else
        delete this;
}

void TConverter::AbortText()
{
    // Entities keep offsets into the text, so it stays; the read sees its end.
    Pairs.TextEnd = Pairs.ReadPos;
}

void TConverter::Clear()
{
    HighChars = 0;
    LowChars = 0;
    EntityCount = 0;
    View3D = false;
    for (TSection* section : FSections) {
        section->ClearChildren();
        section->ResetIndex();
    }
    if (Root) {
        auto& children = Root->Children;
        // Sections held by the converter leave the root's list before the root is emptied, since
        // FSections goes on pointing at them and they are used again by the next load.
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](TEntity* e) { return e->HeldByConverter; }),
                       children.end());
        Root->ClearChildren();
        Root->ResetIndex();
    }
    // The tables lived in the TABLES section just emptied.
    Layers = nullptr;
    Styles = nullptr;
    LTypes = nullptr;
    BlockRecords = nullptr;
    // The blocks went with the BLOCKS section, so the layouts must let go of them. The first two
    // layouts stay as objects, and those added after them are deleted.
    for (TLayout* layout : Layouts)
        layout->Block = nullptr;
    while (Layouts.size() > 2) {
        delete Layouts.back();
        Layouts.pop_back();
    }
    ImageDefs.clear();
    Xrefs.clear();
    XrefImages.clear();
    FDetached.clear();
    // Sections replaced by later ones: emptied first, as they may list one
    // another, then freed.
    for (TSection* section : FRetired)
        section->ClearChildren();
    for (TSection* section : FRetired)
        delete section;
    FRetired.clear();
    FHeaderCache.clear();
    PaperModeCache = -1;
    PendingRefs = 0;
    ActiveVPortRead = false;
    HatchWork = 0;
    // Load calls Clear before OnBeginLoad, so a limit set before Load is lost, while one set in
    // that callback holds for the read.
    HatchWorkLimit = -1;
}

void TConverter::Load()
{
    Clear();
    Loading = true;
    // Zero marks the scale as not looked up yet, so GetLTScale searches the new text.
    LTScaleCache = 0;
    Pairs.SetText(Text);
    if (OnBeginLoad)
        OnBeginLoad(*this);
    bool finished = false;
    try {
        try {
            Root->Read(*this);
        } catch (const std::bad_alloc&) {
            // Running out of memory passes through unchanged; other standard exceptions are
            // wrapped with the line number and value at which the read stopped.
            throw;
        } catch (const std::exception& e) {
            // The cause stays nested: its kind says what went wrong (a
            // number that does not parse, a hatch that cannot be laid out).
            std::throw_with_nested(EDxfReadError(DxfReadErrorText(Pairs.LineNo, Pairs.Value, e.what())));
        }
        if (OnEndLoad)
            OnEndLoad(*this);
        // A view direction of (0, 0, 1) looks straight down and leaves this false; (1, 0, 1) sets
        // it. It is skipped when nobody holds the converter any more.
        if (RefCount > 0)
            View3D = ViewDir.X != 0 || ViewDir.Y != 0;
        finished = true;
    } catch (...) {
        // Loading is reset before the reference test, and after the delete only the rethrow
        // follows, which touches no member.
        Loading = false;
        if (RefCount == 0)
            delete this;
        throw;
    }
    (void)finished;
    Loading = false;
    // A callback may have released the last reference during the load. The object is then gone
    // when Load returns, so such a caller must not use it again.
    if (RefCount == 0)
        delete this;
}

TTable* TConverter::GetSection(int index) const
{
    switch (index) {
    case siTables:
    case siBlocks:
    case siEntities:
        return FSections[index];
    case siLTypes:
        return LTypes;
    case siLayers:
        return Layers;
    case siStyles:
        return Styles;
    case siBlockRecords:
        return BlockRecords;
    default:
        return nullptr;
    }
}

void TConverter::SetSection(int index, TTable* table)
{
    switch (index) {
    case siTables:
    case siBlocks:
    case siEntities: {
        auto* section = dynamic_cast<TSection*>(table);
        // Without this check a plain table under a section index would go on as a null section.
        if (!section)
            throw std::bad_cast();
        InstallSection(index, section);
        break;
    }
    case siLTypes:
        LTypes = table;
        break;
    case siLayers:
        Layers = table;
        break;
    case siStyles:
        Styles = table;
        break;
    case siBlockRecords:
        BlockRecords = table;
        break;
    default:
        break;
    }
}

void TConverter::InstallSection(int index, TSection* section)
{
    // Installing the section already in place does nothing; going on would move its children into
    // itself and then retire it while still in use.
    TSection* old = FSections[index];
    if (old == section)
        return;
    // Whatever was made before this section was read (a LAYER table made on
    // demand by earlier entities, an earlier section of the same name) is
    // referred to from the tree: it moves into the new section.
    section->TakeChildren(*old);
    section->HeldByConverter = true;
    FSections[index] = section;
    // A placeholder can be deleted at once, as its children have moved. A section that was itself
    // installed earlier goes to FRetired and lives until Clear.
    if (old == FPlaceholders[index]) {
        FPlaceholders[index] = nullptr;
        delete old;
    } else {
        // An earlier section of the file stays the converter's: it may be
        // listed by a container, or by none (its parent refused it), or still
        // be read.
        FRetired.push_back(old);
    }
}

void TConverter::Detach(TEntity* entity)
{
    // Held sections are left alone because the converter already decides when they are freed.
    if (!entity || entity->HeldByConverter)
        return;
    // The table pointers are compared with the entity itself. If it was the layer table, Layers
    // becomes null and the next GetLayer makes a fresh one.
    ForgetEntity(entity);
    // A record that closes a list holds nothing anyone refers to.
    if (entity->IsSeqend() && entity->GetCount() == 0) {
        delete entity;
        return;
    }
    FDetached.emplace_back(entity);
}

void TConverter::ForgetEntity(const TEntity* entity)
{
    if (Layers == entity)
        Layers = nullptr;
    if (Styles == entity)
        Styles = nullptr;
    if (LTypes == entity)
        LTypes = nullptr;
    if (BlockRecords == entity)
        BlockRecords = nullptr;
}

int TConverter::SectionCount(int index) const
{
    const TTable* table = GetSection(index);
    return table ? table->GetCount() : 0;
}

TEntity* TConverter::Entity(int index) const
{
    return EntitiesSection()->GetEntity(index);
}

TLayer* TConverter::LayerAt(int index) const
{
    return Layers ? dynamic_cast<TLayer*>(Layers->GetEntity(index)) : nullptr;
}

namespace {

// The entry of Name in Table (made on demand in the TABLES section): the
// last one whose name matches ignoring ASCII case, or a new one appended.
template <typename T>
T* FindOrMakeEntry(TConverter& c, TTable*& table, const char* tableName, std::string_view name,
                   void (*init)(T&) = nullptr)
{
    // The table parameter is a reference to the converter's own pointer, so a table made here is
    // at once the one later lookups use.
    if (!table) {
        table = c.AddChild<TTable>(*c.TablesSection());
        table->Name = tableName;
    }
    if (auto* entry = dynamic_cast<T*>(table->Lookup(TTable::TKeyKind::LowerName, LowerAscii(name))))
        return entry;
    // The entry keeps the spelling of the first request: after "Walls", a request for "WALLS"
    // finds the same entry, still named "Walls". An entry of another class under that name doesn't
    // count as a match.
    auto* entry = new T;
    entry->Name = std::string(name);
    if (init)
        init(*entry);
    table->AddEntity(entry);
    return entry;
}

} // namespace

TLayer* TConverter::GetLayer(std::string_view name)
{
    // A layer made here draws continuous lines.
    return FindOrMakeEntry<TLayer>(*this, Layers, "LAYER", name, [](TLayer& l) { l.Lines = &ContinuousLines(); });
}

TStyle* TConverter::GetStyle(std::string_view name)
{
    return FindOrMakeEntry<TStyle>(*this, Styles, "STYLE", name);
}

TLineType* TConverter::FindLineType(std::string_view name)
{
    // Unlike GetLayer and GetStyle this makes nothing, so callers must expect null for an unknown
    // name.
    if (!LTypes)
        return nullptr;
    return dynamic_cast<TLineType*>(LTypes->Lookup(TTable::TKeyKind::FirstLowerName, LowerAscii(name)));
}

TLines* TConverter::LineTypeLines(std::string_view name)
{
    TLineType* lineType = FindLineType(name);
    // The pattern stays owned by its line type; the pointer is good only as long as that entry
    // lives.
    return lineType ? lineType->Lines.get() : nullptr;
}

std::string TConverter::BlockRecordName(int64_t handle)
{
    if (!BlockRecords)
        return {};
    // Handles are looked up as decimal text, so 0x1F is searched as "31". The name comes back
    // upper-cased, the form FindBlockByUpperName takes, and is empty when no record matches.
    auto* record = dynamic_cast<TPenTableItem*>(BlockRecords->Lookup(TTable::TKeyKind::Handle, std::to_string(handle)));
    return record ? UpperAscii(record->Name) : std::string();
}

TBlock* TConverter::FindBlockByName(std::string_view name)
{
    return static_cast<TBlock*>(BlocksSection()->Lookup(TTable::TKeyKind::BlockName, name));
}

TBlock* TConverter::FindBlockByUpperName(std::string_view upperName)
{
    return static_cast<TBlock*>(BlocksSection()->Lookup(TTable::TKeyKind::UpperBlockName, upperName));
}

void TConverter::EntityLoaded(TEntity* entity)
{
    // The count follows Loaded, so an entity whose Loaded throws is not counted. ProgressTotal
    // uses the count once the load is over.
    entity->Loaded(*this);
    ++EntityCount;
}

// ---- layouts ----

TLayout* TConverter::Layout(int index) const
{
    if (index < 0 || size_t(index) >= Layouts.size())
        return nullptr;
    return Layouts[size_t(index)];
}

void TConverter::SetModelLayout(TLayout* layout)
{
    // The converter takes ownership of the layout and deletes the one it replaces. Passing the
    // current one again must return early, or it would be deleted and then reinserted.
    if (!Layouts.empty()) {
        if (Layouts[0] == layout)
            return;
        delete Layouts[0];
        Layouts.erase(Layouts.begin());
    }
    Layouts.insert(Layouts.begin(), layout);
}

void TConverter::SetPaperLayout(TLayout* layout)
{
    if (!Layouts.empty()) {
        if (Layouts.size() > 1) {
            if (Layouts[1] == layout)
                return;
            delete Layouts[1];
            Layouts.erase(Layouts.begin() + 1);
        }
    } else {
        // With an empty list a model layout is made first, so that the paper layout lands at index
        // 1.
        Layouts.push_back(new TLayout(true));
    }
    Layouts.insert(Layouts.begin() + 1, layout);
}

void TConverter::AddLayout(TLayout* layout)
{
    Layouts.push_back(layout);
}

void TConverter::RemoveEmptyLayouts(bool dropPaper)
{
    // The test comes before the decrement: with five layouts the loop sees 4, 3 and 2, never the
    // model or the paper. Going backwards, an erase shifts only layouts already checked.
    for (size_t i = Layouts.size(); i-- > 2;) {
        if (Layouts[i]->BoxIsBad) {
            delete Layouts[i];
            Layouts.erase(Layouts.begin() + std::ptrdiff_t(i));
        }
    }
    // Dropping the paper layout moves any later layout down to index 1.
    if (dropPaper && Layouts.size() > 1) {
        delete Layouts[1];
        Layouts.erase(Layouts.begin() + 1);
    }
}

TEntity* TConverter::ImageDef(int index) const
{
    if (index < 0 || size_t(index) >= ImageDefs.size())
        return nullptr;
    return ImageDefs[size_t(index)];
}

// ---- extents and header ----

namespace {

void WidenBox(TBox& box, const TBox& by)
{
    box.Left = std::min(box.Left, by.Left);
    box.Bottom = std::min(box.Bottom, by.Bottom);
    box.Z1 = std::min(box.Z1, by.Z1);
    box.Right = std::max(box.Right, by.Right);
    box.Top = std::max(box.Top, by.Top);
    box.Z2 = std::max(box.Z2, by.Z2);
}

} // namespace

void TConverter::ComputeExtents()
{
    const TBox m = Layouts.empty() ? EmptyBox() : Layouts[0]->Box;
    const bool hasPaper = Layouts.size() > 1;
    const TBox p = hasPaper ? Layouts[1]->Box : EmptyBox();
    // The qualifier is needed because inside the class the plain name means the member being
    // assigned.
    ViewMatrix = cad::ViewMatrix(ViewDir, ViewTwist);
    TBox model = EmptyBox();
    TBox paper = EmptyBox();
    ForEachEntity(EntitiesSection()->Children, [&](TEntity* child) {
        if (!child->OnDraw || child->SkipInExtents())
            return;
        // Entities on layer "0" count towards the extents even when that layer is not visible; on
        // other layers an invisible layer leaves them out.
        if (child->Layer && child->Layer->Name != "0" && !child->Layer->GetVisible())
            return;
        TBox b;
        child->GetBox(b);
        UnionBox(child->PaperSpace ? paper : model, b);
    });
    // The box a layout already had can only be widened by the entities, never narrowed.
    WidenBox(model, m);
    if (hasPaper)
        WidenBox(paper, p);
    if (!Layouts.empty())
        Layouts[0]->Box = model;
    if (hasPaper)
        Layouts[1]->Box = paper;
    // When neither the paper entities nor the layout gave a usable box, the paper layout goes, and
    // LayoutCount may fall below the two that PaperSpaceMode asks for.
    RemoveEmptyLayouts(IsBadBox(paper));
}

std::string TConverter::FindHeaderVar(std::string_view name, int code)
{
    std::string key(name);
    // The separator keeps name and code apart: without it "$A1" with code 0 and "$A" with code 10
    // would share the key "$A10".
    key += '\x01';
    key += std::to_string(code);
    if (const auto it = FHeaderCache.find(key); it != FHeaderCache.end())
        return it->second;
    std::string value;
    const size_t at = name.empty() ? std::string::npos : std::string_view(Text).find(name);
    if (at != std::string::npos) {
        TPairReader lines(Text);
        lines.ReadPos = at;
        // Skips the rest of the name's own line, so the loop starts on a code line. For
        // "$LTSCALE", "40", "2.5" and code 40 it reads 40, then returns "2.5".
        lines.ReadLine();
        while (lines.ReadPos < lines.TextEnd) {
            lines.Value = lines.ReadLine();
            int lineCode = 0;
            try {
                lineCode = lines.IntValue();
            } catch (const EConvertError&) {
                // A code line that is not a number is taken as 0 and so ends the search.
                lineCode = 0;
            }
            if (lineCode == 0 || lineCode == 9)
                break;
            const std::string_view line = lines.ReadLine();
            if (lineCode == code) {
                value = std::string(line);
                break;
            }
        }
    }
    // Misses are cached as empty strings too, so an absent variable costs one search of the text.
    FHeaderCache.emplace(std::move(key), value);
    return value;
}

int TConverter::PaperSpaceMode()
{
    // The answer is kept until Clear, including the test for two layouts, so a call made before
    // the layouts are settled fixes it too early.
    if (PaperModeCache < 0) {
        const std::string text = FindHeaderVar("$TILEMODE", 70);
        int tileMode = 1;
        TPairReader value;
        value.Value = text;
        try {
            tileMode = value.IntValue();
        } catch (const EConvertError&) {
            tileMode = 1;
        }
        PaperModeCache = tileMode == 0 && LayoutCount() >= 2 ? 1 : 0;
    }
    return PaperModeCache;
}

long double TConverter::GetLTScale()
{
    if (LTScaleCache == 0) {
        const std::string text = FindHeaderVar("$LTSCALE", 40);
        long double scale = 0;
        if (!TrimBlanks(text).empty()) {
            // The header is written with a point; a comma is no separator here.
            if (text.find(',') != std::string::npos)
                throw EConvertError("'" + text + "' is not a valid floating point value");
            TPairReader value;
            value.Value = text;
            scale = value.FloatValue();
        }
        // A missing or zero scale becomes 1, which also keeps the cache from staying at its "not
        // looked up" value. When the text doesn't convert, the cache stays 0 and the next call
        // raises again.
        LTScaleCache = scale == 0 ? 1.0L : scale;
    }
    return LTScaleCache;
}

void TConverter::ResegmentChildren(TGroup& group, bool circles)
{
    // Calls Loaded directly, since EntityLoaded would count each child a second time.
    ForEachEntity(group.Children, [&](TEntity* child) {
        if (circles ? child->UsesCircleSegments() : child->UsesSplineSegments())
            child->Loaded(*this);
    });
}

void TConverter::SetCircleSegments(int count)
{
    // Stored before the children are rebuilt, because TCircle::Loaded takes its segment count from
    // here.
    CircleSegments = count;
    ResegmentChildren(*EntitiesSection(), true);
    ForEachEntity(BlocksSection()->Children, [&](TEntity* child) {
        if (auto* block = dynamic_cast<TBlock*>(child))
            ResegmentChildren(*block, true);
    });
}

void TConverter::SetSplineSegments(int count)
{
    SplineSegments = count;
    ResegmentChildren(*EntitiesSection(), false);
    ForEachEntity(BlocksSection()->Children, [&](TEntity* child) {
        if (auto* block = dynamic_cast<TBlock*>(child))
            ResegmentChildren(*block, false);
    });
}

// ---- the walk ----

void TConverter::IterateEntities(TDrawParams& params, TEntityProc proc, void* userData)
{
    DrawParams = &params;
    params.Insert = nullptr;
    params.InsertColor = clByLayer;
    params.ScaleX = 0;
    params.ScaleY = 0;
    // Each walk starts with the full allowance of insert expansions.
    FExpansions = 0;
    IterateContainer(*EntitiesSection(), proc, userData);
}

void TConverter::IterateContainer(TGroup& container, TEntityProc proc, void* userData)
{
    // The exact type is compared, so classes derived from TSection take the other path. In a plain
    // section each child is chosen by its own paper flag; elsewhere the container's flag decides
    // for all.
    if (typeid(container) == typeid(TSection)) {
        ForEachEntity(container.Children, [&](TEntity* child) {
            if (child->PaperSpace == PaperSpace)
                child->Iterate(*this, proc, userData);
        });
        return;
    }
    if (container.PaperSpace != PaperSpace)
        return;
    ForEachEntity(container.Children, [&](TEntity* child) {
        // The child takes on the container's paper flag for the length of its own walk and then
        // gets its own back, as the entities stay in the tree and may be walked again.
        const bool saved = child->PaperSpace;
        child->PaperSpace = container.PaperSpace;
        child->Iterate(*this, proc, userData);
        child->PaperSpace = saved;
    });
}

void TConverter::CountTextBytes(std::string_view text)
{
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0xB0 to 0xBF and 0xE0 to 0xEF count for neither side. IsOemText needs more low
        // than high bytes, so plain ASCII, with none of either, is not OEM.
        if ((b >= 0xC0 && b <= 0xDF) || b >= 0xF0)
            ++HighChars;
        else if (b >= 0x80 && b <= 0xAF)
            ++LowChars;
    }
}

int64_t TConverter::ProgressTotal() const
{
    // Measured in bytes of text during a load and in entities afterwards; at least 1, so it can
    // serve as a divisor.
    const int64_t total = Loading ? int64_t(Text.size()) : int64_t(EntityCount);
    return std::max<int64_t>(total, 1);
}

int64_t TConverter::ProgressPosition() const
{
    return Text.empty() ? 0 : int64_t(std::min(Pairs.ReadPos, Text.size()));
}

} // namespace orvane::cad
