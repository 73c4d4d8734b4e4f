/*
 * Lets a host read and change figures it knows only by handle. A call looks up the live figure,
 * narrows it to the class it needs and acts on it; a missing figure or a wrong class gives a
 * default value or no action. Fields go through one table: Get runs a row's reader, and Set
 * converts the value to the kind of the row's default before the row's writer sees it. Changes to
 * figures run inside the model's CommitUnrecorded, mostly by way of write, and many of them return
 * whether they applied. Selecting figures and saving a bitmap bypass that step.
 */
#include "hostapi/FigureAdapter.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "figures/WMFObject.h"
#include "platform/BmpFile.h"
#include "platform/Region.h"
#include "platform/RichText.h"
#include "platform/Round.h"

#include <array>
#include <stdexcept>
#include <type_traits>

namespace orvane {

namespace {

// Accepts null, so the result of LiveFigure can be passed straight in. A figure of a class derived
// from T matches as well.
template <typename T>
T* as(TFigure* figure)
{
    return figure ? dynamic_cast<T*>(figure) : nullptr;
}

// Use on Figure as an A or else as a B (two classes with the same fields
// that share no base declaring them); false for any other figure.
template <typename A, typename B, typename Use>
bool onEither(TFigure& figure, Use use)
{
    // A is tried first, and a match ends the search, so Use runs at most once. Use is a generic
    // lambda, compiled once for each class, which lets the same field name reach two unrelated
    // declarations.
    if (A* a = as<A>(&figure)) {
        use(*a);
        return true;
    }
    if (B* b = as<B>(&figure)) {
        use(*b);
        return true;
    }
    return false;
}

// Segments are numbered from 1, so n = 1 is Segments[0]; 0 and numbers past the count give null.
// The pointer leads into the polyline's own list, so use it before anything changes that list.
TPlSegment* segmentOf(TFigure* figure, int n)
{
    auto* polyline = as<TPolyline>(figure);
    if (!polyline || n < 1 || n > polyline->SegmentCount())
        return nullptr;
    return &polyline->Segments[size_t(n - 1)];
}

// Other style bits stay as they are. The text is marked changed even when the bit already had the
// wanted value.
void setStyleBit(TText& text, int bit, bool value)
{
    if (value)
        text.Font.Style |= bit;
    else
        text.Font.Style &= ~bit;
    text.MarkChanged();
}

// Searches the figure and its children to any depth and stops at the first match. Region 0 would
// match a figure that has no region, so callers must refuse 0 beforehand.
bool ownsRegion(const TFigure& figure, HRGN region)
{
    if (figure.RgnHandle == region)
        return true;
    for (const auto& child : figure.Children)
        if (ownsRegion(*child, region))
            return true;
    return false;
}

// std::get throws when the value is of another kind. The writers can rely on it because Set
// converts the value first; a direct caller of a row's writer must do the same.
int64_t asInteger(const TFieldValue& v)
{
    return std::get<int64_t>(v);
}

double asReal(const TFieldValue& v)
{
    return std::get<double>(v);
}

const std::string& asText(const TFieldValue& v)
{
    return std::get<std::string>(v);
}

// ---- row makers ------------------------------------------------------------------------------------

template <typename T>
struct TMemberOf;
// Takes a member pointer's type apart into class and field type. An inherited member keeps its
// declaring class: &TText::PenColor, declared in TFigure, yields TFigure, so such rows must name
// TText themselves.
template <typename C, typename T>
struct TMemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

// A field's value in the kind the table carries it.
template <typename T>
TFieldValue toValue(const T& field)
{
    // Strings and types that convert to a string are tested first. Of the rest, floating-point
    // fields become double, and flags, enums and integers become int64_t, so true is carried as 1.
    if constexpr (std::is_same_v<T, std::string>)
        return field;
    else if constexpr (std::is_convertible_v<const T&, const std::string&>)
        return std::string(static_cast<const std::string&>(field));
    else if constexpr (std::is_floating_point_v<T>)
        return double(field);
    else
        return int64_t(field);
}

// The reverse of toValue, with the same order of tests. v must already be in the kind that toValue
// would give for T.
template <typename T>
T fromValue(const TFieldValue& v)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_convertible_v<const T&, const std::string&>)
        return T(asText(v));
    else if constexpr (std::is_floating_point_v<T>)
        return T(asReal(v));
    else if constexpr (std::is_same_v<T, bool>)
        return asInteger(v) != 0;
    else
        return T(asInteger(v));
}

