// The document's services (snapping to figures, field texts, fills of the
// selection, the current layer's page size) and the operations on one
// figure by its registry id.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "platform/Region.h"

namespace orvane::test {
namespace {

using DocumentServices = DocumentTest;
using FigureOps = DocumentTest;

TEST_F(DocumentServices, FieldTextsReplaceTheFirstOccurrenceOnlyWhenTheExactNameIsThere)
{
    auto& d = Make();
    struct Case {
        const char* text;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"Dear <name>, <name>", "Dear Ann, <name>"},
        {"Dear <NAME>", "Dear <NAME>"},         // the containment test keeps case
        {"<NAME> and <name>", "Ann and <name>"}, // then the first found ignoring case
        {"nothing here", "nothing here"},
    };
    std::vector<TText*> texts;
    for (const Case& c : cases) {
        auto text = TText::Create(c.text, 10, 10, 5, 0, "DejaVu Sans", 1, clBlack, d.LayerAt(0), true, &d);
        texts.push_back(text.get());
        d.AppendFigure(std::move(text));
    }
    d.Updated = false;
    d.SetFieldText("<name>", "Ann");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(texts[i]->Text, cases[i].result) << i;
    EXPECT_FALSE(d.Updated);
}

TEST_F(DocumentServices, FieldTextsReachTextsInsideGroupsAndBlocks)
{
    // A title block: a block holding a text and a group that holds a text
    // and a text panel, beside a plain text.
    auto& d = Make();
    auto text = [&](const char* s) {
        return TText::Create(s, 10, 10, 5, 0, "DejaVu Sans", 1, clBlack, d.LayerAt(0), true, &d);
    };
    auto plain = text("Drawn by <name>");
    auto inBlock = text("Title: <title>");
    auto inGroup = text("Checked by <name>");
    auto panel = TTextPanel::Create(DoublePoint(0, 0), DoublePoint(40, 20), d.LayerAt(0), true, &d);
    panel->Text = "<title> rev. A";
    TText* plainRaw = plain.get();
    TText* blockRaw = inBlock.get();
    TText* groupRaw = inGroup.get();
    TTextPanel* panelRaw = panel.get();
    auto group = TFigureGrp::Create(d.LayerAt(0), &d);
    group->AddFigure(std::move(inGroup));
    group->AddFigure(std::move(panel));
    auto block = TBlock::Create(d.LayerAt(0), &d);
    block->AddFigure(std::move(inBlock));
    block->AddFigure(std::move(group));
    d.AppendFigure(std::move(plain));
    d.AppendFigure(std::move(block));

    d.SetFieldText("<name>", "Ann");
    d.SetFieldText("<title>", "Gearbox");
    EXPECT_EQ(plainRaw->Text, "Drawn by Ann");
    EXPECT_EQ(blockRaw->Text, "Title: Gearbox");
    EXPECT_EQ(groupRaw->Text, "Checked by Ann");
    EXPECT_EQ(panelRaw->Text, "Gearbox rev. A");
}

TEST_F(DocumentServices, SnapToFigureAsksOnlyFiguresWithin10mm)
{
    auto& d = Make();
    AddLine(10, 10, 30, 10);
    int asked = 0;
    d.OnSnapToFigure = [&](QObject*, TFigure*, double&, double&) {
        ++asked;
        return false;
    };
    double x = 30 + 10.5, y = 10;
    EXPECT_FALSE(d.SnapToFigure(x, y));
    EXPECT_EQ(asked, 0);
    EXPECT_DOUBLE_EQ(x, 40.5);
    // Near the line's end: the line snaps the point to it.
    x = 30.2;
    y = 10.1;
    EXPECT_TRUE(d.SnapToFigure(x, y));
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_DOUBLE_EQ(y, 10);
}

TEST_F(DocumentServices, LayerPageSizeOnlyWherePositiveAndFillsSetUpdated)
{
    auto& d = Make();
    d.SetWorkWidth(150);
    d.SetWorkHeight(120);
    d.NewLayer("Tall");
    d.LayerAt(1)->WorkWidth = 0;
    d.LayerAt(1)->WorkHeight = 297;
    d.SetCurrentLayer(1);
    EXPECT_DOUBLE_EQ(d.WorkWidth(), 150);
    EXPECT_DOUBLE_EQ(d.WorkHeight(), 297);
    d.LayerAt(0)->WorkWidth = -20;
    d.SetCurrentLayer(0);
    EXPECT_DOUBLE_EQ(d.WorkWidth(), 150);

    TLine* line = AddLine(0, 0, 10, 10);
    d.SelectFigure(line);
    d.Updated = false;
    d.SetSelectionHatch(3, clRed, clWhite, 2.0);
    EXPECT_TRUE(d.Updated);
    EXPECT_EQ(line->BrushStyle, 21);
    d.Updated = false;
    d.SetSelectionGradient(2, clRed, clBlue);
    EXPECT_TRUE(d.Updated);
    EXPECT_EQ(line->BrushStyle, 22);

    int calibrated = 0;
    d.OnCalibrateLayer = [&](QObject*, int layer, double distance, uint8_t unit) {
        EXPECT_EQ(layer, 0);
        EXPECT_DOUBLE_EQ(distance, 5);
        EXPECT_EQ(unit, 2);
        ++calibrated;
    };
    d.CalibrateLayerScale(DoublePoint(0, 0), DoublePoint(3, 4), 2);
    EXPECT_EQ(calibrated, 1);
}

// ---- one figure by handle -------------------------------------------------------------------------

TEST_F(FigureOps, HandlesThatCountAndDefaultsOfThoseThatDoNot)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 10, 0, clRed, 3);
    const THandle h = line->UserHandle();
    EXPECT_EQ(d.FigureGetPenWidth(h), 3);
    EXPECT_EQ(d.FigureGetPenColor(h), clRed);
    EXPECT_EQ(d.FigureGetClass(h), "TLine");
    EXPECT_EQ(d.FigureGetHandle(0), h);
    EXPECT_EQ(d.FigureGetHandle(-1), 0u);
    EXPECT_EQ(d.FigureGetHandle(d.FigureCount()), 0u);

    // A figure of no drawing, a layer's id, a forged id and a freed figure.
    auto stranger = TLine::CreateTwoPoint(2, 0, 0, 1, 1, 0, clBlue, 0, nullptr, true, nullptr);
    THandle freedHandle = 0;
    {
        auto gone = TLine::CreateTwoPoint(2, 0, 0, 1, 1, 0, clBlue, 0, d.LayerAt(0), true, &d);
        freedHandle = gone->UserHandle();
    }
    for (THandle bad : {THandle(0), stranger->UserHandle(), d.LayerAt(0)->Handle(), THandle(0x7FFFFFF3), freedHandle}) {
        EXPECT_EQ(d.FigureGetPenStyle(bad), 5) << bad;
        EXPECT_EQ(d.FigureGetBrushStyle(bad), 1);
        EXPECT_EQ(d.FigureGetPenWidth(bad), 0);
        EXPECT_EQ(d.FigureGetPenColor(bad), 0);
        EXPECT_EQ(d.FigureGetName(bad), "");
        EXPECT_EQ(d.FigureGetPoint(bad, 1), TDoublePoint{});
        d.FigureSetPenWidth(bad, 9);
        d.FigureMove(bad, 5, 5);
    }
    EXPECT_EQ(stranger->PenWidth, 2);

    // A figure held only by an undo step (Deleted) does not count.
    d.TakeOutFigure(line);
    EXPECT_EQ(d.FigureGetPenWidth(h), 0);
    d.PutBackFigure(line, 0);
    EXPECT_EQ(d.FigureGetPenWidth(h), 3);

    // The wrong class: a line is no text.
    EXPECT_EQ(d.FigureGetText(h), "");
    EXPECT_DOUBLE_EQ(d.FigureGetFontSize(h), 0);
    d.FigureSetText(h, "x");
}

