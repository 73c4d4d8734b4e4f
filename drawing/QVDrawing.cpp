// The drawing document on screen: construction and destruction, the link
// to its model, the published properties, the GUI notifiers and the parts
// of the drawing interface that are plain answers.

#include "drawing/QVDrawing.h"

#include "figures/FigureRegistry.h"
#include "figures/ModPoint.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"

#include <QMetaObject>

#include <algorithm>

namespace orvane {

// What the model asks of the widget: the view's engine and page, its
// repaints and current layer, the links it keeps to figures, the handles,
// mouse press and owner's events of the view, the event loop for deferred
// work. The model is its figures' drawing.
class TQVDrawing::THostLink : public TDrawingHost, public TDrawingView {
public:
    explicit THostLink(TQVDrawing& drawing) : drawing_(drawing) {}

    TDrawingView& View() override { return *this; }
    TQVDrawEngine& Engine() override { return drawing_.TQVDrawBox::Engine(); }
    const TViewScale& ViewScale() const override { return drawing_.TQVDrawBox::ViewScale(); }
    void SetViewScale(const TViewScale& scale) override { drawing_.TQVDrawBox::SetViewScale(scale); }
    bool& UpdatedFlag() override { return drawing_.Updated; }
    TDrawingServices* Services() override { return drawing_.model_.get(); }
    TVertZero VerticalZero() const override { return drawing_.TQVDrawBox::VerticalZero(); }
    THorzZero HorizontalZero() const override { return drawing_.TQVDrawBox::HorizontalZero(); }
    double WorkWidth() const override { return drawing_.TQVDrawBox::WorkWidth(); }
    double WorkHeight() const override { return drawing_.TQVDrawBox::WorkHeight(); }
    void SetWorkWidth(double value) override { drawing_.TQVDrawBox::SetWorkWidth(value); }
    void SetWorkHeight(double value) override { drawing_.TQVDrawBox::SetWorkHeight(value); }
    TRulerSystem RulerSystem() const override { return drawing_.TQVDrawBox::RulerSystem(); }
    std::string UserFigureName() const override { return drawing_.TQVDrawBox::UserFigureName; }
    void MapScaleChanged(int mapScale) override { drawing_.SetRulerScale(mapScale, drawing_.rulerMode_); }
    int ActiveLayer() const override { return drawing_.TQVDrawBox::ActiveLayer(); }
    void SetCurrentLayer(int index) override { drawing_.SetCurrentLayer(index); }
    void SetActiveLayerIndex(int index) override { drawing_.activeLayer_ = index; }
    void Refresh() override { drawing_.Refresh(); }
    void SettingsChanged() override { drawing_.SettingsChanged(); }
    void CancelActions() override { drawing_.CancelActions(); }
    void CancelActionsBeforeRepaint() override
    {
        const bool autoRefresh = drawing_.AutoRefresh();
        drawing_.SetAutoRefresh(false);
        try {
            drawing_.CancelActions();
        } catch (...) {
            drawing_.SetAutoRefresh(autoRefresh);
            throw;
        }
        drawing_.SetAutoRefresh(autoRefresh);
    }
    void DeleteGuides() override { drawing_.Guides.clear(); }
    void DeselectAll(int layerIndex) override { drawing_.DeselectAll(layerIndex); }
    void DropSelection(int layerIndex) override { drawing_.deselectAll(layerIndex, false); }
    void MadeFigureSelected(TFigure* figure) override { drawing_.madeFigureSelected(figure); }
    void FigureLeaving(TFigure* figure) override
    {
        if (drawing_.PressedFigure == figure)
            drawing_.PressedFigure = nullptr;
        if (drawing_.PressedHandle && drawing_.PressedHandle->Figure == figure)
            drawing_.PressedHandle = nullptr;
        drawing_.FigureLeaving(figure);
    }
    void DeferFlush(std::function<void()> flush) override
    {
        QMetaObject::invokeMethod(&drawing_, std::move(flush), Qt::QueuedConnection);
    }

