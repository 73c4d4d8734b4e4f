/*
 * Checks curves, arcs and recorded paths, both by the pixels they leave and by the points and type
 * bytes a path holds. Between BeginPath and EndPath the drawing calls only record; afterwards
 * FillPath or PathToRegion uses the path up, while GetPath, FlattenPath and WidenPath leave one to
 * go on with. The later tests work on TGdiPath directly, without a canvas: CutFarCurves splits
 * curves that reach far out, DropPiecesOutside removes pieces that cannot show, and
 * DropRepeatedFigures removes copies.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <functional>
#include <vector>

using namespace orvane;
using orvane::test::TImageCanvas;

TEST(QtCanvasArcs, PieChordAndArcOutlines)
{
    // Box (0, 0, 41, 41): centre (20, 20), radius 20; radials to the right and up.
    const struct {
        const char* what;
        int kind; // 0 arc, 1 pie, 2 chord
        // Start is (40, 20) and end (20, 0): counterclockwise this is the upper right quarter,
        // clockwise the other three.
        TArcDirection dir;
        // (34, 6) and (6, 34) lie on the rim at 45 degrees, 20 * 0.707 = 14 from the centre each
        // way; (30, 20) and (20, 10) on the two radii; (30, 10) halfway along the chord.
        std::vector<std::pair<int, int>> dark, light;
    } cases[] = {
        {"pie ccw", 1, AD_COUNTERCLOCKWISE, {{30, 20}, {20, 10}, {34, 6}, {40, 20}, {20, 0}}, {{6, 34}, {30, 10}, {10, 20}}},
        {"chord ccw", 2, AD_COUNTERCLOCKWISE, {{30, 10}, {34, 6}, {40, 20}}, {{30, 20}, {20, 10}, {6, 34}}},
        {"arc ccw", 0, AD_COUNTERCLOCKWISE, {{34, 6}}, {{30, 10}, {30, 20}, {6, 34}}},
        {"pie cw", 1, AD_CLOCKWISE, {{30, 20}, {20, 10}, {6, 34}, {6, 6}}, {{34, 6}, {30, 10}}},
        {"chord cw", 2, AD_CLOCKWISE, {{30, 10}, {6, 34}}, {{34, 6}, {30, 20}}},
    };
    for (const auto& k : cases) {
        TImageCanvas c(48, 48);
        c->Brush().Style = bsClear;
        c->SetArcDirection(k.dir);
        if (k.kind == 0)
            c->Arc(0, 0, 41, 41, 40, 20, 20, 0);
        else if (k.kind == 1)
            c->Pie(0, 0, 41, 41, 40, 20, 20, 0);
        else
            c->Chord(0, 0, 41, 41, 40, 20, 20, 0);
        c->EndPaint();
        for (auto [x, y] : k.dark)
            EXPECT_TRUE(c.Dark(x, y)) << k.what << " at " << x << "," << y << "\n" << c.Art(0, 0, 42, 42);
        for (auto [x, y] : k.light)
            EXPECT_FALSE(c.Dark(x, y)) << k.what << " at " << x << "," << y;
    }
}

// No arc direction is set, so the default, counterclockwise, must fill the upper right quarter.
// The four points are mirror images of each other, one for each quarter.
TEST(QtCanvasArcs, PieFillsItsSectorOnly)
{
    TImageCanvas c(48, 48);
    c->Brush().Color = clBlack;
    c->Pie(0, 0, 41, 41, 40, 20, 20, 0);
    c->EndPaint();
    EXPECT_TRUE(c.Dark(28, 12));
    EXPECT_FALSE(c.Dark(12, 28));
    EXPECT_FALSE(c.Dark(12, 12));
    EXPECT_FALSE(c.Dark(28, 28));
}

// Right and bottom are exclusive: the box 5, 5, 25, 15 holds columns 5 to 24 and rows 5 to 14. Its
// corner (5, 5) is inside the box but outside the curve.
TEST(QtCanvasArcs, EllipseStaysInsideItsBox)
{
    TImageCanvas c(30, 30);
    c->Brush().Color = clBlack;
    c->Ellipse(5, 5, 25, 15);
    c->EndPaint();
    EXPECT_TRUE(c.Dark(5, 10));
    EXPECT_TRUE(c.Dark(24, 10));
    EXPECT_FALSE(c.Dark(25, 10));
    EXPECT_FALSE(c.Dark(4, 10));
    EXPECT_TRUE(c.Dark(15, 5));
    EXPECT_TRUE(c.Dark(15, 14));
    EXPECT_FALSE(c.Dark(15, 15));
    EXPECT_FALSE(c.Dark(5, 5));
}

namespace {

// Three figures that overlap in part, so the two fill modes give different results. The curve
// starts at the current position, so MoveTo supplies bez[0] and PolyBezierTo takes the other three
// points; CloseFigure then joins its ends.
void starAndEllipse(TQtCanvas& c)
{
    const TPoint star[] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
    c.Polygon(star, 5);
    c.Ellipse(60, 50, 99, 99);
    const TPoint bez[] = {{5, 60}, {5, 100}, {45, 100}, {45, 60}};
    c.MoveTo(5, 60);
    c.PolyBezierTo(bez + 1, 3);
    c.CloseFigure();
}

} // namespace

TEST(QtCanvasPaths, FilledPathEqualsItsRegion)
{
    for (const TPolyFillMode mode : {ALTERNATE, WINDING}) {
        TImageCanvas c(110, 110);
        c->SetPolyFillMode(mode);
        c->Pen().Style = psClear;
        c->Brush().Color = clBlack;
        c->BeginPath();
        starAndEllipse(*c);
        c->EndPath();
        c->FillPath();
        // FillPath used the path up, so the same figures are recorded again for the region.
        c->BeginPath();
        starAndEllipse(*c);
        c->EndPath();
        HRGN r = c->PathToRegion();
        ASSERT_NE(r, 0u);
        c->EndPaint();
        int differ = 0, inside = 0;
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 110; ++x) {
                differ += c.Dark(x, y) != PtInRegion(r, x, y);
                inside += PtInRegion(r, x, y);
            }
        EXPECT_EQ(differ, 0) << mode;
        // Two empty results would agree as well; this makes sure that there is something to
        // compare.
        EXPECT_GT(inside, 2500);
        EXPECT_EQ(PtInRegion(r, 50, 50), mode == WINDING);
        DeleteRgn(r);
        // Both consumed the path.
        std::vector<TPoint> pts;
        std::vector<uint8_t> types;
        EXPECT_FALSE(c->GetPath(pts, types));
    }
}

TEST(QtCanvasPaths, GetPathGivesPointsAndTypes)
{
    TImageCanvas c(10, 10);
    std::vector<TPoint> pts;
    std::vector<uint8_t> types;
    c->BeginPath();
    EXPECT_FALSE(c->GetPath(pts, types)); // still open
    c->Rectangle(0, 0, 10, 20);
    c->MoveTo(1, 1);
    c->LineTo(5, 1);
    const TPoint bez[] = {{6, 2}, {7, 3}, {8, 4}};
    c->PolyBezierTo(bez, 3);
    c->EndPath();
    ASSERT_TRUE(c->GetPath(pts, types));
    // The rectangle's corners are at 9 and 19, as right and bottom are exclusive. Its fourth side
    // has no point of its own: PT_CLOSEFIGURE on the last corner stands for it.
    EXPECT_EQ(pts, (std::vector<TPoint>{{0, 0}, {9, 0}, {9, 19}, {0, 19}, {1, 1}, {5, 1}, {6, 2}, {7, 3}, {8, 4}}));
    EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO,
                                           PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO}));
    EXPECT_EQ(c->PenPos(), Point(8, 4));
    c->FlattenPath();
    ASSERT_TRUE(c->GetPath(pts, types));
    // The close flag is masked off, since it can be combined with a line or curve type.
    for (uint8_t t : types)
        EXPECT_NE(t & ~PT_CLOSEFIGURE, PT_BEZIERTO);
    EXPECT_EQ(pts.back(), Point(8, 4));
    c->AbortPath();
    EXPECT_FALSE(c->GetPath(pts, types));
}

TEST(QtCanvasPaths, EllipsePathIsFourBeziers)
{
    TImageCanvas c(10, 10);
    c->BeginPath();
    c->Ellipse(0, 0, 41, 21);
    c->EndPath();
    std::vector<TPoint> pts;
    std::vector<uint8_t> types;
    ASSERT_TRUE(c->GetPath(pts, types));
    // One start point and three for each of four curves make 13. Every third point lies on the
    // ellipse, from the right over top, left and bottom back to the right.
    ASSERT_EQ(pts.size(), 13u);
    EXPECT_EQ(types.front(), PT_MOVETO);
    EXPECT_EQ(types.back(), PT_BEZIERTO | PT_CLOSEFIGURE);
    EXPECT_EQ(pts[0], Point(40, 10));
    EXPECT_EQ(pts[3], Point(20, 0));
    EXPECT_EQ(pts[6], Point(0, 10));
    EXPECT_EQ(pts[9], Point(20, 20));
    EXPECT_EQ(pts[12], Point(40, 10));
}

TEST(QtCanvasPaths, WidenPathOutlinesTheStroke)
{
    TImageCanvas c(80, 50);
    c->Pen().SetWidth(6);
    c->BeginPath();
    c->MoveTo(10, 20);
    c->LineTo(50, 20);
    c->EndPath();
    // The pen width set above decides the outline. Half of 6 on each side of the line makes 7 to
    // 53 across and 17 to 23 down, the ends included.
    c->WidenPath();
    std::vector<TPoint> pts;
    std::vector<uint8_t> types;
    ASSERT_TRUE(c->GetPath(pts, types));
    ASSERT_GE(pts.size(), 4u);
    EXPECT_EQ(types.front(), PT_MOVETO);
    EXPECT_TRUE(types.back() & PT_CLOSEFIGURE);
    HRGN r = c->PathToRegion();
    ASSERT_NE(r, 0u);
    TRect box;
    GetRgnBox(r, box);
    EXPECT_NEAR(box.Left, 7, 1);
    EXPECT_NEAR(box.Right, 53, 1);
    EXPECT_NEAR(box.Top, 17, 1);
    EXPECT_NEAR(box.Bottom, 23, 1);
    EXPECT_TRUE(PtInRegion(r, 30, 18));
    EXPECT_FALSE(PtInRegion(r, 30, 25));
    DeleteRgn(r);
}

TEST(QtCanvasPaths, StrokeAndFillAPath)
{
    TImageCanvas c(40, 40);
    c->Brush().Color = clRed;
    c->BeginPath();
    c->MoveTo(5, 5);
    c->LineTo(30, 5);
    c->LineTo(30, 30);
    c->LineTo(5, 30);
    c->EndPath(); // the figure is left open: filling closes it
    c->StrokeAndFillPath();
    c->EndPaint();
    EXPECT_EQ(c.At(15, 15), clRed);
    EXPECT_EQ(c.At(15, 5), clBlack);
    EXPECT_EQ(c.At(30, 15), clBlack);
    EXPECT_EQ(c.At(5, 15), clBlack); // the closing side is stroked too
    // Nothing is drawn while a path is open.
    TImageCanvas d(40, 40);
    d->BeginPath();
    d->Rectangle(0, 0, 20, 20);
    // Rectangle does not move the pen position, so this line starts at (0, 0) and passes (15, 15).
    d->LineTo(30, 30);
    // The open path outlives EndPaint and can still be ended and stroked.
    d->EndPaint();
    EXPECT_EQ(d.CountNotWhite(0, 0, 40, 40), 0);
    d->EndPath();
    d->StrokePath();
    d->EndPaint();
    EXPECT_TRUE(d.Dark(0, 10));
    EXPECT_TRUE(d.Dark(15, 15));
}

TEST(QtCanvasPaths, TextGoesIntoThePathAsOutlines)
{
    TImageCanvas c(100, 60);
    c->Font().Name = "DejaVu Sans";
    c->Font().Height = -40;
    c->BeginPath();
    c->TextOut(5, 5, "O");
    c->EndPath();
    std::vector<TPoint> pts;
    std::vector<uint8_t> types;
    ASSERT_TRUE(c->GetPath(pts, types));
    int figures = 0, closed = 0;
    for (uint8_t t : types) {
        figures += t == PT_MOVETO;
        closed += (t & PT_CLOSEFIGURE) != 0;
    }
    // The letter O has an outer and an inner outline, both closed.
    EXPECT_EQ(figures, 2);
    EXPECT_EQ(closed, 2);
    TRect box{1000, 1000, -1000, -1000};
    for (TPoint p : pts) {
        box.Left = std::min(box.Left, p.X);
        box.Right = std::max(box.Right, p.X);
        box.Top = std::min(box.Top, p.Y);
        box.Bottom = std::max(box.Bottom, p.Y);
    }
    // The glyph sits below the reference point (top-left alignment).
    EXPECT_GE(box.Top, 5);
    EXPECT_LE(box.Bottom, 5 + c->TextMetrics().Height);
    EXPECT_GT(box.Bottom - box.Top, 25);
}

TEST(QtCanvasArcs, BezierThroughItsEndsAndNearItsControlPolygon)
{
    TImageCanvas c(60, 40);
    const TPoint pts[] = {{5, 30}, {5, 5}, {55, 5}, {55, 30}};
    c->PolyBezier(pts, 4);
    // PolyBezier above has its own first point, while PolyBezierTo starts from this position.
    c->MoveTo(5, 35);
    const TPoint to[] = {{20, 35}, {40, 35}, {55, 35}};
    c->PolyBezierTo(to, 3); // a straight curve along y = 35
    EXPECT_EQ(c->PenPos(), Point(55, 35));
    c->EndPaint();
    EXPECT_TRUE(c.Dark(5, 30));
    EXPECT_TRUE(c.Dark(30, 11) || c.Dark(30, 12)); // apex at y = 11.25
    EXPECT_FALSE(c.Dark(30, 20));                   // not filled
    EXPECT_EQ(c.CountDark(5, 35, 50, 1), 50);
}

TEST(QtCanvasArcs, RoundRectCornersAreRounded)
{
    TImageCanvas c(40, 40);
    c->Brush().Color = clBlack;
    // The corners are quarter circles of radius 10 round points such as (10, 10): (4, 4) is 8.5
    // away and filled, (0, 0) is 14 away and not.
    c->RoundRect(0, 0, 40, 40, 20, 20);
    c->EndPaint();
    EXPECT_FALSE(c.Dark(0, 0));
    EXPECT_FALSE(c.Dark(39, 39));
    EXPECT_TRUE(c.Dark(20, 0));
    EXPECT_TRUE(c.Dark(0, 20));
    EXPECT_TRUE(c.Dark(39, 20));
    EXPECT_TRUE(c.Dark(20, 39));
    EXPECT_TRUE(c.Dark(4, 4));
}

// A path to be stroked loses the pieces that lie beyond the device and its
// margin, so a long path costs what the device shows of it: the rest runs on
// as open figures between the pieces dropped.
TEST(QtCanvasPaths, PiecesBeyondTheDeviceAreDropped)
{
    const QRectF keep(0, 0, 100, 100);
    using TPts = std::vector<QPointF>;
    using TTypes = std::vector<uint8_t>;
    const auto open = [](size_t n) {
        TTypes t(n, PT_LINETO);
        t[0] = PT_MOVETO;
        return t;
    };
    const auto zigzag = [](TGdiPath& p) {
        // 100,000 segments from the device far to the right.
        p.MoveTo(QPointF(0, 45));
        // Segment 11 runs from x = 100 to 110 and still touches the edge of keep; segment 12
        // starts at 110 and goes. At half scale the edge is at 200, which makes 21 segments.
        for (int i = 1; i <= 100000; ++i)
            p.LineTo(QPointF(i * 10.0, i % 2 ? 55 : 45), {});
    };
    const struct {
        const char* what;
        std::function<void(TGdiPath&)> build;
        QTransform toDevice;
        bool dropped;
        // Left empty where only the number of points is checked.
        TPts points;
        TTypes types;
    } cases[] = {
        {"long zigzag keeps its first eleven segments", zigzag, QTransform(), true,
         {{0, 45}, {10, 55}, {20, 45}, {30, 55}, {40, 45}, {50, 55}, {60, 45}, {70, 55}, {80, 45}, {90, 55}, {100, 45},
          {110, 55}},
         open(12)},
        {"halved by the transform, twice as many", zigzag, QTransform::fromScale(0.5, 0.5), true, {}, {}},
        {"closed square across a corner runs from the first piece dropped",
         [](TGdiPath& p) {
             // The right and bottom sides go. The closing side from (50, 150) and the top side
             // stay and join at (50, 50) into one open figure, so the close flag goes too.
             const TPoint sq[] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
             p.AddPolygon(sq, 4);
         },
         QTransform(), true, {{50, 150}, {50, 50}, {150, 50}}, {PT_MOVETO, PT_LINETO, PT_LINETO}},
        {"curve whose control points stay beyond a side goes, the one reaching in stays",
         [](TGdiPath& p) {
             p.MoveTo(QPointF(-50, 50));
             // Its points have x from -50 to -20, all left of keep, though y spans the whole
             // height. The next curve has a control point at x = 10 and is kept, with a PT_MOVETO
             // where it starts.
             p.BezierTo(QPointF(-40, -20), QPointF(-30, 120), QPointF(-20, 50), {});
             p.BezierTo(QPointF(-10, 50), QPointF(10, 50), QPointF(-10, 60), {});
         },
         QTransform(), true, {{-20, 50}, {-10, 50}, {10, 50}, {-10, 60}},
         {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO}},
        {"a path on the device stays as it is",
         [](TGdiPath& p) {
             const TPoint sq[] = {{10, 10}, {90, 10}, {90, 90}};
             p.AddPolygon(sq, 3);
         },
         QTransform(), false, {{10, 10}, {90, 10}, {90, 90}}, {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}},
        {"a figure wholly beyond goes, the next stays whole",
         [](TGdiPath& p) {
             const TPoint far[] = {{500, 10}, {900, 10}, {900, 90}};
             p.AddPolygon(far, 3);
             const TPoint near[] = {{10, 10}, {20, 10}};
             p.AddPolyline(near, 2);
         },
         QTransform(), true, {{10, 10}, {20, 10}}, {PT_MOVETO, PT_LINETO}},
    };
    for (const auto& k : cases) {
        TGdiPath p;
        k.build(p);
        EXPECT_EQ(p.DropPiecesOutside(keep, k.toDevice), k.dropped) << k.what;
        if (k.points.empty()) {
            EXPECT_EQ(p.Count(), 22u) << k.what << ": twenty-one segments";
            continue;
        }
        EXPECT_EQ(p.Points(), k.points) << k.what;
        EXPECT_EQ(p.Types(), k.types) << k.what;
    }
}

// A curve reaching far past the device is cut into halves of the same curve
// until each lies beyond a side of the device or near it; curves near the
// device stay whole.
TEST(QtCanvasPaths, CurvesReachingFarAreCutIntoPartsOfTheSameCurve)
{
    const QRectF keep(0, 0, 100, 100);
    constexpr double Reach = 1000;
    // The ends lie just above and below keep, while the control points are thousands of millions
    // away on both sides. No side of keep has all four points beyond it, so DropPiecesOutside
    // alone would keep the curve whole.
    const QPointF c[4] = {{50, -20}, {4e9, 3e9}, {-4e9, 3e9}, {60, 120}};
    TGdiPath p;
    p.MoveTo(c[0]);
    p.BezierTo(c[1], c[2], c[3], {});
    ASSERT_TRUE(p.CutFarCurves(keep, Reach, QTransform()));
    const auto& pts = p.Points();
    ASSERT_GT(pts.size(), 4u);
    ASSERT_EQ((pts.size() - 1) % 3, 0u);
    EXPECT_EQ(pts.front(), c[0]);
    EXPECT_EQ(pts.back(), c[3]);
    // What DropPiecesOutside keeps of it lies near the device.
    p.DropPiecesOutside(keep, QTransform());
    ASSERT_FALSE(p.Points().empty());
    for (const QPointF& q : p.Points())
        EXPECT_TRUE(keep.adjusted(-Reach, -Reach, Reach, Reach).contains(q)) << q.x() << ", " << q.y();

    // Near the device, or wholly beyond one side of it: as it was.
    for (const auto& curve : {std::vector<QPointF>{{-500, 50}, {50, 900}, {150, -800}, {1000, 50}},
                              std::vector<QPointF>{{-5e9, -10}, {4e9, -20}, {-4e9, -30}, {5e9, -40}}}) {
        // The first curve stays within the reach of 1000; the second is above keep with all its
        // points, so its width does not matter.
        TGdiPath q;
        q.MoveTo(curve[0]);
        q.BezierTo(curve[1], curve[2], curve[3], {});
        EXPECT_FALSE(q.CutFarCurves(keep, Reach, QTransform()));
        EXPECT_EQ(q.Points(), curve);
    }
}

// A figure that repeats one before it point for point goes; the rest keep
// their order.
TEST(QtCanvasPaths, RepeatedFiguresGo)
{
    const TPoint a[] = {{1, 1}, {5, 5}, {9, 1}};
    // b differs from a in its last point only, which is enough to keep it.
    const TPoint b[] = {{1, 1}, {5, 5}, {9, 2}};
    TGdiPath p;
    p.AddPolyline(a, 3);
    p.AddPolyline(b, 3);
    p.AddPolyline(a, 3);
    // Same points as a, but closed: the types differ, so the first polygon stays and only the
    // second goes.
    p.AddPolygon(a, 3);
    p.AddPolygon(a, 3);
    ASSERT_TRUE(p.DropRepeatedFigures());
    EXPECT_EQ(p.Points(), (std::vector<QPointF>{{1, 1}, {5, 5}, {9, 1}, {1, 1}, {5, 5}, {9, 2}, {1, 1}, {5, 5}, {9, 1}}));
    EXPECT_EQ(p.Types(), (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_MOVETO, PT_LINETO, PT_LINETO,
                                               PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}));
    EXPECT_FALSE(p.DropRepeatedFigures());
}
