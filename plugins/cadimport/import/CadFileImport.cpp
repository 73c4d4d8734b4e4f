#include "plugins/cadimport/import/CadFileImport.h"

#include "platform/Dialogs.h"
#include "platform/Round.h"
#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/HpglImage.h"
#include "plugins/hostbinding/HostBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace orvane::cad {

namespace qv = orvane::hostbinding;

namespace {

constexpr const char* SConfirmCaption = "Confirm";
constexpr const char* SWarningCaption = "Warning";

// What one import carries from record to record.
struct TImportState {
    int32_t Layer = 0;
    double TextRatio = 1;
    std::vector<double> Points; // X, Y pairs for qvPolyLine
};

// The host takes colours as RGB; the model's reserved values (default, by
// layer, by block) would draw white there, so they draw black, as the
// preview draws them.
int32_t HostColor(int32_t color)
{
    if (color == clDefaultColor || color == clByLayer || color == clByBlock)
        return 0;
    return color & 0xFFFFFF;
}

double HostX(const TPoint& p) { return p.X; }
double HostY(const TPoint& p) { return -double(p.Y); }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

void AddPoint(TImportState& s, const TPoint& p)
{
    s.Points.push_back(HostX(p));
    s.Points.push_back(HostY(p));
}

template <typename Range>
void PolyLine(TImportState& s, const Range& points, int32_t width, int32_t style, int32_t color)
{
    if (!qv::qvPolyLine || points.size() < 2 || points.size() > size_t(std::numeric_limits<int32_t>::max() / 2))
        return;
    s.Points.clear();
    for (const TPoint& p : points)
        AddPoint(s, p);
    qv::qvPolyLine(s.Layer, s.Points.data(), int32_t(points.size()), width, style, color, 0, 1, 0, 0, 0);
}

// A filled polygon without outline.
template <typename Range>
void Filled(TImportState& s, const Range& points, int32_t brushStyle, int32_t brushColor)
{
    if (!qv::qvPolyLine || points.size() < 2 || points.size() > size_t(std::numeric_limits<int32_t>::max() / 2))
        return;
    s.Points.clear();
    for (const TPoint& p : points)
        AddPoint(s, p);
    qv::qvPolyLine(s.Layer, s.Points.data(), int32_t(points.size()), 0, 5, 0, 0, brushStyle, brushColor, 1, 0);
}

void ArcOrEllipse(TImportState& s, const TCADEntityRecord& r, int32_t width, int32_t style, int32_t color)
{
    const double x1 = HostX(r.Point1), y1 = HostY(r.Point1), x2 = HostX(r.Point2), y2 = HostY(r.Point2);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y1 - y2) / 2;
    const double start = r.Value2, end = r.Value3;
    // Negating Y mirrors the picture: the ends change places and each angle
    // becomes 360 minus itself.
    const double first = Radians(360 - end), second = Radians(360 - start);
    if (r.Kind == ckEllipse) {
        const bool fullSweep = start == end || ReduceDegrees(end - start) == 0;
        if (fullSweep) {
            if (qv::qvEllipse)
                qv::qvEllipse(s.Layer, cx, cy, rx, ry, 0.0, width, style, color, 1, 0, 0);
        } else if (qv::qvElpArc) {
            qv::qvElpArc(s.Layer, cx, cy, rx, ry, 0.0, first, second, width, style, color, 1, 0, 0, 0);
        }
        return;
    }
    if (start == 0 && end == 0) {
        if (qv::qvEllipse)
            qv::qvEllipse(s.Layer, cx, cy, rx, ry, 0.0, width, style, color, 1, 0, 0);
        return;
    }
    if (qv::qvArc)
        qv::qvArc(s.Layer, cx, cy, rx, first, second, width, style, color, 1, 0, 0, 0);
}

void Text(TImportState& s, const TCADEntityRecord& r, int32_t color)
{
    if (!qv::qvTextOut)
        return;
    const TPoint& at = (r.HAlign == 1 || r.HAlign == 2 || r.HAlign == 4) ? r.Point2 : r.Point1;
    qv::qvTextOut(s.Layer, HostX(at), HostY(at), -Radians(r.Angle), r.Value1, s.TextRatio, r.Name ? r.Name : "",
                  "Arial", 0, color, 0);
}

// The bounds of the imported figures: the larger X and Y, then the smaller.
struct TBounds {
    double MaxX = 0, MaxY = 0, MinX = 0, MinY = 0;
};