// Reads the plain field Member of the figures of class C (by default the
// class that declares it; a field declared in TFigure but meant for one
// class names the class).
template <auto Member, typename C = typename TMemberOf<decltype(Member)>::Class>
bool readField(const TFigureAdapter&, TFigure& figure, TFieldValue& v)
{
    // For a figure of another class v stays untouched, and the false result makes Get return the
    // row's default.
    C* owner = as<C>(&figure);
    if (owner)
        v = toValue(owner->*Member);
    return owner != nullptr;
}

// Writes the plain field Member of the figures of its class.
template <auto Member>
bool writeField(TFigureAdapter&, TFigure& figure, const TFieldValue& v)
{
    using M = TMemberOf<decltype(Member)>;
    // Stores the value and does nothing else. A field whose change must also mark the figure, as
    // the text fields do, needs its own writer in the table.
    auto* owner = as<typename M::Class>(&figure);
    if (owner)
        owner->*Member = fromValue<typename M::Type>(v);
    return owner != nullptr;
}

// A flag of every figure kept as a bit (no member pointer reaches it).
#define ORVANE_FLAG_FIELD(field)                                                                             \
    [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {                                                  \
        v = int64_t(f.field);                                                                                \
        return true;                                                                                         \
    },                                                                                                       \
        [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {                                              \
            f.field = asInteger(v) != 0;                                                                     \
            return true;                                                                                     \
        }

// A style bit of a text's font.
template <int Bit>
bool readStyleBit(const TFigureAdapter&, TFigure& figure, TFieldValue& v)
{
    // The comparison turns the masked bit into 0 or 1, whatever the bit's own value is.
    const TText* t = as<TText>(&figure);
    if (t)
        v = int64_t((t->Font.Style & Bit) != 0);
    return t != nullptr;
}

template <int Bit>
bool writeStyleBit(TFigureAdapter&, TFigure& figure, const TFieldValue& v)
{
    TText* t = as<TText>(&figure);
    if (t)
        setStyleBit(*t, Bit, asInteger(v) != 0);
    return t != nullptr;
}

// A field of ellipses and elliptic arcs, or of arcs and elliptic arcs.
#define ORVANE_EITHER_FIELD(A, B, field, kind)                                                               \
    [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {                                                  \
        return onEither<A, B>(f, [&](auto& e) { v = kind(e.field); });                                       \
    }

// The field table, in the order of TFigureField. A reader gives false for a
// figure without the field; a writer leaves such a figure alone.
const std::array<TFigureFieldRow, 41> Rows = {{
    // ---- any figure ----
    {TFigureField::Name, "Name", std::string(), readField<&TFigure::Name>, nullptr},
    {TFigureField::ClassName, "Class", std::string(), readField<&TFigure::ClassNameText>, nullptr},
    {TFigureField::PointCount, "PointCount", int64_t(0), readField<&TFigure::PointCount>, nullptr},
    {TFigureField::Radius, "Radius", 0.0, readField<&TFigure::Radius>, nullptr},
    {TFigureField::PenColor, "PenColor", int64_t(0), readField<&TFigure::PenColor>,
     writeField<&TFigure::PenColor>},
    {TFigureField::BrushColor, "BrushColor", int64_t(0), readField<&TFigure::BrushColor>,
     writeField<&TFigure::BrushColor>},
    {TFigureField::PenStyle, "PenStyle", int64_t(psClear), readField<&TFigure::PenStyle>,
     writeField<&TFigure::PenStyle>},
    {TFigureField::BrushStyle, "BrushStyle", int64_t(bsClear), readField<&TFigure::BrushStyle>,
     writeField<&TFigure::BrushStyle>},
    {TFigureField::RowStyle, "RowStyle", int64_t(0), readField<&TFigure::RowStyle>,
     writeField<&TFigure::RowStyle>},
    {TFigureField::PenWidth, "PenWidth", int64_t(0), readField<&TFigure::PenWidth>,
     writeField<&TFigure::PenWidth>},
    {TFigureField::Info, "Info", std::string(),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         v = f.Info();
         return true;
     },
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         f.SetInfo(asText(v));
         return true;
     }},
    {TFigureField::Angle, "Angle", 0.0, readField<&TFigure::Angle>, writeField<&TFigure::Angle>},
    {TFigureField::LayerHandle, "LayerHandle", int64_t(0),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         // A figure without a layer reads as handle 0.
         v = int64_t(f.Layer ? f.Layer->Handle() : 0);
         return true;
     },
     // Only a layer of this drawing.
     [](TFigureAdapter& a, TFigure& f, const TFieldValue& v) {
         TLayer* target = HandleRegistry::Find<TLayer>(THandle(asInteger(v)));
         // Finding the handle in the registry is not enough: the layer must also have an index in
         // this model. A refusal keeps the figure on its old layer.
         if (!target || a.Model().IndexOfLayer(target) < 0)
             return false;
         f.Layer = target;
         return true;
     }},
    {TFigureField::Diagonal, "Diagonal", int64_t(0), ORVANE_FLAG_FIELD(Diagonal)},
    {TFigureField::LockMove, "LockMove", int64_t(0), ORVANE_FLAG_FIELD(LockMove)},
    {TFigureField::LockModify, "LockModify", int64_t(0), ORVANE_FLAG_FIELD(LockModify)},
    {TFigureField::Selected, "Selected", int64_t(0), readField<&TFigure::Selected>, nullptr},
    {TFigureField::RgnHandle, "RgnHandle", int64_t(0),
     // The region the figure's last drawing made, made now where the view
     // left it to be made on request.
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         v = toValue(f.HitRegion());
         return true;
     },
     // Only a live region no figure owns yet: one a figure owns would be
     // freed twice.
     [](TFigureAdapter& a, TFigure& f, const TFieldValue& v) {
         const HRGN region = HRGN(asInteger(v));
         TRect box;
         // GetRgnBox serves as the test for a live handle; the box is not used. The ownership
         // search comes last because it walks the drawing. It also refuses the region this figure
         // already has, which would otherwise be deleted below and then stored.
         if (region == 0 || GetRgnBox(region, box) == 0 || a.RegionOwned(region))
             return false;
         // The figure owns its region, so the old one is freed before its handle is overwritten.
         // From here on the new region belongs to the figure, and the host must not delete it.
         if (f.RgnHandle)
             DeleteRgn(f.RgnHandle);
         f.RgnHandle = region;
         // Cancels a region still waiting to be made on request, so that the next read does not
         // build one in place of the region just given.
         f.RegionOnRequest = rdNone;
         return true;
     }},

    // ---- texts: a change marks the text for a new layout ----
    {TFigureField::FontName, "FontName", std::string(),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         const TText* t = as<TText>(&f);
         if (t)
             v = t->Font.Name;
         return t != nullptr;
     },
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TText* t = as<TText>(&f);
         if (t) {
             t->Font.Name = asText(v);
             t->MarkChanged();
         }
         return t != nullptr;
     }},
    {TFigureField::FontBold, "FontBold", int64_t(0), readStyleBit<fsBold>, writeStyleBit<fsBold>},
    {TFigureField::FontItalic, "FontItalic", int64_t(0), readStyleBit<fsItalic>, writeStyleBit<fsItalic>},
    {TFigureField::FontUnderline, "FontUnderline", int64_t(0), readStyleBit<fsUnderline>,
     writeStyleBit<fsUnderline>},
    {TFigureField::FontStrike, "FontStrike", int64_t(0), readStyleBit<fsStrikeOut>,
     writeStyleBit<fsStrikeOut>},
    {TFigureField::FontSize, "FontSize", 0.0, readField<&TText::Height, TText>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TText* t = as<TText>(&f);
         if (t) {
             t->Height = asReal(v);
             t->MarkChanged();
         }
         return t != nullptr;
     }},
    {TFigureField::FontCharset, "FontCharset", int64_t(0),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         const TText* t = as<TText>(&f);
         if (t)
             v = int64_t(t->Font.Charset);
         return t != nullptr;
     },
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TText* t = as<TText>(&f);
         if (t) {
             // Only the low byte is kept: 460 becomes 204.
             t->Font.Charset = uint8_t(asInteger(v) & 0xFF);
             t->MarkChanged();
         }
         return t != nullptr;
     }},
    // A text draws its letters in its pen colour.
    {TFigureField::FontColor, "FontColor", int64_t(0), readField<&TText::PenColor, TText>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TText* t = as<TText>(&f);
         if (t) {
             // Both colours are set so that they stay equal: the reader reports PenColor, while
             // the font carries its own copy.
             t->Font.Color = TColor(asInteger(v));
             t->PenColor = TColor(asInteger(v));
             t->MarkChanged();
         }
         return t != nullptr;
     }},
    {TFigureField::Text, "Text", std::string(), readField<&TText::Text, TText>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TText* t = as<TText>(&f);
         if (t) {
             t->Text = asText(v);
             t->MarkChanged();
         }
         return t != nullptr;
     }},

    // ---- lines and polylines ----
    {TFigureField::Join1, "Join1", int64_t(0),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         const TLine* l = as<TLine>(&f);
         if (l)
             v = int64_t(l->Join1 ? l->Join1->UserHandle() : 0);
         return l != nullptr;
     },
     // A line is glued to another figure of the drawing, or to nothing.
     [](TFigureAdapter& a, TFigure& f, const TFieldValue& v) {
         TLine* l = as<TLine>(&f);
         TFigure* to = a.LiveFigure(THandle(asInteger(v)));
         // A line cannot be glued to itself. A handle that leads to no live figure gives null in
         // To, which passes this test and clears the glue.
         if (!l || to == l)
             return false;
         l->SetJoin1(to);
         return true;
     }},
    {TFigureField::Join2, "Join2", int64_t(0),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         const TLine* l = as<TLine>(&f);
         if (l)
             v = int64_t(l->Join2 ? l->Join2->UserHandle() : 0);
         return l != nullptr;
     },
     [](TFigureAdapter& a, TFigure& f, const TFieldValue& v) {
         TLine* l = as<TLine>(&f);
         TFigure* to = a.LiveFigure(THandle(asInteger(v)));
         // The same rules as for the first end; the two ends are independent, so both may be glued
         // to one figure.
         if (!l || to == l)
             return false;
         l->SetJoin2(to);
         return true;
     }},
    {TFigureField::Closed, "Closed", int64_t(0), readField<&TPolyline::Closed, TPolyline>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TPolyline* p = as<TPolyline>(&f);
         if (p)
             p->SetClosed(asInteger(v) != 0);
         return p != nullptr;
     }},

    // ---- ellipses and arcs ----
    {TFigureField::ElpALen, "ElpALen", 0.0, ORVANE_EITHER_FIELD(TEllipse, TElpArc, ElpALen, double), nullptr},
    {TFigureField::ElpBLen, "ElpBLen", 0.0, ORVANE_EITHER_FIELD(TEllipse, TElpArc, ElpBLen, double), nullptr},
    {TFigureField::ArcStyle, "ArcStyle", int64_t(0), ORVANE_EITHER_FIELD(TArc, TElpArc, ArcStyle, int64_t),
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         // The number is cast as it comes: 0 is open, 1 pie and 2 chord.
         return onEither<TArc, TElpArc>(f, [&](auto& e) { e.SetArcStyle(TArcStyle(int(asInteger(v)))); });
     }},
    {TFigureField::ArcSAngle, "ArcSAngle", 0.0, ORVANE_EITHER_FIELD(TArc, TElpArc, ArcSAngle, double),
     nullptr},
    {TFigureField::ArcFAngle, "ArcFAngle", 0.0, ORVANE_EITHER_FIELD(TArc, TElpArc, ArcFAngle, double),
     nullptr},

    // ---- pictures ----
    {TFigureField::PictureName, "PictureName", std::string(),
     [](const TFigureAdapter& a, TFigure& f, TFieldValue& v) {
         // The second reader runs only when the first finds no bitmap figure, so v is filled once
         // at most.
         return readField<&TBMPObject::FileName, TBMPObject>(a, f, v)
                || readField<&TWMFObject::FileName, TWMFObject>(a, f, v);
     },
     nullptr},
    {TFigureField::Transparent, "Transparent", int64_t(0), readField<&TBMPObject::Transparent, TBMPObject>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TBMPObject* b = as<TBMPObject>(&f);
         if (b)
             b->SetTransparent(asInteger(v) != 0);
         return b != nullptr;
     }},

    // ---- groups, blocks and rich text ----
    {TFigureField::GrpFigureCount, "GrpFigureCount", int64_t(0),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         const TFigureGrp* g = as<TFigureGrp>(&f);
         if (g)
             v = int64_t(g->Members.size());
         return g != nullptr;
     },
     nullptr},
    {TFigureField::GrpCombined, "GrpCombined", int64_t(0),
     readField<&TFigureGrp::CombinedOutline, TFigureGrp>,
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TFigureGrp* g = as<TFigureGrp>(&f);
         if (g)
             g->SetCombinedOutline(asInteger(v) != 0);
         return g != nullptr;
     }},
    {TFigureField::BlockName, "BlockName", std::string(), readField<&TBlock::BlockName, TBlock>, nullptr},
    {TFigureField::RichText, "RichText", std::string(),
     [](const TFigureAdapter&, TFigure& f, TFieldValue& v) {
         TRichText* r = as<TRichText>(&f);
         if (r)
             v = r->Editor().Text();
         return r != nullptr;
     },
     [](TFigureAdapter&, TFigure& f, const TFieldValue& v) {
         TRichText* r = as<TRichText>(&f);
         if (r)
             r->Editor().SetText(asText(v));
         return r != nullptr;
     }},
}};

