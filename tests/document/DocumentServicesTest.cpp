// The document's services on the figures with no view: fills of the
// selection, field texts, the magic wand, centring the page and turning the
// selection about its centre.

#include "ModelFixture.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "platform/Bitmap.h"

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

// Each test calls one service on the fixture's model, then reads the result back from the figures
// and from what the host recorded, such as Updated and Refreshes. Figures are owned by the model
// once appended, so the tests keep raw pointers taken beforehand and use them only while the model
// lives. The fills and the rotation work on the selection, so a figure is selected and
// RelistSelection called before them. Field texts need no selection, and the wand is given a layer
// index and a point instead.
class DocumentServices : public ModelTest {
protected:
    TText* AddText(const char* text)
    {
        auto figure = TText::Create(text, DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                                    {model.LayerAt(0), true, model.Services()});
        // The raw pointer has to be taken before the move, which leaves the owning pointer empty.
        TText* raw = figure.get();
        model.AppendFigure(std::move(figure));
        return raw;
    }
};

// ---- fills of the selection --------------------------------------------------------------------

TEST_F(DocumentServices, FillsOfTheSelectionRecordNoStepMarkTheDrawingChangedAndRepaint)
{
    struct Case {
        const char* name;
        std::function<void(TDrawingModel&)> fill;
        // A value of -1 means the exact style is not pinned down: the fill only has to give a
        // style other than the one the untouched line has.
        int brushStyle;
    };
    const std::vector<Case> cases = {
        {"hatch", [](TDrawingModel& m) { m.SetSelectionHatch(3, clRed, clWhite, 2.0); }, 21},
        {"gradient", [](TDrawingModel& m) { m.SetSelectionGradient(2, clRed, clBlue); }, 22},
        {"texture", [](TDrawingModel& m) { m.SetSelectionTexture(4, 2); }, -1},
        {"picture", [](TDrawingModel& m) { m.SetSelectionCustomTexture("wood.bmp", 1); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn adds two more lines to those of the earlier turns, and only the first of the
        // pair is selected.
        TFigure* chosen = AddLine(0, 0, 10, 10);
        TFigure* other = AddLine(0, 20, 10, 20);
        model.SelectFigure(chosen);
        model.RelistSelection();
        // The unselected line gives the style to compare with, both to show that the fill changed
        // the chosen line and that it left this one alone.
        const int otherStyle = other->BrushStyle;
        const int steps = model.UndoStepCount();
        host.Updated = false;
        // Counted after the selecting, so that only a repaint caused by the fill itself can make
        // up the difference of one.
        const int repaints = host.Refreshes;

        c.fill(model);
        if (c.brushStyle >= 0)
            EXPECT_EQ(chosen->BrushStyle, c.brushStyle);
        else
            EXPECT_NE(chosen->BrushStyle, otherStyle);
        EXPECT_EQ(other->BrushStyle, otherStyle);
        EXPECT_TRUE(host.Updated);
        EXPECT_EQ(host.Refreshes, repaints + 1);
        EXPECT_EQ(model.UndoStepCount(), steps);
        // Clearing the flag and relisting empties the selection again; otherwise the next fill
        // would also reach this line.
        chosen->Selected = false;
        model.RelistSelection();
    }
}

// ---- field texts -----------------------------------------------------------------------------

TEST_F(DocumentServices, FieldTextsReplaceTheFirstOccurrenceOnlyWhenTheExactNameIsThere)
{
    struct Case {
        const char* text;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"Dear <name>, <name>", "Dear Ann, <name>"},
        {"Dear <NAME>", "Dear <NAME>"},          // the containment test keeps case
        {"<NAME> and <name>", "Ann and <name>"}, // then the first found ignoring case
        {"nothing here", "nothing here"},
    };
    // The texts are kept in the order of the cases, so that index i pairs each figure with its
    // expected result after one single SetFieldText call has gone over them all.
    std::vector<TText*> texts;
    for (const Case& c : cases)
        texts.push_back(AddText(c.text));
    // Reset only after the texts are added, so that the check below speaks of the replacement and
    // not of the appending.
    host.Updated = false;
    const int repaints = host.Refreshes;
    model.SetFieldText("<name>", "Ann");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(texts[i]->Text, cases[i].result) << i;
    // Neither a change of the drawing nor a repaint.
    EXPECT_FALSE(host.Updated);
    EXPECT_EQ(host.Refreshes, repaints);
}

TEST_F(DocumentServices, FieldTextsReachTextsInsideGroupsAndBlocks)
{
    // A title block: a block holding a text and a group that holds a text
    // and a text panel, beside a plain text.
    auto text = [&](const char* s) {
        // Unlike AddText, this leaves the figure with the caller, so that it can be put into a
        // group or block instead of straight into the model.
        return TText::Create(s, DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                             {model.LayerAt(0), true, model.Services()});
    };
    auto plain = text("Drawn by <name>");
    auto inBlock = text("Title: <title>");
    auto inGroup = text("Checked by <name>");
    auto panel =
        TTextPanel::Create(DoublePoint(0, 0), DoublePoint(40, 20), model.LayerAt(0), true, model.Services());
    panel->Text = "<title> rev. A";
    TText* plainRaw = plain.get();
    TText* blockRaw = inBlock.get();
    TText* groupRaw = inGroup.get();
    TTextPanel* panelRaw = panel.get();
    auto group = TFigureGrp::Create(model.LayerAt(0), model.Services());
    // The containers are filled from the inside out: the group gets its members before it is
    // itself moved into the block, since the local pointer is empty after that.
    group->AddFigure(std::move(inGroup));
    group->AddFigure(std::move(panel));
    auto block = TBlock::Create(model.LayerAt(0), model.Services());
    block->AddFigure(std::move(inBlock));
    block->AddFigure(std::move(group));
    model.AppendFigure(std::move(plain));
    model.AppendFigure(std::move(block));

    // The model's own list holds just the plain text and the block, so the other three texts are
    // reached only by going down through the block and, for two of them, the group inside it.
    model.SetFieldText("<name>", "Ann");
    model.SetFieldText("<title>", "Gearbox");
    EXPECT_EQ(plainRaw->Text, "Drawn by Ann");
    EXPECT_EQ(blockRaw->Text, "Title: Gearbox");
    EXPECT_EQ(groupRaw->Text, "Checked by Ann");
    EXPECT_EQ(panelRaw->Text, "Gearbox rev. A");
}

// ---- the magic wand -------------------------------------------------------------------------------

TEST_F(DocumentServices, MagicWandOutlinesTheAreaInEachPictureOfTheLayerInTheDrawingsStyle)
{
    // 40 x 20 pixels, the left half red, at (10, 60).
    TBitmap bitmap(40, 20);
    // Columns 0 to 19 become red and 20 to 39 blue, which puts the colour boundary exactly halfway
    // across the picture.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap.SetPixel(x, y, x < 20 ? clRed : clBlue);
    // Of the model's drawing: the wand reads the view's mapping through it.
    auto picture = TBMPObject::CreateFromBitmap(bitmap, 10, 60, model.LayerAt(0), true, &model);
    TDoubleRect box;
    // The extent is read before the picture is moved into the model, and every probe point below
    // is derived from it rather than from the pixel size.
    picture->GetExtentRect(box);
    model.AppendFigure(std::move(picture));
    model.NewLayer("Other");
    // A pen and brush with recognisable values, so that the checks below can tell which of them
    // the outline takes over.
    model.Defaults.Style.Pen = {3, psDash, clGreen};
    model.Defaults.Style.Brush = {bsSolid, clYellow};

    // One unit inside the left edge, whichever of Left and Right is the smaller.
    const double inRed = std::min(box.Left, box.Right) + 1;
    const double midY = (box.Top + box.Bottom) / 2;
    // No layer there, a layer without pictures, a point beside the picture.
    EXPECT_EQ(model.DoMagicWand(5, inRed, midY), 0u);
    EXPECT_EQ(model.DoMagicWand(1, inRed, midY), 0u);
    EXPECT_EQ(model.DoMagicWand(0, std::max(box.Left, box.Right) + 5, midY), 0u);
    // None of the three misses may leave a figure behind: the picture is still alone in the list.
    EXPECT_EQ(model.FigureCount(), 1);

    host.Updated = false;
    const THandle outline = model.DoMagicWand(0, inRed, midY);
    ASSERT_NE(outline, 0u);
    ASSERT_EQ(model.FigureCount(), 2);
    auto* polyline = dynamic_cast<TPolyline*>(model.FigureAt(1));
    ASSERT_NE(polyline, nullptr);
    // The wand returns the handle of the polyline it appended, where a miss returned 0.
    EXPECT_EQ(polyline->UserHandle(), outline);
    EXPECT_TRUE(polyline->Selected);
    EXPECT_EQ(polyline->Layer, model.LayerAt(0));
    EXPECT_EQ(polyline->PenWidth, 3);
    EXPECT_EQ(polyline->PenStyle, psDash);
    EXPECT_EQ(polyline->PenColor, clGreen);
    // The pen comes from the defaults but the brush does not: the default is solid yellow, yet the
    // outline stays unfilled.
    EXPECT_EQ(polyline->BrushStyle, bsClear);
    EXPECT_GE(host.Refreshes, 1);
    // The outline keeps to the red half.
    TDoubleRect r;
    polyline->GetExtentRect(r);
    // With 20 of the 40 columns red, the middle of the picture is where red ends; two units of
    // slack allow for the outline's own extent.
    const double middle = (box.Left + box.Right) / 2;
    EXPECT_LT(std::max(r.Left, r.Right), middle + 2);
}

// ---- centring and turning ------------------------------------------------------------------------

TEST_F(DocumentServices, CenterPageAndRotateAboutTheSelection)
{
    TLine* line = AddLine(10, 10, 30, 10);
    model.CenterPage();
    const TDoublePointArr p = line->GetPoints();
    // The line runs from (10, 10) to (30, 10), so its midpoint, not its first point, has to land
    // on the centre of the work area.
    EXPECT_NEAR((p[0].X + p[1].X) / 2, host.WorkWidth() / 2, 1e-9);
    EXPECT_NEAR(p[0].Y, host.WorkHeight() / 2, 1e-9);
    model.SelectFigure(line);
    model.RelistSelection();
    model.RotateSelectionCenter(std::numbers::pi / 2);
    const TDoublePointArr q = line->GetPoints();
    // A quarter turn about its own midpoint stands the horizontal line upright, so both ends share
    // the centre's X.
    EXPECT_NEAR(q[0].X, host.WorkWidth() / 2, 1e-9);
    // The ends lie 10 above and 10 below the centre, hence 20 apart; the absolute value leaves
    // open which end comes out on top.
    EXPECT_NEAR(std::abs(q[1].Y - q[0].Y), 20, 1e-9);
}

} // namespace
} // namespace orvane::test
