// One drawing written as DXF, as R11/R12 and as R13 to R2004 DWG loads
// into the same model: entities in order with their layers, colours and
// points, the layers with their colours and line types, and the block.

#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "tests/support/CadSampleDrawing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvane::cad {
namespace {

// What the comparison sees of an entity: its kind, layer and colour, then
// its numbers.
struct Signature {
    std::string Kind, Layer;
    int32_t Color = 0;
    std::vector<double> Numbers;
};

// Reduces an entity to a Signature that can be compared field by field. The dynamic_cast chain
// takes the first branch that matches, so a derived type has to be tested before its base: a new
// branch placed after its base class would never run. An entity matching no branch still gives its
// class name, layer, colour and visibility.
Signature Sign(TEntity& e)
{
    Signature s;
    s.Kind = e.ClassRecordName();
    s.Layer = e.Layer ? e.Layer->Name : "(none)";
    // OwnColor reports through its result whether it gave a colour; -1 records that it did not, so
    // two such entities compare equal whatever was left in the variable.
    if (!e.OwnColor(s.Color))
        s.Color = -1;
    auto add = [&](const TPoint& p) { s.Numbers.insert(s.Numbers.end(), {p.X, p.Y, p.Z}); };
    auto addBox = [&](const TBox& b) { s.Numbers.insert(s.Numbers.end(), {b.Left, b.Top, b.Right, b.Bottom}); };
    s.Numbers.push_back(e.Visible);
    if (auto* t = dynamic_cast<TText*>(&e)) {
        // Texts go into Kind because Numbers holds only doubles; a difference in wording, tag or
        // font therefore shows up as a difference in Kind.
        s.Kind += " \"" + t->Text + "\" " + CodePointsToUtf8(t->WideText);
        if (auto* a = dynamic_cast<TAttdef*>(t))
            s.Kind += " tag " + a->Tag + " flags " + std::to_string(a->AttFlags);
        s.Kind += " font " + t->Font.Name;
        add(t->Point);
        add(t->Origin);
        s.Numbers.insert(s.Numbers.end(), {t->Height, t->Rotation, t->WidthFactor, t->ObliqueAngle,
                                           double(t->HAlign), double(t->VAlign), double(t->Backward)});
        addBox(t->TextBox);
        // Records only whether an MText is attached, not which one, as pointers from two models
        // can never match.
        s.Numbers.push_back(t->MText != nullptr);
    } else if (auto* m = dynamic_cast<TMText*>(&e)) {
        // Replaces the colour taken from OwnColor above; inserts do the same further down.
        s.Color = m->InsertColor;
        s.Kind += " \"" + m->Contents + "\"";
        add(m->Point);
        s.Numbers.insert(s.Numbers.end(), {m->Rotation, m->RefWidth, m->MTextHeight, double(m->Attachment)});
        TBox box = EmptyBox();
        m->GetBox(box);
        addBox(box);
        // Only the number of generated children counts here, and a missing block gives 0 just as
        // an empty one does.
        s.Numbers.push_back(double(m->Block ? m->Block->Children.size() : 0));
    } else if (auto* h = dynamic_cast<THatch*>(&e)) {
        s.Kind += " " + h->PatternName + (h->SolidFill ? " solid" : " pattern");
        addBox(h->HatchBox);
        for (const auto& path : h->Paths) {
            // The edge count goes in front of each path's edges, so the split into paths is
            // compared too: paths of 3 and 1 edges differ from paths of 2 and 2 with the same
            // points.
            s.Numbers.push_back(double(path.size()));
            for (const THatchEdge& edge : path)
                s.Numbers.insert(s.Numbers.end(), {edge.X, edge.Y, double(edge.OutermostPath)});
        }
        s.Numbers.push_back(double(h->HatchLines.size()));
        for (const TPoint& p : h->HatchLines)
            add(p);
    } else if (auto* i = dynamic_cast<TInsert*>(&e)) {
        // Attributes are signed by a recursive call and folded into the insert: their Kind in
        // brackets, their Numbers in order. Their layer and colour are not carried over, so a
        // difference in those goes unnoticed here.
        for (TEntity* a : i->Attribs) {
            const Signature as = Sign(*a);
            s.Kind += " [" + as.Kind + "]";
            s.Numbers.insert(s.Numbers.end(), as.Numbers.begin(), as.Numbers.end());
        }
        s.Color = i->InsertColor;
        add(i->Point);
        add(i->Scale);
        s.Numbers.push_back(i->Rotation);
        s.Kind += i->Block ? " " + i->Block->BlockName : " (no block)";
    } else if (auto* a = dynamic_cast<TArc*>(&e)) {
        add(a->GetCenter());
        s.Numbers.insert(s.Numbers.end(), {a->Radius, a->StartAngle, a->EndAngle});
    } else if (auto* c = dynamic_cast<TCircle*>(&e)) {
        add(c->GetCenter());
        s.Numbers.push_back(c->Radius);
    } else if (auto* p = dynamic_cast<TPolyline*>(&e)) {
        s.Numbers.push_back(p->Closed);
        for (int k = 0; k < p->VertexCount(); ++k)
            add(p->VertexPoint(k));
    } else if (auto* l = dynamic_cast<TLine*>(&e)) {
        add(l->Point1);
        // For a point entity only Point1 is recorded; Point2 is left out of the comparison.
        if (!dynamic_cast<TPointEntity*>(l))
            add(l->Point2);
    }
    return s;
}

// Gives the signature as one line of text, for failure traces and for comparing block children.
// The stream keeps its default of six significant digits, so 1234567 prints as 1.23457e+06 and
// smaller differences vanish.
std::string Describe(const Signature& s)
{
    std::ostringstream out;
    out << s.Kind << " on " << s.Layer << " colour " << s.Color << ":";
    for (double v : s.Numbers)
        out << " " << v;
    return out.str();
}

// Compares a loaded model with the reference one. A failed ASSERT leaves only this function, so
// the caller still goes on to its next version.
void ExpectSame(TConverter& want, TConverter& got, const test::CadSample& sample)
{
    ASSERT_EQ(got.SectionCount(TConverter::siEntities), want.SectionCount(TConverter::siEntities));
    for (int i = 0; i < want.SectionCount(TConverter::siEntities); ++i) {
        const Signature a = Sign(*want.Entity(i)), b = Sign(*got.Entity(i));
        SCOPED_TRACE(Describe(a) + " / " + Describe(b));
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Layer, b.Layer);
        EXPECT_EQ(a.Color, b.Color);
        // Has to stop here on a mismatch, since the loop below indexes both lists by the length of
        // the first.
        ASSERT_EQ(a.Numbers.size(), b.Numbers.size());
        // The tolerance is relative above 1 and absolute below: 0.005 for a value of 5000, but
        // 1e-6 for 0.25.
        for (size_t k = 0; k < a.Numbers.size(); ++k)
            EXPECT_NEAR(a.Numbers[k], b.Numbers[k], 1e-6 * std::max(1.0, std::fabs(a.Numbers[k])));
    }
    // Goes through the sample's layers rather than the converters' own, so an additional layer in
    // either model is not reported.
    for (const auto& l : sample.Layers) {
        SCOPED_TRACE(l.Name);
        TLayer* a = want.GetLayer(l.Name);
        TLayer* b = got.GetLayer(l.Name);
        EXPECT_EQ(a->Pen.Color, b->Pen.Color);
        // A layer without a line pattern counts as 0 ticks. The number of ticks is compared, not
        // their lengths.
        const int ticksA = a->Lines ? a->Lines->TickCount() : 0;
        const int ticksB = b->Lines ? b->Lines->TickCount() : 0;
        EXPECT_EQ(ticksA, ticksB);
    }
    TBlock* a = want.FindBlockByName(sample.BlockName);
    TBlock* b = got.FindBlockByName(sample.BlockName);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->Children.size(), b->Children.size());
    // Children are compared as text, hence to six digits instead of the tolerance used for the
    // entities.
    for (size_t k = 0; k < a->Children.size(); ++k)
        EXPECT_EQ(Describe(Sign(*a->Children[k])), Describe(Sign(*b->Children[k])));
}