    // ---- what the figures ask of the view ----
    TModPoint* AddModPoint(TFigure* figure, const THandleSpec& spec) override
    {
        return drawing_.AddModPoint(figure, spec);
    }
    void RemoveModPoint(TModPoint* handle) override { drawing_.RemoveModPoint(handle); }
    std::string DefaultPictureFolder() const override { return drawing_.defaultPictureFolder_; }
    bool NativeFill() const override { return drawing_.nativeFill_; }
    std::string TextureFolder() const override { return drawing_.textureFolder_; }
    bool MirrorStraight() const override { return drawing_.mirrorStraight_; }
    bool DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure) override
    {
        bool drawn = false;
        if (drawing_.OnUserDraw)
            drawing_.OnUserDraw(&drawing_, cname, canvas, figure, (mode & 0xFF) != 0, drawn);
        return drawn;
    }
    bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                double y) override
    {
        bool tested = false;
        if (drawing_.OnUserHitTest)
            drawing_.OnUserHitTest(&drawing_, cname, figure, x, y, test, tested);
        return tested;
    }
    void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit) override
    {
        drawing_.CalibrateLayerScale(p1, p2, unit);
    }
    TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y) override
    {
        return drawing_.ImportEnhMetafile(layer, metafile, flag, x, y);
    }
    T2DPoint PressPoint() const override { return drawing_.pressPoint_; }
    void SetPressPoint(const T2DPoint& p) override { drawing_.pressPoint_ = p; }
    T2DPoint DragOffset() const override { return drawing_.dragOffset_; }
    void SetDragOffset(const T2DPoint& offset) override { drawing_.dragOffset_ = offset; }
    uint8_t LastShiftState() const override { return drawing_.lastShiftState_; }

    // ---- the drawing file: the view's page settings and guides ----
    TPageSettings PageSettings() const override
    {
        const TQVDrawBox& view = drawing_;
        TPageSettings page;
        page.BackGround = view.BackGround();
        page.GridColor = view.GridColor();
        page.GridStep = view.GridStep();
        page.GuideColor = view.GuideColor();
        page.WorkWidth = view.WorkWidth();
        page.WorkHeight = view.WorkHeight();
        page.ZoomScale = view.ZoomScale();
        page.PageColor = view.PageColor();
        page.PageLayout = view.PageLayout();
        page.PageOrient = view.PageOrient();
        page.VerticalZero = view.VerticalZero();
        page.HorizontalZero = view.HorizontalZero();
        page.RulerSystem = view.RulerSystem();
        page.Guides.reserve(view.Guides.size());
        for (const auto& guide : view.Guides)
            page.Guides.push_back(*guide);
        return page;
    }
    void ApplyPageSetting(const TPageSetting& v) override
    {
        TQVDrawing& d = drawing_;
        switch (v.Tag) {
        case dtBackGround: d.SetBackGround(v.Int); break;
        case dtGridColor: d.SetGridColor(v.Int); break;
        case dtOldGridStep: d.SetGridStep(v.Int / 10.0); break;
        case dtGuideColor: d.SetGuideColor(v.Int); break;
        case dtOldWorkWidth: d.SetWorkWidth(v.Int / 10.0); break;
        case dtOldWorkHeight: d.SetWorkHeight(v.Int / 10.0); break;
        case dtZoomScale:
            // A zoom the view refuses is left out.
            if (v.Int >= 1 && v.Int <= 3000)
                d.SetZoomScale(v.Int);
            break;
        case dtPageColor: d.SetPageColor(v.Int); break;
        case dtPageLayout:
            if (v.Int >= plA0 && v.Int <= plCustom)
                d.SetPageLayout(TPageLayout(v.Int));
            break;
        case dtPageOrient:
            if (v.Int == poLandscape || v.Int == poPortrait)
                d.SetPageOrient(TPageOrient(v.Int));
            break;
        case dtVerticalZero: d.SetVerticalZero(TVertZero(v.Int)); break;
        case dtHorizontalZero: d.SetHorizontalZero(THorzZero(v.Int)); break;
        case dtRulerSystem: {
            // The step in the file is already the one for its ruler: the
            // setter's conversion between millimetres and inches would take
            // a fifth off (or add a quarter) at every open.
            const double step = d.GridStep();
            d.SetRulerSystem(TRulerSystem(v.Int));
            d.SetGridStep(step);
            break;
        }
        case dtGridStep: d.SetGridStep(v.Double); break;
        case dtWorkWidth: d.SetWorkWidth(v.Double); break;
        case dtWorkHeight: d.SetWorkHeight(v.Double); break;
        default: break;
        }
    }
    void AddGuideLines(const std::vector<TGuideLine>& guides) override
    {
        for (const TGuideLine& guide : guides)
            drawing_.Guides.push_back(std::make_unique<TGuideLine>(guide));
    }
    std::vector<uint8_t> PreviewPicture() override
    {
        return drawing_.SaveWithPreview ? WriteBmp(*drawing_.CreatePreviewBitmap()) : std::vector<uint8_t>();
    }
    void HoldRepaints(bool hold) override
    {
        if (hold) {
            heldAutoRefresh_ = drawing_.AutoRefresh();
            drawing_.SetAutoRefresh(false);
        } else {
            drawing_.SetAutoRefresh(heldAutoRefresh_);
        }
    }

