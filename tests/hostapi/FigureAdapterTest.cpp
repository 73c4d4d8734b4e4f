// The operations on one figure by its registry id: ids that count and
// those that do not, the class tests, and the checks on what a host passes.

#include "hostapi/FigureAdapter.h"
#include "drawing/DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "platform/Region.h"

#include <QApplication>

#include <algorithm>

namespace orvane::test {
namespace {

using FigureOps = DocumentTest;

// ---- one figure by handle -------------------------------------------------------------------------

TEST_F(FigureOps, HandlesThatCountAndDefaultsOfThoseThatDoNot)
{
    auto& d = Make();
    TFigureAdapter ops(d.Model());
    TLine* line = AddLine(0, 0, 10, 10, 0, clRed, 3);
    const THandle h = line->UserHandle();
    EXPECT_EQ(ops.FigureGetPenWidth(h), 3);
    EXPECT_EQ(ops.FigureGetPenColor(h), clRed);
    EXPECT_EQ(ops.FigureGetClass(h), "TLine");
    EXPECT_EQ(ops.FigureGetHandle(0), h);
    EXPECT_EQ(ops.FigureGetHandle(-1), 0u);
    EXPECT_EQ(ops.FigureGetHandle(d.FigureCount()), 0u);

    // A figure of no drawing, a layer's id, a forged id and a freed figure.
    auto stranger = TLine::CreateTwoPoint(2, 0, 0, 1, 1, 0, clBlue, 0, nullptr, true, nullptr);
    THandle freedHandle = 0;
    {
        auto gone = TLine::CreateTwoPoint(2, 0, 0, 1, 1, 0, clBlue, 0, d.LayerAt(0), true, &d.Model());
        freedHandle = gone->UserHandle();
    }
    for (THandle bad :
         {THandle(0), stranger->UserHandle(), d.LayerAt(0)->Handle(), THandle(0x7FFFFFF3), freedHandle}) {
        EXPECT_EQ(ops.FigureGetPenStyle(bad), 5) << bad;
        EXPECT_EQ(ops.FigureGetBrushStyle(bad), 1);
        EXPECT_EQ(ops.FigureGetPenWidth(bad), 0);
        EXPECT_EQ(ops.FigureGetPenColor(bad), 0);
        EXPECT_EQ(ops.FigureGetName(bad), "");
        EXPECT_EQ(ops.FigureGetPoint(bad, 1), TDoublePoint{});
        ops.FigureSetPenWidth(bad, 9);
        ops.FigureMove(bad, 5, 5);
    }
    EXPECT_EQ(stranger->PenWidth, 2);

    // A figure held only by an undo step (Deleted) does not count.
    d.Model().TakeOutFigure(line);
    EXPECT_EQ(ops.FigureGetPenWidth(h), 0);
    d.Model().PutBackFigure(line, 0);
    EXPECT_EQ(ops.FigureGetPenWidth(h), 3);

    // The wrong class: a line is no text.
    EXPECT_EQ(ops.FigureGetText(h), "");
    EXPECT_DOUBLE_EQ(ops.FigureGetFontSize(h), 0);
    ops.FigureSetText(h, "x");
}

TEST_F(FigureOps, SegmentsPointsLayersAndRegionsAreChecked)
{
    auto& d = Make();
    TFigureAdapter ops(d.Model());
    auto polyline = TPolyline::Create({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, 1, 0,
                                      clBlack, 0, clWhite, 0, false, d.LayerAt(0), true, &d.Model());
    TPolyline* pl = polyline.get();
    d.Model().AppendFigure(std::move(polyline));
    const THandle h = pl->UserHandle();
    const int segments = pl->SegmentCount();
    ASSERT_GE(segments, 1);
    EXPECT_EQ(ops.FigureGetControlPoint(h, 0, false), TDoublePoint{});
    EXPECT_EQ(ops.FigureGetControlPoint(h, segments + 1, true), TDoublePoint{});
    ops.FigureSetControlPoints(h, segments + 1, DoublePoint(1, 1), DoublePoint(2, 2));
    const bool inverted = pl->Segments[0].Inverted;
    ops.FigureInvertArcSegment(h, 1);
    EXPECT_NE(pl->Segments[0].Inverted, inverted);
    ops.FigureInvertArcSegment(h, 1);
    EXPECT_EQ(pl->Segments[0].Inverted, inverted);

    // A point number beyond the cap would grow the arrays to it.
    ops.FigureSetPoint(h, 2000000000, DoublePoint(1, 1));
    EXPECT_LT(pl->Points.size(), 100u);
    ops.FigureSetPoint(h, 4, DoublePoint(20, 20));
    EXPECT_EQ(ops.FigureGetPoint(h, 4), DoublePoint(20, 20));

    // Only a layer of this drawing.
    TestDrawing other;
    ops.FigureSetLayerHandle(h, other.LayerAt(0)->Handle());
    EXPECT_EQ(pl->Layer, d.LayerAt(0));
    d.NewLayer("Top");
    ops.FigureSetLayerHandle(h, d.LayerAt(1)->Handle());
    EXPECT_EQ(pl->Layer, d.LayerAt(1));
    EXPECT_EQ(ops.FigureGetLayerHandle(h), d.LayerAt(1)->Handle());

    // Only a live region no figure owns.
    TLine* line = AddLine(0, 0, 5, 5);
    const HRGN region = CreateRectRgn(0, 0, 10, 10);
    ops.FigureSetRgnHandle(h, region);
    EXPECT_EQ(ops.FigureGetRgnHandle(h), region);
    ops.FigureSetRgnHandle(line->UserHandle(), region); // owned by the polyline
    EXPECT_NE(line->RgnHandle, region);
    ops.FigureSetRgnHandle(line->UserHandle(), 0x7FFFFFF1); // no such region
    EXPECT_NE(line->RgnHandle, HRGN(0x7FFFFFF1));
}

TEST_F(FigureOps, TextsAndArcs)
{
    auto& d = Make();
    TFigureAdapter ops(d.Model());
    auto text = TText::Create("Hello", DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                              {d.LayerAt(0), true, &d.Model()});
    const THandle t = text->UserHandle();
    d.Model().AppendFigure(std::move(text));
    ops.FigureSetFontBold(t, true);
    ops.FigureSetFontItalic(t, true);
    ops.FigureSetFontBold(t, false);
    EXPECT_FALSE(ops.FigureGetFontBold(t));
    EXPECT_TRUE(ops.FigureGetFontItalic(t));
    ops.FigureSetFontColor(t, clRed);
    EXPECT_EQ(ops.FigureGetFontColor(t), clRed);
    ops.FigureSetPenColor(t, clGreen);
    EXPECT_EQ(ops.FigureGetFontColor(t), clGreen);
    ops.FigureSetText(t, "Bye");
    EXPECT_EQ(ops.FigureGetText(t), "Bye");

    auto arc =
        TArc::Create(1, 50, 50, 10, 0.0, 1.0, 0, clBlack, 1, clWhite, asOpen, d.LayerAt(0), true, &d.Model());
    const THandle a = arc->UserHandle();
    d.Model().AppendFigure(std::move(arc));
    ops.FigureSetArcAngles(a, 0.25, 2.0);
    EXPECT_DOUBLE_EQ(ops.FigureGetArcSAngle(a), 0.25);
    EXPECT_DOUBLE_EQ(ops.FigureGetArcFAngle(a), 2.0);
    ops.FigureInvertArc(a);
    ops.FigureInvertArc(a);
    EXPECT_DOUBLE_EQ(ops.FigureGetArcSAngle(a), 0.25);
    EXPECT_DOUBLE_EQ(ops.FigureGetElpALen(a), 0); // an arc is no ellipse
}

TEST_F(FigureOps, GroupsBlocksAndRichText)
{
    auto& d = Make();
    TFigureAdapter ops(d.Model());
    TLine* a = AddLine(0, 0, 10, 10);
    TLine* b = AddLine(20, 0, 30, 10);
    d.SelectFigure(a);
    d.SelectFigure(b);
    TFigure* made = d.GroupSelection();
    ASSERT_NE(made, nullptr);
    const THandle g = made->UserHandle();
    EXPECT_EQ(ops.FigureGrpGetFigureCount(g), 2);
    EXPECT_EQ(ops.FigureGrpGetFigureHandle(g, 0), a->UserHandle());
    EXPECT_EQ(ops.FigureGrpGetFigureHandle(g, 1), b->UserHandle());
    EXPECT_EQ(ops.FigureGrpGetFigureHandle(g, -1), 0u);
    EXPECT_EQ(ops.FigureGrpGetFigureHandle(g, 2), 0u);
    // A member's handle is live; a line is no group.
    EXPECT_EQ(ops.FigureGetClass(a->UserHandle()), "TLine");
    EXPECT_EQ(ops.FigureGrpGetFigureCount(a->UserHandle()), 0);
    EXPECT_FALSE(ops.FigureGrpGetCombined(g));
    ops.FigureGrpSetCombined(g, true);
    EXPECT_TRUE(ops.FigureGrpGetCombined(g));
    EXPECT_TRUE(a->Combined);
    ops.FigureGrpSetCombined(g, false);
    EXPECT_EQ(ops.FigureBlockGetBlockname(g), ""); // a plain group is no block

    auto block = TBlock::Create(d.LayerAt(0), &d.Model());
    block->BlockName = "door";
    const THandle k = block->UserHandle();
    d.Model().AppendFigure(std::move(block));
    EXPECT_EQ(ops.FigureBlockGetBlockname(k), "door");
    EXPECT_EQ(ops.FigureGrpGetFigureCount(k), 0); // a block passes the group test

    // A group inside another group stays whole.
    d.DeselectAll(0);
    d.SelectFigure(made);
    TLine* c = AddLine(40, 0, 50, 10);
    d.SelectFigure(c);
    TFigure* outer = d.GroupSelection();
    ops.FigureGrpUngroup(g);
    EXPECT_EQ(ops.FigureGrpGetFigureCount(g), 2);
    EXPECT_EQ(ops.FigureGrpGetFigureCount(outer->UserHandle()), 2);

    // Ungrouping: the members join the list, the shell leaves it and the
    // drawing, and undoing what was recorded for it finds nothing of it.
    ops.FigureGrpUngroup(outer->UserHandle());
    ops.FigureGrpUngroup(g);
    QApplication::processEvents();
    EXPECT_EQ(ops.FigureGrpGetFigureCount(g), 0);
    EXPECT_EQ(ops.LiveFigure(g), nullptr);
    std::vector<TFigure*> listed = Figures();
    EXPECT_EQ(listed.size(), 4u);
    for (TFigure* member : {static_cast<TFigure*>(a), static_cast<TFigure*>(b), static_cast<TFigure*>(c)}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), member), 1);
        EXPECT_EQ(member->TopLevelLink(), nullptr);
    }
    EXPECT_TRUE(a->Selected);
    while (d.Model().UndoStepCount() > d.UndoIndex())
        d.UnDo();
    EXPECT_EQ(d.FigureCount(), 4);