// The DXF load is the reference for every DWG form of the same sample. The inner braces end the
// R12 trace before the version loop sets its own.
TEST(CadDwgParity, EveryFormLoadsTheSameModel)
{
    for (const test::CadSample& sample : {test::StandardCadSample(), test::RandomCadSample(300)}) {
        auto dxf = LoadDxf(test::CadSampleAsDxf(sample), false);
        {
            SCOPED_TRACE("R12");
            auto r12 = LoadDwgBytes(test::CadSampleAsDwg12(sample));
            ExpectSame(*dxf, *r12, sample);
        }
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(VersionName(v));
            auto dwg = LoadDwgBytes(test::CadSampleAsDwg(sample, v));
            ExpectSame(*dxf, *dwg, sample);
        }
    }
}

// Multiline texts and hatches exist from R13 on.
TEST(CadDwgParity, TextsAndHatchesLoadTheSameModel)
{
    const test::CadSample sample = test::ModernCadSample();
    auto dxf = LoadDxf(test::CadSampleAsDxf(sample), false);
    // The comparison has something to compare: wrapped runs, pattern lines.
    const int n = dxf->SectionCount(TConverter::siEntities);
    // These positions rely on the order of the sample: the multiline text is fourth from the end
    // and the patterned hatch last. Entities appended to the sample shift both.
    auto* note = dynamic_cast<TMText*>(dxf->Entity(n - 4));
    auto* pattern = dynamic_cast<THatch*>(dxf->Entity(n - 1));
    ASSERT_TRUE(note && pattern);
    EXPECT_GT(note->Block->Children.size(), 3u);
    EXPECT_GT(pattern->HatchLines.size(), 20u);
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        auto dwg = LoadDwgBytes(test::CadSampleAsDwg(sample, v));
        ExpectSame(*dxf, *dwg, sample);
    }
}

} // namespace
} // namespace orvane::cad