private:
    TQVDrawing& drawing_;
    bool heldAutoRefresh_ = true;
};

TQVDrawing::TQVDrawing(QWidget* parent)
    : TQVDrawBox(parent),
      hostLink_(std::make_unique<THostLink>(*this)),
      model_(std::make_unique<TDrawingModel>(*hostLink_)),
      RescaleToMap(model_->RescaleToMap),
      UndoCount(model_->UndoCount),
      CustomStream(model_->CustomStream),
      ClassCounts(model_->ClassCounts)
{
    handle_ = HandleRegistry::Add<TQVDrawing>(this);
    bindModelEvents();

    WmfPrinting = false;
    figureGuides_ = true;
    SetAutoRefresh(true);
    RealScale = false;
    RescaleToMap = rsNever;
    detailScale_ = 100;

    KeyCommands = true;
    createNotifiers();
    UndoCount = 24;
    defaultPictureFolder_.clear();
    ClassCounts.fill(0);
    SaveWithPreview = true;

    SetAutoRefresh(false);
    SetRulerScale(model_->MapScale(), rulerMode_);
    SetAutoRefresh(true);
    MetricMode = 1;
    AngularMode = 1;
    LockSelChange = false;
    rangeCheck_ = false;
}

// The model raises its events through the published ones, with this widget
// as the sender; "assigned" asks the published event.
void TQVDrawing::bindModelEvents()
{
    TDrawingModel& m = *model_;
    m.OnAfterDelete.Bind([this] { OnAfterDelete(this); }, [this] { return bool(OnAfterDelete); });
    m.OnBeforeUndo.Bind([this] { OnBeforeUndo(this); }, [this] { return bool(OnBeforeUndo); });
    m.OnAfterUndo.Bind([this] { OnAfterUndo(this); }, [this] { return bool(OnAfterUndo); });
    m.OnCustomUndo.Bind([this](bool isRedo) { OnCustomUndo(this, isRedo); }, [this] { return bool(OnCustomUndo); });
    m.OnMapScaleChanged.Bind([this] { OnMapScaleChanged(this); }, [this] { return bool(OnMapScaleChanged); });
    m.OnBeforeClear.Bind([this] { OnBeforeClear(this); }, [this] { return bool(OnBeforeClear); });
    m.OnLayerInitData.Bind([this](TLayer* layer) { OnLayerInitData(this, layer); },
                           [this] { return bool(OnLayerInitData); });
    m.OnLayerSaveData.Bind([this](TLayer* layer, TMemoryStream& stream) { OnLayerSaveData(this, layer, stream); },
                           [this] { return bool(OnLayerSaveData); });
    m.OnLayerLoadData.Bind([this](TLayer* layer, TMemoryStream& stream) { OnLayerLoadData(this, layer, stream); },
                           [this] { return bool(OnLayerLoadData); });
    m.OnFigureModify.Bind([this](TFigure* figure) { OnFigureModify(this, figure); },
                          [this] { return bool(OnFigureModify); });
    m.OnBeforeDelete.Bind([this](TFigure* figure, bool& canDelete) { OnBeforeDelete(this, figure, canDelete); },
                          [this] { return bool(OnBeforeDelete); });
    m.OnFigureMoved.Bind([this](TFigure* figure, double dx, double dy) { OnFigureMoved(this, figure, dx, dy); },
                         [this] { return bool(OnFigureMoved); });
    m.OnBeforeMoveAll.Bind([this](double& dx, double& dy) { OnBeforeMoveAll(this, dx, dy); },
                           [this] { return bool(OnBeforeMoveAll); });
    m.OnAfterMoveAll.Bind([this](double dx, double dy) { OnAfterMoveAll(this, dx, dy); },
                          [this] { return bool(OnAfterMoveAll); });
    m.OnObjectInserted.Bind([this](TInsertReason reason) { OnObjectInserted(this, reason); },
                            [this] { return bool(OnObjectInserted); });
    m.OnObjectSaved.Bind([this](TFigure* figure) { OnObjectSaved(this, figure); },
                         [this] { return bool(OnObjectSaved); });
    m.OnCustomStreamUpdate.Bind([this] { OnCustomStreamUpdate(this); }, [this] { return bool(OnCustomStreamUpdate); });
    m.OnCustomStreamLoaded.Bind([this] { OnCustomStreamLoaded(this); }, [this] { return bool(OnCustomStreamLoaded); });
}