#undef ORVANE_EITHER_FIELD

// A value in the kind of a field's default; false when it cannot be.
bool convertTo(const TFieldValue& kind, const TFieldValue& value, TFieldValue& out)
{
    // Only the kind of the first argument matters, not its value. The same kind is copied
    // unchanged.
    if (kind.index() == value.index()) {
        out = value;
        return true;
    }
    // Text and numbers are never turned into each other, so "12" for an integer field is refused.
    if (std::holds_alternative<std::string>(kind) || std::holds_alternative<std::string>(value))
        return false;
    if (std::holds_alternative<int64_t>(kind)) {
        // A real value for an integer field is rounded, not cut: 2.6 becomes 3.
        out = Round64(std::get<double>(value));
        return true;
    }
    // What is left is an integer for a real field, exact up to 2^53 in size.
    out = double(std::get<int64_t>(value));
    return true;
}

} // namespace

// The common way to a change: without a live figure nothing is committed, otherwise Change runs
// inside the model's commit and its result, if it has one, is handed to the model.
template <typename Change>
void TFigureAdapter::write(THandle f, Change&& change)
{
    if (TFigure* figure = LiveFigure(f))
        model_.CommitUnrecorded([&] { return change(*figure); });
}

// ---- the table ----------------------------------------------------------------------------------

