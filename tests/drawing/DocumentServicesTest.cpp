// The document's services on the widget (snapping to figures, fills of the
// selection, the current layer's page size, calibration). Field texts, the
// magic wand and the model's side of the fills: tests/document.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "platform/Region.h"

namespace orvane::test {
namespace {

using DocumentServices = DocumentTest;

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