// The imported figures, measured, scaled and moved as one. When they are
// all the drawing holds (it was empty or cleared before the import), the
// drawing-wide calls do this without selecting them: selecting makes and
// draws every figure's handles, only to drop them again at the end. The
// move is then the silent one, no undo step of its own, as the scaling
// never was one: a step that took back the move alone would leave the
// figures scaled and off the page, and it would hold a copy of every figure.
// Otherwise they are the selection of their layer, and other layers' figures
// stay where they are.
class TImported {
public:
    TImported(int32_t layer, bool wholeDrawing)
        : layer_(layer),
          whole_(wholeDrawing && qv::qvGetDrawingBounds && qv::qvScaleDrawing && qv::qvMoveAllSilent)
    {
        if (!whole_ && qv::qvSelectAll)
            qv::qvSelectAll(layer_);
    }
    TImported(const TImported&) = delete;
    TImported& operator=(const TImported&) = delete;

    TBounds Bounds() const
    {
        TBounds b;
        if (whole_)
            qv::qvGetDrawingBounds(&b.MaxX, &b.MaxY, &b.MinX, &b.MinY);
        else if (qv::qvGetSelectionBoundS)
            qv::qvGetSelectionBoundS(&b.MaxX, &b.MaxY, &b.MinX, &b.MinY);
        return b;
    }

    // Scales the figures, whose bounds are B, about their centre and moves
    // them to the page origin; a selection ends deselected. The deselection
    // redraws what is left selected, so the moved figures need no refresh of
    // their own.
    void Place(const TBounds& b, double factor)
    {
        if (whole_) {
            // The drawing scales about a corner of its own: where it lands
            // does not matter, as the move below takes it to the origin.
            if (factor != 1)
                qv::qvScaleDrawing(factor, factor);
        } else if (qv::qvScaleSelection) {
            const qvDoublePoint centre{(b.MaxX + b.MinX) / 2, (b.MaxY + b.MinY) / 2, 0};
            qv::qvScaleSelection(factor, factor, &centre);
        }
        // Measured again: a scaled text's box follows its measured font.
        const TBounds moved = factor == 1 ? b : Bounds();
        if (whole_)
            qv::qvMoveAllSilent(-moved.MinX, -moved.MinY);
        else if (qv::qvMoveSelection)
            qv::qvMoveSelection(-moved.MinX, -moved.MinY);
        if (!whole_ && qv::qvDeselectAll)
            qv::qvDeselectAll(layer_);
    }

private:
    int32_t layer_;
    bool whole_;
};

// The view is painted once, when the import ends, and not after each page
// change and fitting step on the way; whatever the host's automatic
// refresh was, it is put back.
class TPaintOnceAtTheEnd {
public:
    TPaintOnceAtTheEnd() : was_(qv::qvGetPropAutoRefresh ? qv::qvGetPropAutoRefresh() : 0)
    {
        if (was_ && qv::qvSetPropAutoRefresh)
            qv::qvSetPropAutoRefresh(0);
    }
    ~TPaintOnceAtTheEnd()
    {
        if (!was_ || !qv::qvSetPropAutoRefresh)
            return;
        qv::qvSetPropAutoRefresh(was_);
        if (qv::qvRefresh)
            qv::qvRefresh();
    }
    TPaintOnceAtTheEnd(const TPaintOnceAtTheEnd&) = delete;
    TPaintOnceAtTheEnd& operator=(const TPaintOnceAtTheEnd&) = delete;

private:
    int32_t was_;
};

void SetPage(double w, double h)
{
    if (qv::qvGetPropPageLayout && qv::qvGetPropPageLayout() == AutomaticPaper) {
        if (qv::qvGetPropWorkWidth && qv::qvSetPropWorkWidth && qv::qvGetPropWorkWidth() < w)
            qv::qvSetPropWorkWidth(w);
        if (qv::qvGetPropWorkHeight && qv::qvSetPropWorkHeight && qv::qvGetPropWorkHeight() < h)
            qv::qvSetPropWorkHeight(h);
        if (qv::qvGetPropWorkWidth && qv::qvGetPropWorkHeight && qv::qvSetPropPageOrient &&
            qv::qvGetPropWorkHeight() >= qv::qvGetPropWorkWidth())
            qv::qvSetPropPageOrient(1);
        return;
    }
    if (w <= h && qv::qvSetPropPageOrient)
        qv::qvSetPropPageOrient(1);
}