std::span<const TFigureFieldRow> TFigureAdapter::FieldRows()
{
    return Rows;
}

// There is no range test, and the position in the table is what counts. A new field therefore
// needs its row at the same position as its enum value, and the array size raised with it.
const TFigureFieldRow& TFigureAdapter::FieldRow(TFigureField field)
{
    // The rows are in the order of the fields.
    return Rows[size_t(field)];
}

// Compares the whole name, letter case included. The row found lies in the constant table, so the
// pointer stays good; null means no such name.
const TFigureFieldRow* TFigureAdapter::FindField(std::string_view name)
{
    for (const TFigureFieldRow& row : Rows)
        if (name == row.Name)
            return &row;
    return nullptr;
}

// The default is returned both when the figure is gone and when it lacks the field, so a caller
// cannot tell these from a real value: Closed of an ellipse reads 0, as for an open polyline.
TFieldValue TFigureAdapter::Get(THandle f, TFigureField field) const
{
    const TFigureFieldRow& row = FieldRow(field);
    TFieldValue value;
    if (TFigure* figure = LiveFigure(f))
        if (row.Get(*this, *figure, value))
            return value;
    return row.Default;
}

void TFigureAdapter::Set(THandle f, TFigureField field, const TFieldValue& value)
{
    const TFigureFieldRow& row = FieldRow(field);
    TFieldValue converted;
    // A row without a writer is read-only. Both tests come before write, so a refused value starts
    // no commit.
    if (!row.Set || !convertTo(row.Default, value, converted))
        return;
    write(f, [&](TFigure& figure) { return row.Set(*this, figure, converted); });
}

