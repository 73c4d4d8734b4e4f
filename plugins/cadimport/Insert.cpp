/*
 * Reads block references and dimensions from DXF group codes, places their blocks in the drawing
 * and finds the colour and layer their contents are drawn with. ReadProperty gathers the values,
 * then Loaded builds the matrix and box from the block. A block still missing or incomplete leaves
 * Converter set, and GetBox then completes the insert through ResolveBlock. Iterate walks the
 * block's entities with the draw parameters changed for the walk and put back after it; the Parent
 * links it sets are what EffectiveColor and EffectiveLayer follow outward.
 */
#include "plugins/cadimport/Insert.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Xref.h"

#include <algorithm>
#include <cmath>

namespace orvane::cad {

namespace {

// Depth of box completions running through nested inserts on this thread.
thread_local int ResolveDepth = 0;

bool OnLayerZero(const TLayer* layer)
{
    return layer && layer->Name == "0";
}

} // namespace

TInsert::~TInsert()
{
    for (TEntity* attrib : Attribs)
        DestroyEntity(attrib);
}

TEntity* TInsert::GetEntity(int index) const
{
    if (index < 0 || size_t(index) >= Attribs.size())
        return nullptr;
    return Attribs[size_t(index)];
}

void TInsert::SetRotation(float degrees)
{
    Rotation = degrees;
    // Whole turns are taken off before the conversion, so 725 degrees gives the sine and cosine of
    // 5.
    const long double rad = DegToRad(std::fmod((long double)degrees, 360.0L));
    RotCos = double(std::cos(rad));
    RotSin = double(std::sin(rad));
}

// Sets Converter, which tells GetBox that the insert still needs completing. PendingRefs counts a
// lookup that met a missing or unfinished block; a missing block's name is kept for ResolveBlock,
// and the first such name wins.
TBlock* TInsert::FindBlock(TConverter& c, std::string_view name)
{
    Converter = &c;
    if (TBlock* block = c.FindBlockByName(name)) {
        if (block->PendingCount > 0)
            ++c.PendingRefs;
        return block;
    }
    if (PendingName.empty())
        PendingName = std::string(name);
    ++c.PendingRefs;
    return nullptr;
}

void TInsert::ReadProperty(TConverter& c)
{
    Converter = &c;
    TCustomVertex::ReadProperty(c);
    switch (c.Code()) {
    case 2:
        Block = FindBlock(c, c.Value());
        break;
    case 41:
        Scale.X = float(c.FloatValue());
        break;
    case 42:
        Scale.Y = float(c.FloatValue());
        break;
    case 43:
        Scale.Z = float(c.FloatValue());
        break;
    case 50:
        SetRotation(float(c.FloatValue()));
        break;
    case 62:
        InsertColor = ColorFromIndex(c.IntValue());
        break;
    default:
        ReadCoordinate(c, 210, ExtrusionDir);
        break;
    }
}

// On True the insert owns the attribute and destroys it in its destructor. The exact type test is
// what lets FindAttrib cast without checking.
bool TInsert::AddEntity(TEntity* entity)
{
    // Attributes only: a descendant or an ancestor of theirs is refused.
    if (typeid(*entity) != typeid(TAttrib))
        return false;
    Attribs.push_back(entity);
    return true;
}

TEntity* TInsert::FindAttrib(std::string_view tag, TPoint& point) const
{
    for (TEntity* e : Attribs) {
        auto* attrib = static_cast<TAttrib*>(e);
        if (attrib->Tag != tag)
            continue;
        // Outside an expansion Point stays as the caller passed it.
        if (SavedParams)
            point = TransformPoint(attrib->Origin, SavedParams->Matrix);
        return attrib;
    }
    return nullptr;
}

std::string TInsert::GetEntityName(const TConverter& converter) const
{
    std::string name = TEntity::GetEntityName(converter);
    if (Block)
        name += " " + Block->BlockName;
    return name;
}

void TInsert::Loaded(TConverter& c)
{
    Box = EmptyBox();
    // Converter is left as it is: still set after reading, it makes GetBox try again.
    if (!Block || Block->Children.empty() || Block->PendingCount >= 1)
        return;
    if (Block->Xref && std::find(c.Xrefs.begin(), c.Xrefs.end(), Block->Xref) == c.Xrefs.end())
        c.Xrefs.push_back(Block->Xref);
    Converter = nullptr;
    Box = Block->Box;
    // Point is converted in place, so running this part twice would turn it twice; with Converter
    // cleared, GetBox does not come back here.
    if (ExtrusionDir != TPoint{0, 0, 1})
        OCSToWCS(Point, ExtrusionDir);
    // The left matrix applies first: base point to the origin, scale, extrusion and rotation, then
    // the move to Point. With base point X 10, scale 2, no rotation and Point X 100, a block point
    // at X 15 lands at 5 * 2 + 100 = 110.
    Matrix = MultiplyMatrix(ScaleTranslateMatrix({1, 1, 1}, {-Block->BasePoint.X, -Block->BasePoint.Y, -Block->BasePoint.Z}),
                            ScaleTranslateMatrix(Scale, {0, 0, 0}));
    Matrix = MultiplyMatrix(Matrix, ExtrusionMatrix(ExtrusionDir, Rotation));
    Matrix = MultiplyMatrix(Matrix, ScaleTranslateMatrix({1, 1, 1}, Point));
    if (Box.Left <= Box.Right && Box.Bottom <= Box.Top) {
        const TBox b = Box;
        Box = EmptyBox();
        // All eight corners are carried over, because after a turn any of them can become an
        // extreme.
        for (const float x : {b.Left, b.Right})
            for (const float y : {b.Bottom, b.Top})
                for (const float z : {b.Z1, b.Z2})
                    ExpandBox(Box, TransformPoint({x, y, z}, Matrix));
        for (TEntity* attrib : Attribs) {
            TBox ab;
            attrib->GetBox(ab);
            UnionBox(Box, ab);
        }
    }
    if (!Layer)
        Layer = c.GetLayer("0");
}

void TInsert::ResolveBlock(TConverter& c)
{
    // Cleared first, so that a GetBox coming back to this insert while its block is being finished
    // returns the present box instead of recursing.
    Converter = nullptr;
    // Blocks that refer forward to one another complete through each other;
    // a chain deeper than any drawing needs keeps its inner boxes empty.
    if (ResolveDepth >= MaxInsertDepth)
        return;
    ++ResolveDepth;
    struct TLeave {
        ~TLeave() { --ResolveDepth; }
    } leave;
    if (!PendingName.empty()) {
        Block = FindBlock(c, PendingName);
        Converter = nullptr;
        PendingName.clear();
    }
    if (Block)
        Block->FinishBlock();
    Loaded(c);
}

void TInsert::GetBox(TBox& box)
{
    if (Converter)
        ResolveBlock(*Converter);
    box = Box;
}

void TInsert::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    if (!c.ExpandInserts || !Block) {
        proc(userData, *this);
        return;
    }
    TDrawParams* params = c.DrawParams;
    if (!params)
        return;
    // A block that inserts itself, directly or through others, is drawn
    // once: an insert whose block is already being expanded is skipped, as
    // is one nested deeper than any drawing needs or past the walk's budget.
    int depth = 0;
    // The count is of the inserts around this one: with 63 it still runs as the 64th, with 64 it
    // is skipped.
    for (const TInsert* outer = params->Insert; outer; outer = outer->Parent) {
        if (outer->Block == Block || ++depth >= MaxInsertDepth)
            return;
    }
    if (!c.ChargeInsertExpansion())
        return;
    Expanding = true;
    const TDrawParams saved = *params;
    const TDrawParams* previousSaved = SavedParams;
    // The copy lives in this call's frame, so SavedParams must be put back on every way out, a
    // throwing walk included.
    SavedParams = &saved;
    Parent = const_cast<TInsert*>(params->Insert);
    params->Matrix = MultiplyMatrix(Matrix, params->Matrix);
    params->Insert = this;
    params->ScaleX = 0;
    params->ScaleY = 0;
    params->InsertColor = InsertColor;
    // Called here with Expanding true, and again after the walk with Expanding false and the
    // parameters restored. A walk that throws gets no second call.
    if (c.OnInsert)
        c.OnInsert(c, *this);
    const bool blockSpace = Block->PaperSpace;
    const auto restore = [&] {
        Block->PaperSpace = blockSpace;
        SavedParams = previousSaved;
        *params = saved;
        Parent = const_cast<TInsert*>(saved.Insert);
        Expanding = false;
    };
    // Other inserts may use the same block, so it takes this insert's space only for the walk.
    Block->PaperSpace = PaperSpace;
    try {
        c.IterateContainer(*Block, proc, userData);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (c.OnInsert)
        c.OnInsert(c, *this);
}

// Maps a dimension's codes to those of an insert. Codes 12, 22 and 32 become the insertion point
// 10, 20 and 30, while the dimension's own 10, 20 and 30 move to 18, 28 and 36, which the second
// switch drops. Scale codes are dropped too, so the scale stays 1.
void TDimension::ReadProperty(TConverter& c)
{
    int code = c.Code();
    switch (code) {
    case 10:
        code = 18;
        break;
    case 12:
        code = 10;
        break;
    case 20:
        code = 28;
        break;
    case 22:
        code = 20;
        break;
    case 30:
        code = 36;
        break;
    case 32:
        code = 30;
        break;
    default:
        break;
    }
    if (code == 54) {
        Rotation = float(c.FloatValue());
        return;
    }
    switch (code) {
    case 2:
    case 8:
    case 10:
    case 20:
    case 30:
    case 62:
    case 67:
    case 210:
    case 220:
    case 230: {
        // TInsert reads the code from the converter, so the mapped one is lent to it for the call.
        const int saved = c.Pairs.Code;
        c.Pairs.Code = code;
        TInsert::ReadProperty(c);
        c.Pairs.Code = saved;
        break;
    }
    default:
        break;
    }
}

int32_t EffectiveColor(const TEntity& entity, const TInsert* insert)
{
    int32_t color = clDefaultColor;
    entity.OwnColor(color);
    if (color < 0)
        color = clDefaultColor;
    const TLayer* layer = entity.Layer;
    if (!layer)
        return color;
    if (color == clByLayer || color == clByBlock) {
        if (!insert || (color == clByLayer && !OnLayerZero(layer))) {
            if (color == clByLayer)
                color = layer->Pen.Color;
        } else {
            // Goes outward while the colour is by block, or by layer on layer "0". A by-block line
            // in a by-layer insert on "0", itself inside a by-layer insert on a red layer "WALL",
            // comes out red.
            for (const TInsert* ins = insert; ins; ins = ins->Parent) {
                color = ins->InsertColor;
                const TLayer* insertLayer = ins->Layer;
                const bool goesOn = color == clByBlock || (color == clByLayer && OnLayerZero(insertLayer));
                if (!goesOn) {
                    if (color == clByLayer && insertLayer)
                        color = insertLayer->Pen.Color;
                    break;
                }
                if (!ins->Parent && color == clByLayer && insertLayer)
                    color = insertLayer->Pen.Color;
            }
        }
    }
    if (color == clByLayer || color == clByBlock || color < 0)
        color = clDefaultColor;
    return color;
}

// An entity on a named layer keeps it, except directly inside a dimension, whose layer overrides
// it. Otherwise the nearest insert on a layer other than "0" decides, and failing that the
// outermost insert's layer, which may be null.
TLayer* EffectiveLayer(const TEntity& entity, const TInsert* insert)
{
    const bool fromInsert = insert && ((!entity.Layer || OnLayerZero(entity.Layer)) ||
                                       typeid(*insert) == typeid(TDimension));
    if (!fromInsert)
        return entity.Layer;
    const TInsert* ins = insert;
    for (; ins; ins = ins->Parent) {
        if (ins->Layer && !OnLayerZero(ins->Layer))
            return ins->Layer;
        if (!ins->Parent)
            break;
    }
    return ins ? ins->Layer : nullptr;
}

} // namespace orvane::cad
