// The document's services (snapping to figures, field texts, fills of the
// selection, the current layer's page size).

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
        auto text = TText::Create(c.text, DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                                  {d.LayerAt(0), true, &d.Model()});
        texts.push_back(text.get());
        d.Model().AppendFigure(std::move(text));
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
        return TText::Create(s, DoublePoint(10, 10), {5, 0, "DejaVu Sans", 1, clBlack},
                             {d.LayerAt(0), true, &d.Model()});
    };
    auto plain = text("Drawn by <name>");
    auto inBlock = text("Title: <title>");
    auto inGroup = text("Checked by <name>");
    auto panel = TTextPanel::Create(DoublePoint(0, 0), DoublePoint(40, 20), d.LayerAt(0), true, &d.Model());
    panel->Text = "<title> rev. A";
    TText* plainRaw = plain.get();
    TText* blockRaw = inBlock.get();
    TText* groupRaw = inGroup.get();
    TTextPanel* panelRaw = panel.get();
    auto group = TFigureGrp::Create(d.LayerAt(0), &d.Model());
    group->AddFigure(std::move(inGroup));
    group->AddFigure(std::move(panel));
    auto block = TBlock::Create(d.LayerAt(0), &d.Model());
    block->AddFigure(std::move(inBlock));
    block->AddFigure(std::move(group));
    d.Model().AppendFigure(std::move(plain));
    d.Model().AppendFigure(std::move(block));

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

} // namespace
} // namespace orvane::test
