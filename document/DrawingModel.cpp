// The drawing model: construction and destruction, the line patterns and
// the plain answers of the drawing interface.

#include "document/DrawingModel.h"

#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "figures/ModPoint.h"
#include "platform/Bitmap.h"
#include "render/DrawEngine.h"

namespace orvane {

// The host of a model with no view: an engine of its own (on its
// placeholder canvas until someone binds it), the view scale, the modified
// flag.
class TDrawingModel::TOwnHost : public TDrawingHost, public TDrawingView {
public:
    // The model reaches its engine through host_.View().Engine(), so returning itself here leads
    // those calls to engine_ and scale_ below.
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

// A host without a view keeps page settings in page_. A tag with no case here changes nothing, so
// a setting this host cannot keep is skipped without an error.
void TDrawingHost::ApplyPageSetting(const TPageSetting& setting)
{
    switch (setting.Tag) {
    case dtBackGround: page_.BackGround = setting.Int; break;
    case dtGridColor: page_.GridColor = setting.Int; break;
    // The old tags carry tenths in an integer: 25 becomes a step of 2.5. The newer dtGridStep
    // carries the value itself as a double.
    case dtOldGridStep: page_.GridStep = setting.Int / 10.0; break;
    case dtGuideColor: page_.GuideColor = setting.Int; break;
    // Width and height go through the virtual setters, so a host that overrides them keeps the
    // value in its own place, not in page_.
    case dtOldWorkWidth: SetWorkWidth(setting.Int / 10.0); break;
    case dtOldWorkHeight: SetWorkHeight(setting.Int / 10.0); break;
    case dtZoomScale: page_.ZoomScale = setting.Int; break;
    case dtPageColor: page_.PageColor = setting.Int; break;
    case dtPageLayout: page_.PageLayout = uint8_t(setting.Int); break;
    case dtPageOrient: page_.PageOrient = uint8_t(setting.Int); break;
    // This changes the page only. The layers hold their own copies of the zero, which ZeroChanged
    // brings up to date.
    case dtVerticalZero: page_.VerticalZero = TVertZero(setting.Int); break;
    case dtHorizontalZero: page_.HorizontalZero = THorzZero(setting.Int); break;
    case dtRulerSystem: page_.RulerSystem = TRulerSystem(setting.Int); break;
    case dtGridStep: page_.GridStep = setting.Double; break;
    case dtWorkWidth: SetWorkWidth(setting.Double); break;
    case dtWorkHeight: SetWorkHeight(setting.Double); break;
    default: break;
    }
}

TDrawingModel::TDrawingModel(TDrawingHost& host) : Updated(host.UpdatedFlag()), host_(host)
{
    construct();
}

TDrawingModel::TDrawingModel() : TDrawingModel(std::make_unique<TOwnHost>()) {}

// Both references are bound to the host before the pointer is moved. The move changes the owner,
// not the address, so they stay good. This relies on Updated and host_ being declared before
// ownHost_.
TDrawingModel::TDrawingModel(std::unique_ptr<TOwnHost> ownHost)
    : Updated(ownHost->UpdatedFlag()), host_(*ownHost), ownHost_(std::move(ownHost))
{
    construct();
}

TDrawingModel::TDrawingModel(TDrawingHost& host, const TDrawingModel& real)
    : Updated(host.UpdatedFlag()), host_(host)
{
    // No base layer: the file's layers are read in at their own indices.
    Defaults = real.Defaults;
    // Pen patterns are owned singly, so this model builds its own set; the brush bitmaps are
    // shared with the real model and only their pointers are copied.
    mapScale_ = real.mapScale_;
    recordUndo_ = false;
    buildPenPatterns();
    brushPatterns_ = real.brushPatterns_;
}

// Runs once the host reference is bound, because Engine() and the zeros are asked of it. A host
// passed in must therefore be able to answer View() already while the model is being made.
void TDrawingModel::construct()
{
    ResetSelectCounter();
    RegisterBaseFigureClasses();
    auto base = std::make_unique<TLayer>("Base Layer");
    base->Engine = &Engine();
    base->VertZero = host_.VerticalZero();
    base->HorzZero = host_.HorizontalZero();
    // The list was empty, so the base layer gets index 0, the one the factories fall back to for a
    // layer index out of range.
    layers_.push_back(std::move(base));
    undoIndex_ = 0;
    recordUndo_ = true;
    buildPenPatterns();
    UndoCount = 24;
}

TDrawingModel::~TDrawingModel()
{
    // The owner's handlers go first, so that freeing the figures below does not call back into an
    // owner that may itself be closing down.
    OnAfterDelete = nullptr;
    OnCustomUndo = nullptr;
    recordUndo_ = false;
    selection_.clear();
    ClearUndoList();
    // Each pass relies on FreeFigure taking the figure off the list, or the loop would not end.
    // Working from the top matches findFigure, which searches from the top down.
    while (!figures_.empty())
        FreeFigure(figures_.back().get());
    // Anything still held (nothing once the steps are gone) and what was
    // discarded goes now, while the handles are still there.
    while (!held_.empty())
        FreeFigure(held_.begin()->first);
    sweepingAside_ = true;
    while (!aside_.empty())
        FreeFigure(aside_.begin()->first);
    discarded_.clear();
    // Layers go after every figure, since figures refer to them. Left to the members' own
    // destruction the order would be the reverse, as layers_ is declared after the figure
    // containers.
    layers_.clear();
    penPatterns_.clear();
    brushPatterns_.clear();
    faces_.clear();
}

// ---- set-up ------------------------------------------------------------------------------

void TDrawingModel::buildPenPatterns()
{
    // A pattern's index is its place in these calls, from 0 for Zig Zag to 5 for MiniSinus;
    // reordering them changes what GetPenPattern returns for an index. The length given matches
    // the shape's extent along x.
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
    // The second curve starts where the first ended, at (3, 0), and bends the other way to (6, 0).
    // Both ends of the wave lie on y = 0, so with a gap of 0 the repeats meet.
    sinus.AddCurveSegment(DoublePoint(6, 0), DoublePoint(3, -2), DoublePoint(6, -2));
    add("Sinus", sinus, 6.0, 0);

    TVector buttons;
    // Centred at 1.5 with radius 1.5, the circle spans x from 0 to 3, hence the length 3. Closed
    // shapes take a gap of 0.5, the open curves none.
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

// Needed after the host's zero settings change, because each layer keeps the values it was last
// given.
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
    // The range is tested while the index is still signed, so a negative one gives null instead of
    // wrapping to a huge size_t. The model keeps ownership of the pattern.
    return index >= 0 && index < GetPenPatternCount() ? penPatterns_[size_t(index)].get() : nullptr;
}

std::shared_ptr<const TBitmap> TDrawingModel::GetBrushPattern(int index) const
{
    // The caller shares ownership, so the bitmap outlives its removal from the list for as long as
    // the caller holds it.
    return index >= 0 && index < GetBrushPatternCount() ? brushPatterns_[size_t(index)] : nullptr;
}

void TDrawingModel::FireFigureModify(TFigure* figure)
{
    // Marked before the event and whether or not one is assigned, so a handler that looks up
    // figures gets a rebuilt index.
    FigureIndexStale();
    if (OnFigureModify)
        OnFigureModify(figure);
}

void TDrawingModel::FireLayerInitData(TLayer* layer)
{
    // The test also asks the probe of a bound event; calling one with no function would throw.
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

// ---- what only a view has ------------------------------------------------------------------------

TDrawingHost::~TDrawingHost() = default;

TModPoint* TDrawingHost::AddModPoint(TFigure* figure, const THandleSpec& spec)
{
    auto handle = std::make_unique<TModPoint>(figure, spec.Kind, spec.Shape, spec.Color, spec.Size, spec.At.X,
                                              spec.At.Y, spec.Index, spec.At.Z);
    handle->Hidden = spec.Hidden;
    handle->Blink = spec.Blink;
    ownHandles_.push_back(std::move(handle));
    // The handle sits behind its own pointer, so this address stays good when the vector grows,
    // until RemoveModPoint destroys it.
    return ownHandles_.back().get();
}

void TDrawingHost::RemoveModPoint(TModPoint* handle)
{
    // Compares addresses only; a handle this host does not own matches nothing and is left alone.
    std::erase_if(ownHandles_, [handle](const auto& own) { return own.get() == handle; });
}

bool TDrawingHost::DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure)
{
    (void)cname, (void)canvas, (void)mode, (void)figure;
    return false;
}

bool TDrawingHost::PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                          double y)
{
    (void)cname, (void)figure, (void)test, (void)x, (void)y;
    // Test is left as the caller set it, so only the result tells that nobody answered.
    return false;
}

void TDrawingHost::CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit)
{
    (void)p1, (void)p2, (void)unit;
}

TFigure* TDrawingHost::ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y)
{
    (void)layer, (void)metafile, (void)flag, (void)x, (void)y;
    return nullptr;
}

TModPoint* TDrawingModel::AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size,
                                      double x, double y, int index, double z, bool hidden, bool blink)
{
    // The braces fill THandleSpec by position: z moves into the point, ahead of index, although it
    // follows index in the parameters.
    return host_.AddModPoint(figure, {kind, shape, color, size, TDoublePoint{x, y, z}, index, hidden, blink});
}

} // namespace orvane
