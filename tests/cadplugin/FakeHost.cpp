/*
 * Stands in for the CAD host by pointing the bound host functions at lambdas that work on one
 * in-memory drawing. The lambdas capture nothing and reach that drawing through the static Current
 * pointer, so a fake must exist while host functions are called. Drawing functions build a figure
 * and pass it to Add, which stores it and logs its kind. Scaling and moving rewrite the stored
 * points in place, and the bounds are computed afresh from those points at each request, so a test
 * sees the geometry as the plug-in left it.
 */
#include "FakeHost.h"

#include <cmath>

namespace orvane::test {

namespace qv = orvane::hostbinding;

TFakeHost* TFakeHost::Current = nullptr;

namespace {

// Dereferences Current unchecked: a fake must be alive whenever a bound function runs.
TFakeHost& H() { return *TFakeHost::Current; }

// Returns the new count of figures, which serves as a 1-based figure number: the first figure gets
// 1. The kind is logged before the figure is moved into the list, as the move may empty the
// string. Updated becomes 1 here and goes back to 0 on saving.
int32_t Add(TFakeFigure f)
{
    H().Calls.push_back(f.Kind);
    H().Updated = 1;
    H().Figures.push_back(std::move(f));
    return int32_t(H().Figures.size());
}

} // namespace

std::vector<double> TFakeHost::Bounds(int32_t layer) const
{
    // The limits start inverted, so the first point replaces all four. For points (2, 3) and (8,
    // 1) the result is {8, 3, 2, 1}: both maxima first, then both minima.
    double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300;
    bool any = false;
    for (const TFakeFigure& f : Figures) {
        if (layer != EveryLayer && f.Layer != layer)
            continue;
        for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
            maxX = std::max(maxX, f.Points[i]);
            minX = std::min(minX, f.Points[i]);
            maxY = std::max(maxY, f.Points[i + 1]);
            minY = std::min(minY, f.Points[i + 1]);
            any = true;
        }
    }
    // Without a point to measure, the box collapses to zeros instead of exposing the inverted
    // start values.
    if (!any)
        return {0, 0, 0, 0};
    return {maxX, maxY, minX, minY};
}