int64_t TFigureAdapter::integer(THandle f, TFigureField field) const
{
    // Field must be one whose default is an integer; for a field of another kind, such as Angle,
    // std::get throws. The two getters below follow the same rule for their kinds.
    return std::get<int64_t>(Get(f, field));
}

double TFigureAdapter::real(THandle f, TFigureField field) const
{
    return std::get<double>(Get(f, field));
}

std::string TFigureAdapter::text(THandle f, TFigureField field) const
{
    return std::get<std::string>(Get(f, field));
}

// ---- figures by id ----------------------------------------------------------------------------

THandle TFigureAdapter::FigureGetHandle(int index) const
{
    const TFigure* figure = model_.FigureAt(index);
    return figure ? figure->UserHandle() : 0;
}

bool TFigureAdapter::RegionOwned(HRGN region) const
{
    bool owned = false;
    // The model's walk goes on to the end, but once an owner is found the short-circuit skips the
    // remaining comparisons. ownsRegion adds the children of the figures visited.
    model_.ForEachOwnedFigure([&](const TFigure& figure) { owned = owned || ownsRegion(figure, region); });
    return owned;
}

// ---- points, hit tests and the view ---------------------------------------------------------------

void TFigureAdapter::FigureSetPoint(THandle f, int n, const TDoublePoint& p)
{
    // Points are numbered from 1. A number outside the limits returns before any commit begins.
    if (n < 1 || n > MaxFigurePoints)
        return;
    write(f, [&](TFigure& figure) { figure.SetPointCounted(n, p); });
}

