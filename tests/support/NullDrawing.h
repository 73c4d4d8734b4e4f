#pragma once
// A drawing that does nothing: every role of TDrawingServices with harmless
// answers (no figures, no layers, no patterns; the defaults below; events and
// selection operations ignored). It keeps the handles it is asked for, the
// press and drag state, the view scale and an engine on its own small canvas,
// so figures can use it as their drawing. Test fakes derive from it and
// override only what their tests need.

#include "figures/DrawingServices.h"
#include "figures/FigureStyle.h"
#include "render/DrawEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class TNullDrawing : public TDrawingServices {
public:
    TNullDrawing();
    ~TNullDrawing() override;

    // ---- lists and handles ----
    TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x,
                           double y, int index, double z, bool hidden, bool blink) override;
    void RemoveModPoint(TModPoint* handle) override;
    void BoundLinePoint(TFigure*, int, const TDoublePoint&) override {}
    int FigureCount() const override { return 0; }
    TFigure* FigureAt(int) const override { return nullptr; }
    int IndexOfFigure(const TFigure*) const override { return -1; }
    // The figure is freed.
    void AppendFigure(std::unique_ptr<TFigure> figure) override;
    // No figure is listed: the figure given comes back.
    std::unique_ptr<TFigure> ReplaceFigure(int, std::unique_ptr<TFigure> figure) override { return figure; }
    std::unique_ptr<TFigure> RemoveFigure(TFigure*) override;
    int LayerCount() const override { return 0; }
    TLayer* LayerAt(int) const override { return nullptr; }
    int IndexOfLayer(const TLayer*) const override { return -1; }
    int ActiveLayer() const override { return 0; }
    int GetPenPatternCount() const override { return 0; }
    TPattern* GetPenPattern(int) const override { return nullptr; }
    int GetBrushPatternCount() const override { return 0; }
    std::shared_ptr<const TBitmap> GetBrushPattern(int) const override { return nullptr; }
    void ClearUndoList() override {}

    // ---- defaults and styles ----
    // A one-pixel solid black pen, a solid white brush, no arrow heads, open arcs.
    TFigureStyle DefaultStyle() const override { return {{1, 0, clBlack}, {0, clWhite}, 0, 0}; }
    bool DefaultPLineClosed() const override { return false; }
    double DefaultTextHeight() const override { return 5; }
    const TFont& Font() const override { return font_; }
    std::string DefaultPictureFolder() const override { return {}; }
    TVertZero VerticalZero() const override { return vzBottom; }
    THorzZero HorizontalZero() const override { return hzLeft; }
    double WorkWidth() const override { return 210; }
    double WorkHeight() const override { return 297; }
    void SetWorkWidth(double) override {}
    void SetWorkHeight(double) override {}
    int MapScale() const override { return 1; }
    TRulerSystem RulerSystem() const override { return rsMetric; }
    bool NativeFill() const override { return false; }
    std::string TextureFolder() const override { return {}; }
    bool MirrorStraight() const override { return false; }
    std::string UserFigureName() const override { return {}; }

    // ---- events ----
    void FireFigureModify(TFigure*) override {}
    void FireLayerInitData(TLayer*) override {}
    void FireLayerSaveData(TLayer*, TMemoryStream&) override {}
    void FireLayerLoadData(TLayer*, TMemoryStream&) override {}
    bool DrawUserFigureEvent(const std::string&, TCanvas*, int, THandle) override { return false; }
    bool PointInUserFigureEvent(const std::string&, THandle, bool&, double, double) override { return false; }

    // ---- selection and edit operations ----
    bool SelectionChangedMark() const override { return selectionChanged_; }
    void SetSelectionChangedMark(bool changed) override { selectionChanged_ = changed; }
    void MoveSelection(double, double) override {}
    void RotateSelection(const TDoublePoint&, double) override {}
    void MirrorSelection(const TDoublePoint&, const TDoublePoint&, bool) override {}
    void DuplicateSelection(double, double) override {}
    void DuplicateSelectionAsBezier(double, double) override {}
    void ArrayPolarSelection(const TDoublePoint&, double) override {}
    void ArrayRectSelection(int, int, double, double) override {}
    void KnifeSelection(const TDoublePoint&, const TDoublePoint&) override {}
    void CalibrateLayerScale(const TDoublePoint&, const TDoublePoint&, uint8_t) override {}
    TFigure* ImportEnhMetafile(int, const TMetafile&, int, double, double) override { return nullptr; }

    // ---- the mouse press and drag ----
    T2DPoint PressPoint() const override { return pressPoint_; }
    void SetPressPoint(const T2DPoint& p) override { pressPoint_ = p; }
    T2DPoint DragOffset() const override { return dragOffset_; }
    void SetDragOffset(const T2DPoint& offset) override { dragOffset_ = offset; }
    uint8_t LastShiftState() const override { return 0; }

    // ---- the view ----
    TQVDrawEngine& Engine() override { return engine_; }
    const TViewScale& ViewScale() const override { return viewScale_; }
    void SetViewScale(const TViewScale& scale) override { viewScale_ = scale; }

private:
    TQVDrawEngine engine_;
    TFont font_;
    std::vector<std::unique_ptr<TModPoint>> handles_;
    bool selectionChanged_ = false;
    T2DPoint pressPoint_;
    T2DPoint dragOffset_;
    TViewScale viewScale_;
};

} // namespace orvane::test
