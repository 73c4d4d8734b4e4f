#pragma once
// TArcDimLine marks an angle: an arc about the angle's vertex from one arm
// to the other, labelled with the swept angle in whole degrees, with guide
// lines from the dimension arc towards the vertex.

#include "figures/Ellipse.h"

#include <string>

namespace orvane {

class TArcDimLine : public TArc {
    ORVANE_FIGURE_CLASS(TArcDimLine)
public:
    TArcDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // An open, black, unfilled dimension arc about (CX, CY); defaults set.
    static std::unique_ptr<TArcDimLine> Create(TLayer* layer, TDrawingServices* drawing, bool inDrawing, double cx,
                                               double cy, double radius, double startAngle, double finishAngle);

    std::string Label = "Label";
    std::string Prefix;
    // The degree sign.
    std::string Suffix = "\xC2\xB0";
    bool AutoLabel = true;
    std::string FontName = "Courier New";
    // Millimetres.
    double Height = 4.0;
    bool Bold = false;
    bool Italic = false;
    // Set through SetTextAttribute only; neither stored nor copied by records.
    TColor TextColor = 0;
    // 0 inside the arc, 1 outside.
    uint8_t DimPosition = 0;
    // Millimetres from the dimension arc towards the centre.
    double GuideLength = 10.0;
    bool DrawGuides = true;

    // The swept angle of the label (equal angles sweep the whole circle).
    double Sweep() const;
    // Prefix, the sweep in whole degrees (halves to even) and Suffix, or
    // Label without AutoLabel.
    std::string LabelText() const;

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    void InitDefaults() override;
    int Edit() override;
    bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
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