TEST_F(FigureOps, SegmentsPointsLayersAndRegionsAreChecked)
{
    auto& d = Make();
    auto polyline = TPolyline::Create({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, 1, 0, clBlack, 0,
                                      clWhite, 0, false, d.LayerAt(0), true, &d);
    TPolyline* pl = polyline.get();
    d.AppendFigure(std::move(polyline));
    const THandle h = pl->UserHandle();
    const int segments = pl->SegmentCount();
    ASSERT_GE(segments, 1);
    EXPECT_EQ(d.FigureGetControlPoint(h, 0, false), TDoublePoint{});
    EXPECT_EQ(d.FigureGetControlPoint(h, segments + 1, true), TDoublePoint{});
    d.FigureSetControlPoints(h, segments + 1, DoublePoint(1, 1), DoublePoint(2, 2));
    const bool inverted = pl->Segments[0]->Inverted;
    d.FigureInvertArcSegment(h, 1);
    EXPECT_NE(pl->Segments[0]->Inverted, inverted);
    d.FigureInvertArcSegment(h, 1);
    EXPECT_EQ(pl->Segments[0]->Inverted, inverted);

    // A point number beyond the cap would grow the arrays to it.
    d.FigureSetPoint(h, 2000000000, DoublePoint(1, 1));
    EXPECT_LT(pl->Points.size(), 100u);
    d.FigureSetPoint(h, 4, DoublePoint(20, 20));
    EXPECT_EQ(d.FigureGetPoint(h, 4), DoublePoint(20, 20));

    // Only a layer of this drawing.
    TestDrawing other;
    d.FigureSetLayerHandle(h, other.LayerAt(0)->Handle());
    EXPECT_EQ(pl->Layer, d.LayerAt(0));
    d.NewLayer("Top");
    d.FigureSetLayerHandle(h, d.LayerAt(1)->Handle());
    EXPECT_EQ(pl->Layer, d.LayerAt(1));
    EXPECT_EQ(d.FigureGetLayerHandle(h), d.LayerAt(1)->Handle());

    // Only a live region no figure owns.
    TLine* line = AddLine(0, 0, 5, 5);
    const HRGN region = CreateRectRgn(0, 0, 10, 10);
    d.FigureSetRgnHandle(h, region);
    EXPECT_EQ(d.FigureGetRgnHandle(h), region);
    d.FigureSetRgnHandle(line->UserHandle(), region); // owned by the polyline
    EXPECT_NE(line->RgnHandle, region);
    d.FigureSetRgnHandle(line->UserHandle(), 0x7FFFFFF1); // no such region
    EXPECT_NE(line->RgnHandle, HRGN(0x7FFFFFF1));
}

TEST_F(FigureOps, TextsAndArcs)
{
    auto& d = Make();
    auto text = TText::Create("Hello", 10, 10, 5, 0, "DejaVu Sans", 1, clBlack, d.LayerAt(0), true, &d);
    const THandle t = text->UserHandle();
    d.AppendFigure(std::move(text));
    d.FigureSetFontBold(t, true);
    d.FigureSetFontItalic(t, true);
    d.FigureSetFontBold(t, false);
    EXPECT_FALSE(d.FigureGetFontBold(t));
    EXPECT_TRUE(d.FigureGetFontItalic(t));
    d.FigureSetFontColor(t, clRed);
    EXPECT_EQ(d.FigureGetFontColor(t), clRed);
    d.FigureSetPenColor(t, clGreen);
    EXPECT_EQ(d.FigureGetFontColor(t), clGreen);
    d.FigureSetText(t, "Bye");
    EXPECT_EQ(d.FigureGetText(t), "Bye");

    auto arc = TArc::Create(1, 50, 50, 10, 0.0, 1.0, 0, clBlack, 1, clWhite, asOpen, d.LayerAt(0), true, &d);
    const THandle a = arc->UserHandle();
    d.AppendFigure(std::move(arc));
    d.FigureSetArcAngles(a, 0.25, 2.0);
    EXPECT_DOUBLE_EQ(d.FigureGetArcSAngle(a), 0.25);
    EXPECT_DOUBLE_EQ(d.FigureGetArcFAngle(a), 2.0);
    d.FigureInvertArc(a);
    d.FigureInvertArc(a);
    EXPECT_DOUBLE_EQ(d.FigureGetArcSAngle(a), 0.25);
    EXPECT_DOUBLE_EQ(d.FigureGetElpALen(a), 0); // an arc is no ellipse
}

TEST_F(FigureOps, GroupsBlocksAndRichText)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 10);
    TLine* b = AddLine(20, 0, 30, 10);
    d.SelectFigure(a);
    d.SelectFigure(b);
    TFigure* made = d.GroupSelection();
    ASSERT_NE(made, nullptr);
    const THandle g = made->UserHandle();
    EXPECT_EQ(d.FigureGrpGetFigureCount(g), 2);
    EXPECT_EQ(d.FigureGrpGetFigureHandle(g, 0), a->UserHandle());
    EXPECT_EQ(d.FigureGrpGetFigureHandle(g, 1), b->UserHandle());
    EXPECT_EQ(d.FigureGrpGetFigureHandle(g, -1), 0u);
    EXPECT_EQ(d.FigureGrpGetFigureHandle(g, 2), 0u);
    // A member's handle is live; a line is no group.
    EXPECT_EQ(d.FigureGetClass(a->UserHandle()), "TLine");
    EXPECT_EQ(d.FigureGrpGetFigureCount(a->UserHandle()), 0);
    EXPECT_FALSE(d.FigureGrpGetCombined(g));
    d.FigureGrpSetCombined(g, true);
    EXPECT_TRUE(d.FigureGrpGetCombined(g));
    EXPECT_TRUE(a->Combined);
    d.FigureGrpSetCombined(g, false);
    EXPECT_EQ(d.FigureBlockGetBlockname(g), ""); // a plain group is no block

    auto block = TBlock::Create(d.LayerAt(0), &d);
    block->BlockName = "door";
    const THandle k = block->UserHandle();
    d.AppendFigure(std::move(block));
    EXPECT_EQ(d.FigureBlockGetBlockname(k), "door");
    EXPECT_EQ(d.FigureGrpGetFigureCount(k), 0); // a block passes the group test

    // A group inside another group stays whole.
    d.DeselectAll(0);
    d.SelectFigure(made);
    TLine* c = AddLine(40, 0, 50, 10);
    d.SelectFigure(c);
    TFigure* outer = d.GroupSelection();
    d.FigureGrpUngroup(g);
    EXPECT_EQ(d.FigureGrpGetFigureCount(g), 2);
    EXPECT_EQ(d.FigureGrpGetFigureCount(outer->UserHandle()), 2);

    // Ungrouping: the members join the list, the shell leaves it and the
    // drawing, and undoing what was recorded for it finds nothing of it.
    d.FigureGrpUngroup(outer->UserHandle());
    d.FigureGrpUngroup(g);
    QApplication::processEvents();
    EXPECT_EQ(d.FigureGrpGetFigureCount(g), 0);
    EXPECT_EQ(d.LiveFigure(g), nullptr);
    std::vector<TFigure*> listed = Figures();
    EXPECT_EQ(listed.size(), 4u);
    for (TFigure* member : {static_cast<TFigure*>(a), static_cast<TFigure*>(b), static_cast<TFigure*>(c)}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), member), 1);
        EXPECT_EQ(member->TopLevelLink, nullptr);
    }
    EXPECT_TRUE(a->Selected);
    while (d.UndoStepCount() > d.UndoIndex())
        d.UnDo();
    EXPECT_EQ(d.FigureCount(), 4);

    auto rich = TRichText::Create(1, 0, 0, 40, 20, 0, clBlack, bsClear, clWhite, d.LayerAt(0), true, &d);
    const THandle r = rich->UserHandle();
    d.AppendFigure(std::move(rich));
    d.FigureSetRichText(r, "first\nsecond");
    EXPECT_EQ(d.FigureGetRichText(r), "first\nsecond");
    EXPECT_EQ(d.FigureGetRichText(a->UserHandle()), "");
    d.FigureSetRichText(a->UserHandle(), "ignored");
}

} // namespace
} // namespace orvane::test