// Millimetres per model unit: a plot's model is in plotter units (1016 per
// inch), every other drawing's in millimetres.
constexpr double MillimetresPerPlotterUnit = 25.4 / 1016;

void Fit(const TImportRequest& request, TImported& imported, double millimetresPerUnit)
{
    const TBounds b = imported.Bounds();
    double w = b.MaxX - b.MinX, h = b.MaxY - b.MinY;
    if (request.ScaleMode) {
        const int index = std::clamp<int>(request.Index, 0, int(DrawingScales.size()) - 1);
        const double factor = DrawingScales[size_t(index)].Factor * millimetresPerUnit;
        imported.Place(b, factor);
        w *= factor;
        h *= factor;
        const double big = std::max(w, h), small = std::min(w, h);
        int32_t format = AutomaticPaper;
        for (size_t i = 0; i < PaperFormats.size(); ++i)
            if (PaperFormats[i].Long >= big && PaperFormats[i].Short >= small)
                format = int32_t(i);
        if (qv::qvSetPropPageLayout)
            qv::qvSetPropPageLayout(format);
        SetPage(w, h);
        return;
    }
    double paperLong = 1189, paperShort = 841;
    if (qv::qvSetPropPageLayout)
        qv::qvSetPropPageLayout(request.Index);
    if (request.Index >= 0 && size_t(request.Index) < PaperFormats.size()) {
        paperLong = PaperFormats[size_t(request.Index)].Long;
        paperShort = PaperFormats[size_t(request.Index)].Short;
    }
    // Measured in millimetres, as the paper is: a plot that fits keeps its
    // size on paper, as it does at the scale 1:1.
    w *= millimetresPerUnit;
    h *= millimetresPerUnit;
    // A wide drawing lies along the long side, a high one fits its height
    // into the short side; a wide one that is too high for the paper by its
    // width's factor takes the height's, so that it ends on the paper.
    double factor = 1;
    if (w > paperLong || h > paperShort)
        factor = w >= h ? std::min(paperLong / w, paperShort / h) : paperShort / h;
    imported.Place(b, factor * millimetresPerUnit);
    SetPage(w * factor, h * factor);
}