TDoublePoint TFigureAdapter::FigureGetCenter(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    // No live figure gives (0, 0, 0), which a real centre can equal too.
    return figure ? figure->GetCenter() : TDoublePoint{};
}

TDoubleRect TFigureAdapter::FigureGetRect(THandle f) const
{
    // Zeroed first, so that a missing figure gives an empty rectangle at the origin.
    TDoubleRect r = DoubleRect(0, 0, 0, 0);
    if (const TFigure* figure = LiveFigure(f))
        figure->GetExtentRect(r);
    return r;
}

TDoublePoint TFigureAdapter::FigureGetDCPoint(THandle f, int n) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? GetDCPoint(figure->GetPointAt(n)) : TDoublePoint{};
}

TDoublePoint TFigureAdapter::GetDCPoint(const TDoublePoint& p) const
{
    // ConvertPoint works on its arguments in place, so it gets copies. Its z is a throwaway that
    // starts at 0; the result keeps the Z of P unconverted.
    double x = p.X, y = p.Y, z = 0;
    model_.Engine().ConvertPoint(x, y, z);
    return TDoublePoint{x, y, p.Z};
}

int TFigureAdapter::GetDCLen(double length) const
{
    // The length is converted first and rounded after, so the rounding is to whole units of the
    // view, not to whole millimetres.
    return Round(model_.Engine().ConvertedDim(length));
}

bool TFigureAdapter::FigureTestPoint(THandle f, const TDoublePoint& p) const
{
    TFigure* figure = LiveFigure(f);
    return figure && figure->HitTest(p.X, p.Y);
}

bool TFigureAdapter::FigureTestRect(THandle f, const TDoubleRect& r) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && FigureInRect(*figure, r);
}

// ---- any figure: acting ---------------------------------------------------------------------------

void TFigureAdapter::FigureSelect(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Select();
}

void TFigureAdapter::FigureSelectAsRotate(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->SelectForRotation();
}

void TFigureAdapter::FigureDeSelect(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Deselect();
}