    auto rich = TRichText::Create(DoublePoint(0, 0), DoublePoint(40, 20), {1, 0, clBlack}, {bsClear, clWhite},
                                  {d.LayerAt(0), true, &d.Model()});
    const THandle r = rich->UserHandle();
    d.Model().AppendFigure(std::move(rich));
    ops.FigureSetRichText(r, "first\nsecond");
    EXPECT_EQ(ops.FigureGetRichText(r), "first\nsecond");
    EXPECT_EQ(ops.FigureGetRichText(a->UserHandle()), "");
    ops.FigureSetRichText(a->UserHandle(), "ignored");
}

// The field table: a row per field in the fields' order, found by name; the
// generic Get and Set convert numbers and refuse what cannot be converted.
TEST_F(FigureOps, FieldTableByFieldAndByName)
{
    const auto rows = TFigureAdapter::FieldRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(size_t(rows[i].Field), i);
        EXPECT_EQ(TFigureAdapter::FindField(rows[i].Name), &rows[i]);
        EXPECT_NE(rows[i].Get, nullptr);
    }
    EXPECT_EQ(size_t(TFigureField::RichText) + 1, rows.size());
    EXPECT_EQ(TFigureAdapter::FindField("NoSuchField"), nullptr);

    auto& d = Make();
    TFigureAdapter ops(d.Model());
    TLine* line = AddLine(0, 0, 10, 10, 0, clRed, 3);
    const THandle h = line->UserHandle();
    EXPECT_EQ(ops.Get(h, TFigureField::PenWidth), TFieldValue(int64_t(3)));
    // A real for a whole number is rounded; a text for a number is refused.
    ops.Set(h, TFigureField::PenWidth, 4.6);
    EXPECT_EQ(line->PenWidth, 5);
    ops.Set(h, TFigureField::PenWidth, std::string("7"));
    EXPECT_EQ(line->PenWidth, 5);
    ops.Set(h, TFigureField::Angle, int64_t(2));
    EXPECT_DOUBLE_EQ(line->Angle, 2.0);
    // A field that is only read stays as it is.
    line->Name = "first";
    ops.Set(h, TFigureField::Name, std::string("second"));
    EXPECT_EQ(ops.FigureGetName(h), "first");
    // An id that does not count gives the field's default.
    EXPECT_EQ(ops.Get(0, TFigureField::PenStyle), TFieldValue(int64_t(psClear)));
    // A line has none of the fields of texts, curves, pictures and groups:
    // each gives its default, the pen colour included.
    for (TFigureField field :
         {TFigureField::FontName,      TFigureField::FontBold,    TFigureField::FontItalic,
          TFigureField::FontUnderline, TFigureField::FontStrike,  TFigureField::FontSize,
          TFigureField::FontCharset,   TFigureField::FontColor,   TFigureField::Text,
          TFigureField::Closed,        TFigureField::ElpALen,     TFigureField::ElpBLen,
          TFigureField::ArcStyle,      TFigureField::ArcSAngle,   TFigureField::ArcFAngle,
          TFigureField::PictureName,   TFigureField::Transparent, TFigureField::GrpFigureCount,
          TFigureField::GrpCombined,   TFigureField::BlockName,   TFigureField::RichText})
        EXPECT_EQ(ops.Get(h, field), TFigureAdapter::FieldRow(field).Default)
            << TFigureAdapter::FieldRow(field).Name;
}

} // namespace
} // namespace orvane::test