// With unsaved changes the user decides first, as File New asks: save them
// (Yes), drop them (No) or keep everything as it is (Cancel).
bool MayClearDrawing()
{
    if (!qv::qvGetPropUpdated || !qv::qvGetPropUpdated())
        return true;
    const std::string name =
        FileNamePart(qv::qvGetPropActiveFile && qv::qvGetPropActiveFile() ? qv::qvGetPropActiveFile() : "");
    switch (Dialogs().MessageBox("Do you want to save the changes to " + name + "?", SConfirmCaption,
                                 MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        if (qv::qvcSaveDrawing)
            qv::qvcSaveDrawing();
        // A save the user cancelled leaves the changes: nothing is cleared.
        return qv::qvGetPropUpdated() == 0;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void ClearDrawing()
{
    const int32_t count = qv::qvGetPropLayerCount ? qv::qvGetPropLayerCount() : 0;
    if (qv::qvClear)
        qv::qvClear(0);
    if (qv::qvDeleteLayerWithNbr)
        for (int32_t layer = count - 1; layer > 0; --layer)
            qv::qvDeleteLayerWithNbr(layer);
}

} // namespace

std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ImportLayerName(const std::string& fileName)
{
    std::string name = FileNamePart(fileName);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name[dot] = '_';
    return name;
}

void ImportEntityProc(const TCADEntityRecord& r, void* userData)
{
    auto& s = *static_cast<TImportState*>(userData);
    const int32_t color = HostColor(r.Color);
    const int32_t style = r.PenStyle;
    const int32_t width = Round(r.LineWeight);
    switch (r.Kind) {
    case ckLine:
        if (qv::qvLine)
            qv::qvLine(s.Layer, HostX(r.Point1), HostY(r.Point1), HostX(r.Point2), HostY(r.Point2), width, style,
                       color, 0, 0);
        break;
    case ckSolid:
    case ck3dFace: {
        const TPoint corners[] = {r.Point1, r.Point2, r.Point4, r.Point3};
        Filled(s, std::span<const TPoint>(corners), 0, color);
        break;
    }
    case ckCircle:
        if (qv::qvDrawCircle) {
            const double x1 = HostX(r.Point1), x2 = HostX(r.Point2);
            qv::qvDrawCircle(s.Layer, (x1 + x2) / 2, (HostY(r.Point1) + HostY(r.Point2)) / 2, (x2 - x1) / 2, width,
                             style, color, 1, 0, 0);
        }
        break;
    case ckArc:
    case ckEllipse:
        ArcOrEllipse(s, r, width, style, color);
        break;
    case ckPolyline:
    case ckLWPolyline:
        PolyLine(s, r.Data, width, style, color);
        break;
    case ckSpline:
        // The curve as the preview draws it: sampled span by span from its
        // control points, or through its fit points when it has only those.
        PolyLine(s, r.Curve.size() >= 2 ? r.Curve : r.FitPoints, width, style, color);
        break;
    case ckText:
    case ckMText:
    case ckAttdef:
        Text(s, r, color);
        break;
    case ckPoint:
        if (qv::qvVertex)
            qv::qvVertex(s.Layer, HostX(r.Point1), HostY(r.Point1), 0);
        break;
    case ckHatch: {
        // A solid fill is the host's solid brush; the line families keep
        // their hatch brushes.
        const int32_t brush = (r.Flags & HatchSolidFlag) ? 0 : (r.Flags & 0x0F);
        Filled(s, r.Data, brush, color);
        break;
    }
    default:
        break;
    }
}

namespace {

// Makes the figures of Picture's drawing on a new layer and fits them; the
// view is painted once, when this ends. Note gets what the reader left out.
TImportResult ImportPicture(const TImportRequest& request, std::unique_ptr<TCADImage> picture,
                            std::string& note)
{
    TPaintOnceAtTheEnd paint;
    if (request.ClearBefore) {
        if (!MayClearDrawing())
            return TImportResult::Cancelled;
        ClearDrawing();
    }
    const std::string layerName = ImportLayerName(request.FileName);
    if (qv::qvGetLayerNbr && qv::qvGetLayerNbr(layerName.c_str()) > 0) {
        Dialogs().MessageBox("\"" + FileNamePart(request.FileName) + "\" has been added.\r"
                                                                  "Please select other file or rename current file.",
                             "ERROR", MB_OK | MB_ICONERROR);
        return TImportResult::LayerExists;
    }
    TImportState state;
    if (qv::qvNewLayer) {
        const int32_t layer = qv::qvNewLayer(layerName.c_str());
        if (qv::qvSetPropActiveLayer)
            qv::qvSetPropActiveLayer(layer);
    }
    state.Layer = qv::qvGetPropActiveLayer ? qv::qvGetPropActiveLayer() : 0;
    state.TextRatio = qv::qvGetPropDefaultTextRatio ? qv::qvGetPropDefaultTextRatio() : 1;
    const bool emptyBefore = qv::qvGetPropFigureCount && qv::qvGetPropFigureCount() == 0;
    EnumCADEntities(picture.get(), false, ImportEntityProc, &state);
    const bool plot = dynamic_cast<const THPGLImage*>(picture.get()) != nullptr;
    const TPairReader& pairs = picture->Converter().Pairs;
    const bool cutShort = pairs.CutShort;
    const int endLine = pairs.EndLine;
    note = picture->LoadNote();
    // The walk has made every figure: the CAD drawing's memory goes back
    // before the fitting and the repaint take more.
    picture.reset();
    TImported imported(state.Layer, emptyBefore);
    Fit(request, imported, plot ? MillimetresPerPlotterUnit : 1);
    if (cutShort)
        Dialogs().MessageBox("\"" + FileNamePart(request.FileName) + "\" is cut short: it ends on line " +
                                 std::to_string(endLine) + ", before its end.\rWhat it holds up to there was imported.",
                             SWarningCaption, MB_OK | MB_ICONWARNING);
    return TImportResult::Imported;
}

} // namespace

TImportResult ImportCADFile(const TImportRequest& request)
{
    // The picture is made before anything else: a file that cannot be read
    // leaves the drawing as it was.
    std::unique_ptr<TCADImage> picture(CreateCADImage(request.FileName, request.Progress));
    if (!picture) {
        if (CADLoadWasCancelled())
            return TImportResult::LoadCancelled;
        RaiseCADLastError();
    }
    std::string note;
    const TImportResult result = ImportPicture(request, std::move(picture), note);
    // What the reader left out is told once, over the drawing imported.
    if (result == TImportResult::Imported && !note.empty())
        Dialogs().MessageBox("\"" + FileNamePart(request.FileName) + "\": " + note + ".", SWarningCaption,
                             MB_OK | MB_ICONWARNING);
    return result;
}

} // namespace orvane::cad