void TFigureAdapter::FigureEdit(THandle f)
{
    // The dialog says whether the figure changed.
    write(f, [](TFigure& figure) {
        // A result of 0 means nothing changed, and false passes that on to the commit. Otherwise
        // the old hit region may no longer fit the figure and is dropped.
        if (figure.Edit() == 0)
            return false;
        figure.InvalidateRegion();
        return true;
    });
}

void TFigureAdapter::FigureMove(THandle f, double dx, double dy)
{
    // The lambda returns nothing, so unlike FigureEdit it cannot report that nothing changed, not
    // even for a move by 0.
    write(f, [&](TFigure& figure) { figure.Move(dx, dy); });
}

void TFigureAdapter::FigureRotate(THandle f, double angle)
{
    // The centre is taken before the turn begins and stays the pivot while the points move. Angles
    // are in radians, counter-clockwise, so about 1.5708 is a quarter turn.
    write(f, [&](TFigure& figure) { figure.Rotate(figure.GetCenter(), angle); });
}

void TFigureAdapter::FigureRotateByPoint(THandle f, const TDoublePoint& centre, double angle)
{
    write(f, [&](TFigure& figure) { figure.Rotate(centre, angle); });
}

void TFigureAdapter::FigureMirror(THandle f, const TDoublePoint& p1, const TDoublePoint& p2)
{
    write(f, [&](TFigure& figure) { figure.Mirror(p1, p2); });
}

void TFigureAdapter::FigureScale(THandle f, double sx, double sy)
{
    // As with the rotation, the centre is fixed before the figure changes, and X and Y have
    // separate factors.
    write(f, [&](TFigure& figure) { figure.Scale(figure.GetCenter(), sx, sy); });
}

void TFigureAdapter::FigureScaleByPoint(THandle f, const TDoublePoint& centre, double sx, double sy)
{
    write(f, [&](TFigure& figure) { figure.Scale(centre, sx, sy); });
}

// ---- polylines ----------------------------------------------------------------------------------------

TDoublePoint TFigureAdapter::FigureGetControlPoint(THandle f, int segment, bool second) const
{
    const TPlSegment* s = segmentOf(LiveFigure(f), segment);
    // Without such a segment the result is the origin, which may also be a real control point.
    return s ? (second ? s->Control2 : s->Control1) : TDoublePoint{};
}

void TFigureAdapter::FigureSetControlPoints(THandle f, int segment, const TDoublePoint& p1,
                                            const TDoublePoint& p2)
{
    write(f, [&](TFigure& figure) {
        // Looked up inside the commit, on the figure write has found. Both control points are
        // stored whatever the segment's type is.
        TPlSegment* s = segmentOf(&figure, segment);
        if (s) {
            s->Control1 = p1;
            s->Control2 = p2;
        }
        return s != nullptr;
    });
}

int TFigureAdapter::FigureGetSegmentType(THandle f, int segment) const
{
    const TPlSegment* s = segmentOf(LiveFigure(f), segment);
    return s ? s->SegmentType : 0;
}

void TFigureAdapter::FigureSetSegmentType(THandle f, int segment, uint8_t kind)
{
    write(f, [&](TFigure& figure) {
        // Serves as the test for class and range, so the cast below cannot give null.
        // SetSegmentType takes the number counted from 1, not the index into Segments.
        if (!segmentOf(&figure, segment))
            return false;
        as<TPolyline>(&figure)->SetSegmentType(segment, kind);
        return true;
    });
}

void TFigureAdapter::FigureInvertArcSegment(THandle f, int segment)
{
    write(f, [&](TFigure& figure) {
        TPlSegment* s = segmentOf(&figure, segment);
        // A toggle: a second call restores the first direction.
        if (s)
            s->Inverted = !s->Inverted;
        return s != nullptr;
    });
}

void TFigureAdapter::FigureConvertPLBezier(THandle f)
{
    write(f, [](TFigure& figure) {
        TPolyline* polyline = as<TPolyline>(&figure);
        // Acts on the whole polyline rather than on one segment; any other figure reports false.
        if (polyline)
            polyline->ConvertToBezier();
        return polyline != nullptr;
    });
}

void TFigureAdapter::FigureConvertPLPolyline(THandle f)
{
    write(f, [](TFigure& figure) {
        TPolyline* polyline = as<TPolyline>(&figure);
        if (polyline)
            polyline->ConvertToPolyline();
        return polyline != nullptr;
    });
}

