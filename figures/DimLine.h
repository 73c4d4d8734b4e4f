#pragma once
// Dimension figures: annotations that show a measured length. TDimLine holds
// what they share (label, font, end marks, map scale); THDimLine measures the
// horizontal distance of points 1 and 2, TVDimLine the vertical one and
// TADimLine the distance along the line through them, TCDimLine a diameter
// (the straight distance with the diameter sign before it). Point 3 places
// the dimension line and its label. The engine's dimension renderers draw the
// whole picture and build the hit region.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

#include <string>
#include <vector>

namespace orvane {

struct TDimLabelStyle;

// The label of a measured length: L millimetres at the map scale 1 : MapScale
// in metres ("2.5 m") or, for the Whitworth rulers, in feet ("8.2 ft"),
// rounded to two decimals (halves to even) in the shortest general form with
// the system's decimal separator.
std::string FormatDimensionLength(double lengthMm, int mapScale, TRulerSystem rulers);

class TDimLine : public TFigure {
    ORVANE_FIGURE_CLASS(TDimLine)
public:
    TDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the dimension record section (after the base section): the
    // label section every class writes, then the one-byte fields. The
    // horizontal and vertical dimensions store TextPosition, EndType and
    // Labeling from tag 93; the aligned and circle dimensions store
    // AlwaysHorizontal under 93 and the three one tag later.
    enum TRecordTag : uint8_t {
        tagBold = 90,
        tagItalic = 91,
        tagAutoLabel = 92,
        tagTextPosition = 93,
        tagEndType = 94,
        tagLabeling = 95,
        tagAlwaysHorizontal = 93,
        tagTurnedTextPosition = 94,
        tagTurnedEndType = 95,
        tagTurnedLabeling = 96,
        tagInnerGuide = 97, // the circle dimension's guides
        tagOuterGuide = 98,
        tagLabel = 180,
        tagPrefix = 181,
        tagSuffix = 182,
        tagFontName = 183,
        tagHeight = 220,
    };

    std::string Label = "Label";
    std::string Prefix;
    std::string Suffix;
    bool AutoLabel = true;
    // 0 on the line, 1 above it, 2 below it.
    uint8_t TextPosition = 1;
    std::string FontName = "Courier New";
    // Millimetres.
    double Height = 4.0;
    bool Bold = false;
    bool Italic = false;
    // Set through SetTextAttribute only; neither stored nor copied.
    TColor TextColor = 0;
    // 0 none, 1 arrows, 2 dots, 3 ticks.
    uint8_t EndType = 1;
    int32_t MapScale = 1;
    // Where the label goes relative to the dimension line (the classes that
    // store it give the values their captions).
    uint8_t Labeling = 0;