TQVDrawing::~TQVDrawing()
{
    OnBeforeDelete = nullptr;
    OnAfterDelete = nullptr;
    OnCustomUndo = nullptr;
    model_->SetRecordUndo(false);
    SetAutoRefresh(false);
    // The model frees every figure while the handle list is still there.
    model_.reset();
    handles_.Clear();
    if (surfaceBitmapHandle_)
        HandleRegistry::Unregister(surfaceBitmapHandle_);
    HandleRegistry::Unregister(handle_);
}

void TQVDrawing::RegisterFigureClass(const TFigureClass& figureClass)
{
    orvane::RegisterFigureClass(figureClass);
}

// ---- set-up ------------------------------------------------------------------------------

namespace {

int charsetIndex(uint8_t charset)
{
    const auto& codes = TQVDrawing::CharsetCode;
    const auto it = std::find(codes.begin(), codes.end(), charset);
    return it == codes.end() ? 0 : int(it - codes.begin());
}

} // namespace

void TQVDrawing::createNotifiers()
{
    AddPropertyEngine(BrushStyleNotifier, model_->Defaults.Style.Brush.Style, "", 0);
    AddPropertyEngine(PenStyleNotifier, model_->Defaults.Style.Pen.Style, "", 0);
    AddPropertyEngine(PenWidthNotifier, PenWidthOption(model_->Defaults.Style.Pen.Width), "", 0);
    AddPropertyEngine(RowStyleNotifier, model_->Defaults.Style.RowStyle, "", 0);
    AddPropertyEngine(PenColorNotifier, model_->Defaults.Style.Pen.Color, "", 0);
    AddPropertyEngine(BrushColorNotifier, model_->Defaults.Style.Brush.Color, "", 0);
    AddPropertyEngine(FontColorNotifier, model_->Defaults.Font.Color, "", 0);
    AddPropertyEngine(FontNameNotifier, 0, model_->Defaults.Font.Name, 0);
    AddPropertyEngine(TextSizeNotifier, 8, "", 8.0);
    AddPropertyEngine(CharsetNotifier, charsetIndex(model_->Defaults.Font.Charset), "", 0);
    AddPropertyEngine(BoldNotifier, (model_->Defaults.Font.Style & fsBold) ? 1 : 0, "", 0);
    AddPropertyEngine(ItalicNotifier, (model_->Defaults.Font.Style & fsItalic) ? 1 : 0, "", 0);
    AddPropertyEngine(UnderlineNotifier, (model_->Defaults.Font.Style & fsUnderline) ? 1 : 0, "", 0);
    AddPropertyEngine(StrikeOutNotifier, (model_->Defaults.Font.Style & fsStrikeOut) ? 1 : 0, "", 0);
    AddPropertyEngine(ToolNotifier, int32_t(handle_), "", 0);
    AddPropertyEngine(PolylineClosedNotifier, model_->Defaults.PLineClosed ? 1 : 0, "", 0);
    AddPropertyEngine(ImageTransparentNotifier, 0, "", 0);
    AddPropertyEngine(ImageClippedNotifier, 0, "", 0);
    AddPropertyEngine(ArcStyleNotifier, model_->Defaults.Style.ArcStyle, "", 0);
    AddPropertyEngine(LineBoundNotifier, 0, "", 0);
    for (int32_t id : {ArcsSelectedNotifier, BitmapsSelectedNotifier, LinesSelectedNotifier,
                       PolylinesSelectedNotifier, GroupsSelectedNotifier, SelectionNotifier})
        AddPropertyEngine(id, 0, "", 0);
    AddPropertyEngine(RulerModeNotifier, rulerMode_, "", 0);
}