// ---- arcs and pictures ----------------------------------------------------------------------------------

void TFigureAdapter::FigureInvertArc(THandle f)
{
    write(f,
          [](TFigure& figure) { return onEither<TArc, TElpArc>(figure, [](auto& a) { a.SwapAngles(); }); });
}

void TFigureAdapter::FigureSetArcAngles(THandle f, double start, double finish)
{
    write(f, [&](TFigure& figure) {
        return onEither<TArc, TElpArc>(figure, [&](auto& a) {
            // The angles are stored as given, neither ordered nor normalised. As the fields are
            // set directly, the region and the changed mark must be dealt with here.
            a.ArcSAngle = start;
            a.ArcFAngle = finish;
            a.InvalidateRegion();
            a.MarkChanged();
        });
    });
}

// Use on the figure when it is a picture; false for any other figure.
template <typename Use>
static bool onPicture(TFigure& figure, Use use)
{
    // True means that the figure is a bitmap figure and Use has run, not that Use altered
    // anything. Metafile pictures that are no TBMPObject give false.
    TBMPObject* b = as<TBMPObject>(&figure);
    if (b)
        use(*b);
    return b != nullptr;
}

void TFigureAdapter::FigureFlipHorz(THandle f)
{
    write(f, [](TFigure& figure) { return onPicture(figure, [](TBMPObject& b) { b.FlipHorizontal(); }); });
}

void TFigureAdapter::FigureFlipVert(THandle f)
{
    write(f, [](TFigure& figure) { return onPicture(figure, [](TBMPObject& b) { b.FlipVertical(); }); });
}

void TFigureAdapter::FigureSkewBitmap(THandle f)
{
    write(f, [](TFigure& figure) { return onPicture(figure, [](TBMPObject& b) { b.SetSkew(); }); });
}

void TFigureAdapter::FigureSaveBitmapToFile(THandle f, const std::string& fileName)
{
    TBMPObject* b = as<TBMPObject>(LiveFigure(f));
    // Saving only reads the figure, so there is no commit. A picture without a bitmap writes no
    // file.
    if (b && b->Bitmap)
        SaveBmpFile(*b->Bitmap, fileName);
}

void TFigureAdapter::FigureLoadBitmapFromFile(THandle f, const std::string& fileName)
{
    write(f, [&](TFigure& figure) {
        return onPicture(figure, [&](TBMPObject& b) {
            // The file is loaded before the assignment, so a load that throws leaves the old
            // bitmap in place and the figure unmarked.
            b.Bitmap = LoadBmpFile(fileName);
            b.MarkChanged();
        });
    });
}

// ---- groups --------------------------------------------------------------------------------------------

THandle TFigureAdapter::FigureGrpGetFigureHandle(THandle f, int index) const
{
    const TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    // Members are counted from 0, unlike points and segments, which count from 1. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    if (!group || index < 0 || size_t(index) >= group->Members.size())
        return 0;
    return group->Members[size_t(index)]->UserHandle();
}

void TFigureAdapter::FigureGrpUngroup(THandle f)
{
    TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    // A nested group would hand its members out of the group that holds it.
    if (!group || model_.IndexOfFigure(group) < 0)
        return;
    // The shell leaves the list before the members join it, and goes the
    // way every figure leaves the drawing; the members take its glue.
    model_.CommitUnrecorded([&] {
        // Plain pointers, gathered while the group still lists its members; Ungroup gives them
        // away below.
        TFigureList members;
        for (auto& member : group->Members)
            members.push_back(member.get());
        // Done while the group is still in the drawing and its members are known, so that what was
        // glued to the group can pass to them.
        model_.HandGlueOver({group}, members, nullptr);
        // Shell now owns the group and keeps it alive for the Ungroup call; without it the group
        // pointer would dangle there.
        std::unique_ptr<TFigure> shell = model_.RemoveFigure(group);
        group->Ungroup();
        // Last, since the group must have handed out its members before it goes. The group pointer
        // must not be used after this.
        model_.DiscardFigure(std::move(shell));
    });
}

} // namespace orvane