    // The measured length in millimetres (none for the base).
    virtual double MeasuredLength() const { return 0; }
    // The text drawn as label: Prefix, the measured length and Suffix when
    // AutoLabel is on (the map scale read from the drawing first), else Label;
    // nothing for a figure that is not part of the drawing.
    std::string LabelText();

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void InitDefaults() override;
    int Edit() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;

protected:
    // Point N (1 to 3) and its base point.
    void PlacePoint(int n, const TDoublePoint& p);
    // The label fields Clone copies, then the base through AssignBase.
    void CopyTo(TDimLine& dest) const;
    // A copy of class T through CopyTo.
    template <typename T>
    std::unique_ptr<T> CloneAs() const;
    // A figure of this class without layer and drawing, green, the three
    // points at (X, Y): the tracers.
    template <typename T>
    static std::unique_ptr<T> MakeTracer(double x, double y);
    // A drag copy of class T: the three points, green, the rotation centre,
    // EndType and Labeling.
    template <typename T>
    std::unique_ptr<TFigure> MakeDragCopy() const;
    // Where point 3 stands for points 1 and 2 and a wanted point 3.
    using TPointThree = TDoublePoint (*)(const TDoublePoint& p1, const TDoublePoint& p2,
                                         const TDoublePoint& p3);
    // A figure of class T on the tracer's points (point 3 through Anchor),
    // Labeling and EndType taken from a dimension tracer.
    template <typename T>
    static std::unique_ptr<TFigure> MakeFromTracer(TDrawingServices* drawing, TLayer* layer, TFigure& tracer,
                                                   TPointThree anchor);
    // Ends the drag of a handle: the point moved (point 3 through Anchor),
    // Labeling taken from a dimension drag copy.
    void ApplyDimHandleDrag(TModPoint* handle, TFigure* copy, double x, double y, TPointThree anchor);
    // The popup of the dimension figures with the Labeling captions of the
    // class; Aligned adds "Always Horizontal" (Checked by Horizontal).
    void AddDimPopupItems(TPopupItems& menu, int& id, const std::vector<const char*>& labelings,
                          bool aligned, bool horizontal);
    // Clicks of the shared items (item 14 toggles AlwaysHorizontal when
    // given), each invalidating the region and marking the change; false
    // for items that are not shared.
    bool DimPopupItemClick(int k, int labelingCount, bool* alwaysHorizontal);
    // Draws through the class's renderer (the drawing's settings applied).
    void PrepareDraw(TQVDrawEngine& engine, bool grayed, TColor& color, uint8_t& style);
    // The renderer's label style: the label text, font and placing fields,
    // lines in Color, the font's style bits FontStyle.
    TDimLabelStyle LabelStyle(TColor color, uint8_t fontStyle);
    // Extent over the points of the given coordinates, or the region's box
    // when one is cached.
    void PointsOrRegionExtent(double& maxX, double& maxY, double& minX, double& minY, bool p3x,
                              bool p3y) const;
    // Applies the label section shared by every class; false for other tags.
    bool SetLabelProperty(uint8_t tag, const void* data, int64_t size);
    void WriteLabelSection(TStream& stream) const;
    // The figure, the label section, AlwaysHorizontal for the classes that
    // have it, then TextPosition, EndType and Labeling.
    void SaveDimStream(TStream& stream, const bool* alwaysHorizontal);
    // Reads back what SaveDimStream writes; true (the value in Other) for
    // a one-byte tag it does not know.
    bool SetDimStreamProperty(uint8_t tag, const void* data, int64_t size, bool* alwaysHorizontal,
                              uint8_t& other);
};

// The axis a TAxisDimLine measures along (defined with the class).
struct TDimAxis;

// A dimension of the distance of points 1 and 2 along one axis: everything
// THDimLine and TVDimLine do, for the axis each gives.
class TAxisDimLine : public TDimLine {
public:
    TAxisDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing, const TDimAxis& axis);

    // The axis is the vertical one (TVDimLine).
    bool Vertical() const;
    // Labeling 0 "Inside" when P1 and P2 lie at least 10 mm apart along
    // Axis, else the side the label goes to for that axis.
    static uint8_t FitAxisLabeling(const TDimAxis& axis, const TDoublePoint& p1, const TDoublePoint& p2);

    double MeasuredLength() const override;
    void GetTypeName(std::string& text) const override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    bool HitTest(double x, double y) override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void TraceMove(int clickIndex, double x, double y) override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;

protected:
    // Where point 3 stands for points 1 and 2 and a wanted point 3.
    TPointThree Anchor() const;

private:
    const TDimAxis& axis_;
};

class THDimLine : public TAxisDimLine {
    ORVANE_FIGURE_CLASS(THDimLine)
public:
    THDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Labeling 0 "Inside" when P1 and P2 lie at least 10 mm apart in X, else
    // 2 "Right".
    static uint8_t FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2);

    std::unique_ptr<TFigure> Clone() override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
};

class TVDimLine : public TAxisDimLine {
    ORVANE_FIGURE_CLASS(TVDimLine)
public:
    TVDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Labeling 0 "Inside" when P1 and P2 lie at least 10 mm apart in Y, else
    // 1 "Top".
    static uint8_t FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2);

    std::unique_ptr<TFigure> Clone() override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
};

class TADimLine : public TDimLine {
    ORVANE_FIGURE_CLASS(TADimLine)
public:
    using TDimLine::TDimLine;

    // The label stays horizontal instead of following the line.
    bool AlwaysHorizontal = false;

    double MeasuredLength() const override;
    void GetTypeName(std::string& text) const override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
};

class TCDimLine : public TDimLine {
    ORVANE_FIGURE_CLASS(TCDimLine)
public:
    using TDimLine::TDimLine;

    bool AlwaysHorizontal = true;
    // Guide lines inside and outside the measured points.
    bool InnerGuide = false;
    bool OuterGuide = true;

    double MeasuredLength() const override;
    void BuildRotateHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
};

} // namespace orvane
