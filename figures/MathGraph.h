#pragma once
// TMathGraph: the graph y = f(x) of a formula typed by the user, plotted in a
// box with two axis lines crossing at an origin point inside it, with
// optional tick marks and numeric labels. The box frame and fill, the axis
// lines and the curve each have their own pen (the figure's own pen draws the
// curve). Points 1 to 4 are the box's corners, point 5 the origin. A graph
// is never turned or mirrored.

#include "figures/Rectangle.h"

#include <memory>
#include <string>

namespace orvane {

class TMathGraph : public TRectangle {
    ORVANE_FIGURE_CLASS(TMathGraph)
public:
    TMathGraph(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // The box spanned by (X1, Y1) and (X2, Y2) with its origin in the
    // centre, defaults set.
    static std::unique_ptr<TMathGraph> Create(const TDoublePoint& a, const TDoublePoint& b,
                                              const TStroke& stroke, const TFill& fill,
                                              const TCreation& creation);

    // Tags of the figure's own record section (after the rectangle's).
    enum TRecordTag : uint8_t {
        tagBrushColor = 20,
        tagAxisPenColor = 21,
        tagBoxPenColor = 22,
        tagAxisPenWidth = 23,
        tagBoxPenWidth = 24,
        // Older records: the unit length in tenths of a millimetre.
        tagUnitLengthTenths = 25,
        tagLabelColor = 26,
        tagLabelStep = 27,
        tagBrushStyle = 90,
        tagAxisPenStyle = 91,
        tagBoxPenStyle = 92,
        tagMarks = 93,
        tagExpression = 180,
        tagUnitLength = 220,
    };

    // Marks: what runs along the axes.
    enum TMarks : uint8_t { mkNone = 0, mkTicks = 1, mkLabels = 2, mkTicksAndLabels = 3 };

    static constexpr const char* DefaultExpression = "Sin(x)";
    static constexpr double DefaultUnitLength = 8;
    // What "Zoom In" and "Zoom Out" add and take (mm), and the least unit
    // length "Zoom Out" leaves.
    static constexpr double ZoomStep = 30;
    static constexpr double MinZoomedUnit = 10;
    // The handle of the origin.
    static constexpr int OriginHandleIndex = 9;
    static constexpr int OriginPoint = 5;

    std::string Expression = DefaultExpression;
    // Length on the page of one unit of x and of y (mm).
    double UnitLength = DefaultUnitLength;
    TColor BoxPenColor = 0;
    int BoxPenStyle = 0;
    int BoxPenWidth = 1;
    TColor AxisPenColor = 0;
    int AxisPenStyle = 0;
    int AxisPenWidth = 1;
    // The origin goes back to the box centre whenever a handle reshapes the box.
    bool AutoCentre = true;
    uint8_t Marks = mkTicksAndLabels;
    // Mark the x axis in multiples of π.
    bool PiUnits = false;
    TColor LabelColor = 0;
    // A label every LabelStep ticks.
    int LabelStep = 1;

    // The origin back to the centre of the box, following it from now on.
    void SetOriginToCenter();
    void ZoomIn();
    void ZoomOut();

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    int Edit() override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
};

} // namespace orvane