TFakeHost::TFakeHost()
{
    // Only one fake may live at a time: a second would take over Current, and the destruction of
    // either sets it to null.
    Current = this;
    qv::qvGetPropLayerCount = [] { return int32_t(H().Layers.size()); };
    // Empties the figures whatever the argument; the layers and the active layer stay.
    qv::qvClear = [](int32_t) {
        H().Calls.push_back("Clear");
        H().Figures.clear();
    };
    qv::qvDeleteLayerWithNbr = [](int32_t layer) -> int32_t {
        H().Calls.push_back("DeleteLayer");
        // Layer 0 can't be deleted, and an unknown number returns 0. The attempt is logged in
        // Calls either way. After a deletion the higher layers move down by one, so numbers
        // fetched earlier may name another layer.
        if (layer <= 0 || size_t(layer) >= H().Layers.size())
            return 0;
        H().Layers.erase(H().Layers.begin() + layer);
        return 1;
    };
    qv::qvGetLayerNbr = [](const char* name) -> int32_t {
        for (size_t i = 0; i < H().Layers.size(); ++i)
            if (H().Layers[i] == name)
                return int32_t(i);
        return -1;
    };
    // A layer's number is its index in Layers, so the first one added after the initial "0" gets
    // 1. Names aren't checked for duplicates, and qvGetLayerNbr finds the first match.
    qv::qvNewLayer = [](const char* name) {
        H().Calls.push_back("NewLayer");
        H().Layers.push_back(name);
        return int32_t(H().Layers.size() - 1);
    };
    qv::qvSetPropActiveLayer = [](int32_t layer) { H().Active = layer; };
    qv::qvGetPropActiveLayer = [] { return H().Active; };
    qv::qvGetPropDefaultTextRatio = [] { return 0.75; };
    qv::qvLine = [](int32_t layer, double x1, double y1, double x2, double y2, int32_t w, int32_t s, int32_t c,
                    int32_t, int32_t) {
        TFakeFigure f{"Line", layer, {x1, y1, x2, y2}};
        f.PenWidth = w, f.PenStyle = s, f.PenColor = c;
        return Add(f);
    };
    qv::qvPolyLine = [](int32_t layer, const double* pts, int32_t count, int32_t w, int32_t s, int32_t c, int32_t,
                        int32_t bs, int32_t bc, int32_t closed, int32_t) {
        // The count is in points, not doubles: 3 points read 6 values. They are copied, so the
        // caller's array need not outlive the call.
        TFakeFigure f{"PolyLine", layer, std::vector<double>(pts, pts + 2 * count)};
        f.PenWidth = w, f.PenStyle = s, f.PenColor = c, f.BrushStyle = bs, f.BrushColor = bc, f.Closed = closed;
        return Add(f);
    };
    qv::qvDrawCircle = [](int32_t layer, double x, double y, double r, int32_t w, int32_t s, int32_t c, int32_t bs,
                          int32_t bc, int32_t) {
        // The stored points are the corners of the enclosing box, so Bounds covers the whole
        // circle: centre (10, 5) with radius 2 gives (8, 3) and (12, 7). Later scaling changes
        // these corners but leaves A and B as they were drawn.
        TFakeFigure f{"Circle", layer, {x - r, y - r, x + r, y + r}};
        f.A = f.B = r, f.PenWidth = w, f.PenStyle = s, f.PenColor = c, f.BrushStyle = bs, f.BrushColor = bc;
        return Add(f);
    };
    qv::qvEllipse = [](int32_t layer, double x, double y, double a, double b, double, int32_t w, int32_t s,
                       int32_t c, int32_t bs, int32_t bc, int32_t) {
        TFakeFigure f{"Ellipse", layer, {x - a, y - b, x + a, y + b}};
        f.A = a, f.B = b, f.PenWidth = w, f.PenStyle = s, f.PenColor = c, f.BrushStyle = bs, f.BrushColor = bc;
        return Add(f);
    };
    qv::qvArc = [](int32_t layer, double x, double y, double r, double a1, double a2, int32_t w, int32_t s,
                   int32_t c, int32_t bs, int32_t bc, int32_t, int32_t) {
        // The box is that of the full circle, whatever part the two angles span.
        TFakeFigure f{"Arc", layer, {x - r, y - r, x + r, y + r}};
        f.A = f.B = r, f.Angle1 = a1, f.Angle2 = a2, f.PenWidth = w, f.PenStyle = s, f.PenColor = c;
        f.BrushStyle = bs, f.BrushColor = bc;
        return Add(f);
    };
    qv::qvElpArc = [](int32_t layer, double x, double y, double a, double b, double, double a1, double a2, int32_t w,
                      int32_t s, int32_t c, int32_t bs, int32_t bc, int32_t, int32_t) {
        TFakeFigure f{"ElpArc", layer, {x - a, y - b, x + a, y + b}};
        f.A = a, f.B = b, f.Angle1 = a1, f.Angle2 = a2, f.PenWidth = w, f.PenStyle = s, f.PenColor = c;
        f.BrushStyle = bs, f.BrushColor = bc;
        return Add(f);
    };
    qv::qvTextOut = [](int32_t layer, double x, double y, double angle, double height, double, const char* text,
                       const char*, int32_t, int32_t color, int32_t) {
        // Only the insertion point counts towards the bounds; the text's height and length don't
        // widen them.
        TFakeFigure f{"Text", layer, {x, y}};
        f.Angle1 = angle, f.A = height, f.PenColor = color, f.Text = text;
        return Add(f);
    };
    qv::qvVertex = [](int32_t layer, double x, double y, int32_t) { return Add(TFakeFigure{"Vertex", layer, {x, y}}); };
    qv::qvGetPropFigureCount = [] { return int32_t(H().Figures.size()); };
    qv::qvGetDrawingBounds = [](double* maxX, double* maxY, double* minX, double* minY) {
        const auto b = H().Bounds(EveryLayer);
        *maxX = b[0], *maxY = b[1], *minX = b[2], *minY = b[3];
    };
    // The drawing scales about the corner of its smaller X and larger Y.
    qv::qvScaleDrawing = [](double sx, double sy) {
        H().Repainted();
        H().ScaleFactor = sx;
        // The box is taken once before the loop, because the points it is measured from change
        // inside it. With smallest X 10, largest Y 50 and both factors 2, point (30, 20) goes to
        // (50, -10).
        const auto b = H().Bounds(EveryLayer);
        for (TFakeFigure& f : H().Figures)
            for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
                f.Points[i] = b[2] + (f.Points[i] - b[2]) * sx;
                f.Points[i + 1] = b[1] + (f.Points[i + 1] - b[1]) * sy;
            }
    };
    qv::qvMoveAllSilent = [](double dx, double dy) {
        H().Repainted();
        for (TFakeFigure& f : H().Figures)
            for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
                f.Points[i] += dx;
                f.Points[i + 1] += dy;
            }
    };
    qv::qvSelectAll = [](int32_t layer) {
        ++H().SelectAlls;
        // Replaces the previous selection: figures on other layers lose their flag. Layer 0
        // selects the figures of all layers.
        for (TFakeFigure& f : H().Figures)
            f.Selected = layer == 0 || f.Layer == layer;
    };
    qv::qvDeselectAll = [](int32_t) {
        for (TFakeFigure& f : H().Figures)
            f.Selected = false;
    };
    qv::qvGetSelectionBoundS = [](double* maxX, double* maxY, double* minX, double* minY) {
        // Measures the active layer and doesn't look at the Selected flags, so the box matches the
        // selection when that layer is what was selected.
        const auto b = H().Bounds(H().Active);
        *maxX = b[0], *maxY = b[1], *minX = b[2], *minY = b[3];
    };
    qv::qvScaleSelection = [](double sx, double sy, const qvDoublePoint* c) {
        H().Repainted();
        H().ScaleFactor = sx;
        for (TFakeFigure& f : H().Figures)
            if (f.Selected)
                for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
                    // The given centre stays fixed: with c->X at 100 and a factor of 0.5, X 140
                    // becomes 120.
                    f.Points[i] = c->X + (f.Points[i] - c->X) * sx;
                    f.Points[i + 1] = c->Y + (f.Points[i + 1] - c->Y) * sy;
                }
    };
    qv::qvMoveSelection = [](double dx, double dy) {
        H().Repainted();
        for (TFakeFigure& f : H().Figures)
            if (f.Selected)
                for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
                    f.Points[i] += dx;
                    f.Points[i + 1] += dy;
                }
    };
    qv::qvRefreshSelection = [] {};
    qv::qvSetPropPageLayout = [](int32_t v) {
        // The value is stored before the repaint is counted. The work width and height don't
        // follow the layout; they change only through their own setters.
        H().PageLayout = v;
        H().Repainted();
    };
    qv::qvGetPropPageLayout = [] { return H().PageLayout; };
    qv::qvSetPropPageOrient = [](int32_t v) {
        H().PageOrient = v;
        H().Repainted();
    };
    qv::qvGetPropWorkWidth = [] { return H().WorkWidth; };
    qv::qvSetPropWorkWidth = [](double v) {
        H().WorkWidth = v;
        H().Repainted();
    };
    qv::qvGetPropWorkHeight = [] { return H().WorkHeight; };
    qv::qvSetPropWorkHeight = [](double v) {
        H().WorkHeight = v;
        H().Repainted();
    };
    qv::qvGetPropAutoRefresh = [] { return H().AutoRefresh; };
    qv::qvSetPropAutoRefresh = [](int32_t v) { H().AutoRefresh = v; };
    qv::qvRefresh = [] { H().Repainted(); };
    qv::qvGetPropUpdated = [] { return H().Updated; };
    qv::qvGetPropActiveFile = [] { return "/home/user/Drawing1.qvd"; };
    qv::qvcSaveDrawing = [] {
        ++H().SaveCalls;
        H().Updated = 0;
    };
}

TFakeHost::~TFakeHost()
{
    qv::BindHostFunctions(nullptr);
    // From here on H() has nothing to refer to, so the lambdas must no longer be called.
    Current = nullptr;
}

} // namespace orvane::test
