// The drawing model: construction and destruction, the line patterns and
// the plain answers of the drawing interface.

#include "document/DrawingModel.h"

#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "platform/Bitmap.h"
#include "render/DrawEngine.h"

namespace orvane {

// The host of a model with no view: an engine of its own (on its
// placeholder canvas until someone binds it), the view scale, the modified
// flag.
class TDrawingModel::TOwnHost : public TDrawingHost, public TDrawingView {
public:
    TDrawingView& View() override { return *this; }
    bool& UpdatedFlag() override { return updated_; }
    TQVDrawEngine& Engine() override { return engine_; }
    const TViewScale& ViewScale() const override { return scale_; }
    void SetViewScale(const TViewScale& scale) override { scale_ = scale; }

private:
    TQVDrawEngine engine_;
    TViewScale scale_;
    bool updated_ = false;
};

TDrawingModel::TDrawingModel(TDrawingHost& host) : Updated(host.UpdatedFlag()), host_(host)
{
    construct();
}

TDrawingModel::TDrawingModel() : TDrawingModel(std::make_unique<TOwnHost>()) {}

TDrawingModel::TDrawingModel(std::unique_ptr<TOwnHost> ownHost)
    : Updated(ownHost->UpdatedFlag()), host_(*ownHost), ownHost_(std::move(ownHost))
{
    construct();
}

void TDrawingModel::construct()
{
    ResetSelectCounter();
    RegisterBaseFigureClasses();
    auto base = std::make_unique<TLayer>("Base Layer");
    base->Engine = &Engine();
    base->VertZero = host_.VerticalZero();
    base->HorzZero = host_.HorizontalZero();
    layers_.push_back(std::move(base));
    undoIndex_ = 0;
    recordUndo_ = true;
    buildPenPatterns();
    UndoCount = 24;
}

TDrawingModel::~TDrawingModel()
{
    OnAfterDelete = nullptr;
    OnCustomUndo = nullptr;
    recordUndo_ = false;
    selection_.clear();
    ClearUndoList();
    while (!figures_.empty())
        FreeFigure(figures_.back().get());
    // Anything still held (nothing once the steps are gone) and what was
    // discarded goes now, while the handles are still there.
    while (!held_.empty())
        FreeFigure(held_.begin()->first);
    discarded_.clear();
    layers_.clear();
    penPatterns_.clear();
    brushPatterns_.clear();
    faces_.clear();
}

// ---- set-up ------------------------------------------------------------------------------

void TDrawingModel::buildPenPatterns()
{
    auto add = [this](const char* name, const TVector& vector, double length, double gap) {
        auto pattern = std::make_unique<TPattern>(&vector, length, gap);
        pattern->Name = name;
        penPatterns_.push_back(std::move(pattern));
    };
    TVector zigZag;
    zigZag.AddPointSegment(DoublePoint(2, 2));
    zigZag.AddPointSegment(DoublePoint(4, 0));
    add("Zig Zag", zigZag, 4.0, 0);

    TVector flower;
    flower.AddCurveSegment(DoublePoint(3, 0), DoublePoint(0, 2), DoublePoint(3, 2));
    add("Flower", flower, 3.0, 0);

    TVector sinus;
    sinus.AddCurveSegment(DoublePoint(3, 0), DoublePoint(0, 2), DoublePoint(3, 2));
    sinus.AddCurveSegment(DoublePoint(6, 0), DoublePoint(3, -2), DoublePoint(6, -2));
    add("Sinus", sinus, 6.0, 0);

    TVector buttons;
    buttons.AddObject(TVectorObject::CreateCircle(DoublePoint(1.5, 0), 1.5));
    add("Buttons", buttons, 3.0, 0.5);

    TVector square;
    square.AddObject(TVectorObject::CreatePolygon(
        4, {DoublePoint(0, 0), DoublePoint(0, 3), DoublePoint(3, 3), DoublePoint(3, 0)}));
    add("Square", square, 3.0, 0.5);

    TVector miniSinus;
    miniSinus.AddCurveSegment(DoublePoint(1.5, 0), DoublePoint(0, 1), DoublePoint(1.5, 1));
    miniSinus.AddCurveSegment(DoublePoint(3, 0), DoublePoint(1.5, -1), DoublePoint(3, -1));
    add("MiniSinus", miniSinus, 3.0, 0);
}

void TDrawingModel::ZeroChanged()
{
    for (auto& layer : layers_) {
        layer->VertZero = host_.VerticalZero();
        layer->HorzZero = host_.HorizontalZero();
    }
}

// ---- the drawing interface ---------------------------------------------------------------------

TPattern* TDrawingModel::GetPenPattern(int index) const
{
    return index >= 0 && index < GetPenPatternCount() ? penPatterns_[size_t(index)].get() : nullptr;
}

std::shared_ptr<const TBitmap> TDrawingModel::GetBrushPattern(int index) const
{
    return index >= 0 && index < GetBrushPatternCount() ? brushPatterns_[size_t(index)] : nullptr;
}

void TDrawingModel::FireFigureModify(TFigure* figure)
{
    if (OnFigureModify)
        OnFigureModify(figure);
}

void TDrawingModel::FireLayerInitData(TLayer* layer)
{
    if (OnLayerInitData)
        OnLayerInitData(layer);
}

void TDrawingModel::FireLayerSaveData(TLayer* layer, TMemoryStream& stream)
{
    if (OnLayerSaveData)
        OnLayerSaveData(layer, stream);
}

void TDrawingModel::FireLayerLoadData(TLayer* layer, TMemoryStream& stream)
{
    if (OnLayerLoadData)
        OnLayerLoadData(layer, stream);
}

} // namespace orvane