void TQVDrawing::notifyValues(int32_t id, int32_t value, const std::string& text, double floatValue)
{
    if (TEventEngine* e = PropertyEngine(id))
        e->SetValues(value, text, floatValue);
}

// ---- properties -----------------------------------------------------------------------------

void TQVDrawing::SetDefaultPenColor(TColor value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Pen.Color = value;
        notifyValues(PenColorNotifier, value);
    } else {
        SetSelectionStyleValue(0, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultBrushColor(TColor value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Brush.Color = value;
        notifyValues(BrushColorNotifier, value);
    } else {
        SetSelectionStyleValue(2, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultPenWidth(int value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Pen.Width = value;
        notifyValues(PenWidthNotifier, PenWidthOption(value));
    } else {
        SetSelectionStyleValue(1, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultPenStyle(int value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Pen.Style = value;
        notifyValues(PenStyleNotifier, value);
    } else {
        SetSelectionStyleValue(3, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultBrushStyle(int value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Brush.Style = value;
        notifyValues(BrushStyleNotifier, value);
    } else {
        SetSelectionStyleValue(4, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultRowStyle(int value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.RowStyle = value;
        notifyValues(RowStyleNotifier, value);
    } else {
        SetSelectionStyleValue(5, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultTextRatio(double value)
{
    model_->Defaults.TextRatio = value;
    Updated = true;
}

void TQVDrawing::SetRulerMode(TRulerMode value)
{
    rulerMode_ = value;
    SetRulerScale(model_->MapScale(), rulerMode_);
    if (TEventEngine* e = PropertyEngine(RulerModeNotifier))
        e->SetValue(rulerMode_);
}

void TQVDrawing::SetRangeCheck(bool value)
{
    rangeCheck_ = value;
    Refresh();
}

void TQVDrawing::SetFigureGuides(bool value)
{
    figureGuides_ = value;
    Refresh();
}

void TQVDrawing::SetTool(uint8_t kind, const std::string& classText, void* data)
{
    SetToolMode(kind, classText, data);
    if (TEventEngine* e = PropertyEngine(ToolNotifier))
        e->SetValue(int32_t(handle_));
    ResetToolState();
}

} // namespace orvane
