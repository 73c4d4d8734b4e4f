// The drawing document on screen: construction and destruction, the link
// to its model, the published properties, the GUI notifiers and the parts
// of the drawing interface that are plain answers.

#include "drawing/QVDrawing.h"

#include "drawing/QVDrawingClipboard.h"
#include "drawing/QVDrawingPrint.h"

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
    // Only stores the reference. The link is the first member the drawing's constructor makes,
    // before the model exists, so nothing may be called through it here.
    explicit THostLink(TQVDrawing& drawing) : drawing_(drawing) {}

    // One object answers both interfaces, so the model and its figures share the same link and the
    // same view state.
    TDrawingView& View() override { return *this; }
    // The TQVDrawBox:: qualifier here and below takes the view's own member, past any virtual
    // override or a member of the same name in the drawing.
    TQVDrawEngine& Engine() override { return drawing_.TQVDrawBox::Engine(); }
    const TViewScale& ViewScale() const override { return drawing_.TQVDrawBox::ViewScale(); }
    void SetViewScale(const TViewScale& scale) override { drawing_.TQVDrawBox::SetViewScale(scale); }
    // Handed out by reference, so the model sets or clears the drawing's flag directly and no
    // setter runs.
    bool& UpdatedFlag() override { return drawing_.Updated; }
    // Null while the destructor frees the model, because unique_ptr::reset empties the pointer
    // before it deletes the object. Code reached from a dying figure must allow for that.
    TDrawingServices* Services() override { return drawing_.model_.get(); }
    TVertZero VerticalZero() const override { return drawing_.TQVDrawBox::VerticalZero(); }
    THorzZero HorizontalZero() const override { return drawing_.TQVDrawBox::HorizontalZero(); }
    double WorkWidth() const override { return drawing_.TQVDrawBox::WorkWidth(); }
    double WorkHeight() const override { return drawing_.TQVDrawBox::WorkHeight(); }
    void SetWorkWidth(double value) override { drawing_.TQVDrawBox::SetWorkWidth(value); }
    void SetWorkHeight(double value) override { drawing_.TQVDrawBox::SetWorkHeight(value); }
    TRulerSystem RulerSystem() const override { return drawing_.TQVDrawBox::RulerSystem(); }
    std::string UserFigureName() const override { return drawing_.TQVDrawBox::UserFigureName; }
    // Only the scale is new; the ruler mode is passed again as it stands because SetRulerScale
    // takes both together.
    void MapScaleChanged(int mapScale) override { drawing_.SetRulerScale(mapScale, drawing_.rulerMode_); }
    int ActiveLayer() const override { return drawing_.TQVDrawBox::ActiveLayer(); }
    void SetCurrentLayer(int index) override { drawing_.SetCurrentLayer(index); }
    // Writes the index alone. SetCurrentLayer above is the full change, with the layer's page size
    // and the LayersChanged signal, so use this one where those effects are not wanted.
    void SetActiveLayerIndex(int index) override { drawing_.activeLayer_ = index; }
    void Refresh() override { drawing_.Refresh(); }
    void SettingsChanged() override { drawing_.SettingsChanged(); }
    void LayersChanged() override { Q_EMIT drawing_.LayersChanged(); }
    void CancelActions() override { drawing_.CancelActions(); }
    void CancelActionsBeforeRepaint() override
    {
        // CancelActions may ask for a repaint of its own, and Refresh does nothing while
        // AutoRefresh is off, so the caller's repaint that follows is not doubled. The previous
        // setting is put back, not simply true, since the caller may already have had it off.
        const bool autoRefresh = drawing_.AutoRefresh();
        drawing_.SetAutoRefresh(false);
        try {
            drawing_.CancelActions();
        } catch (...) {
            // An override of CancelActions may throw; without this the drawing would stay with its
            // repaints switched off.
            drawing_.SetAutoRefresh(autoRefresh);
            throw;
        }
        drawing_.SetAutoRefresh(autoRefresh);
    }
    void DeleteGuides() override { drawing_.Guides.clear(); }
    void DeselectAll(int layerIndex) override { drawing_.DeselectAll(layerIndex); }
    // The same deselection as DeselectAll but with the repaint argument false, for callers that
    // repaint later themselves.
    void DropSelection(int layerIndex) override { drawing_.deselectAll(layerIndex, false); }
    void MadeFigureSelected(TFigure* figure) override { drawing_.madeFigureSelected(figure); }
    void FigureLeaving(TFigure* figure) override
    {
        // The mouse press is let go before the owner's hook runs, so that a later move or release
        // does not reach a figure that has left the document.
        if (drawing_.PressedFigure == figure)
            drawing_.PressedFigure = nullptr;
        if (drawing_.PressedHandle && drawing_.PressedHandle->Figure == figure)
            drawing_.PressedHandle = nullptr;
        drawing_.FigureLeaving(figure);
    }
    void DeferFlush(std::function<void()> flush) override
    {
        // Queued, so the work runs once control is back in the event loop and never inside the
        // present call. The drawing is the context object: if it is destroyed first, Qt drops the
        // pending call.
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
        // Only the low byte of mode decides the flag: 0x100 gives false, 0x101 gives true. With no
        // handler assigned the answer stays false, meaning that nobody drew the figure.
        if (drawing_.OnUserDraw)
            drawing_.OnUserDraw(&drawing_, cname, canvas, figure, (mode & 0xFF) != 0, drawn);
        return drawn;
    }
    bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                double y) override
    {
        bool tested = false;
        // The hit itself goes into test, while the return value says whether the handler decided
        // at all. With no handler, test keeps the caller's value and the result is false.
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
        // Read through the base class, so the names mean the view's own settings even where the
        // drawing declares the same name.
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
        // Each guide is copied by value; the page settings stay valid when the view's guides are
        // later moved or deleted.
        for (const auto& guide : view.Guides)
            page.Guides.push_back(*guide);
        return page;
    }
    void ApplyPageSetting(const TPageSetting& v) override
    {
        TQVDrawing& d = drawing_;
        // Called with one setting at a time. A tag not listed here falls to default and changes
        // nothing, so settings this code does not know are passed over.
        switch (v.Tag) {
        case dtBackGround: d.SetBackGround(v.Int); break;
        case dtGridColor: d.SetGridColor(v.Int); break;
        // The old tags carry whole tenths: 125 becomes 12.5. Dividing by 10.0 and not 10 keeps the
        // fraction, which integer division would cut to 12.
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
            // The range is checked before the cast, so a number outside the enumeration leaves the
            // present layout alone.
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
        // Appends copies that the view owns; guides already there stay. A caller that wants only
        // the new ones calls DeleteGuides first.
        for (const TGuideLine& guide : guides)
            drawing_.Guides.push_back(std::make_unique<TGuideLine>(guide));
    }
    std::vector<uint8_t> PreviewPicture() override
    {
        // The bitmap is a temporary that lives until WriteBmp has returned its bytes. An empty
        // vector means that no preview is wanted.
        return drawing_.SaveWithPreview ? WriteBmp(*drawing_.CreatePreviewBitmap()) : std::vector<uint8_t>();
    }
    std::vector<uint8_t> PreviewPictureWhile(const TPreviewWork& work) override
    {
        // The caller's work has to run whether or not a preview is made, so this branch hands it
        // to the exports, which make the picture alongside it.
        if (drawing_.SaveWithPreview)
            return drawing_.exports_->PreviewBmpWhile(work);
        // Without a preview the work still runs, here on the calling thread with part 0 and no
        // second argument, and the picture comes back empty.
        work(0, nullptr);
        return {};
    }
    void HoldRepaints(bool hold) override
    {
        if (hold) {
            // There is one slot for the saved setting, so holds must not nest: a second hold would
            // save false, and the release would then leave repaints off.
            heldAutoRefresh_ = drawing_.AutoRefresh();
            drawing_.SetAutoRefresh(false);
        } else {
            drawing_.SetAutoRefresh(heldAutoRefresh_);
        }
    }

private:
    TQVDrawing& drawing_;
    // Starts true, so a release that had no hold before it turns repaints on.
    bool heldAutoRefresh_ = true;
};

// ---- set-up ------------------------------------------------------------------------------

namespace {

// Turns a charset code into its position in CharsetCode, the form the notifier carries. A code not
// in the table gives 0, the same answer as the first entry.
int charsetIndex(uint8_t charset)
{
    const auto& codes = TQVDrawing::CharsetCode;
    const auto it = std::find(codes.begin(), codes.end(), charset);
    return it == codes.end() ? 0 : int(it - codes.begin());
}

// The notifiers of the document with the values they start with.
void createNotifiers(TQVDrawing& d, const TDrawingModel& model)
{
    using enum TQVDrawingEvents::TNotifierId;
    d.AddPropertyEngine(BrushStyleNotifier, model.Defaults.Style.Brush.Style, "", 0);
    d.AddPropertyEngine(PenStyleNotifier, model.Defaults.Style.Pen.Style, "", 0);
    // The notifier carries the width passed through PenWidthOption, not the raw width.
    // SetDefaultPenWidth uses the same conversion, and the two must stay alike.
    d.AddPropertyEngine(PenWidthNotifier, PenWidthOption(model.Defaults.Style.Pen.Width), "", 0);
    d.AddPropertyEngine(RowStyleNotifier, model.Defaults.Style.RowStyle, "", 0);
    d.AddPropertyEngine(PenColorNotifier, model.Defaults.Style.Pen.Color, "", 0);
    d.AddPropertyEngine(BrushColorNotifier, model.Defaults.Style.Brush.Color, "", 0);
    d.AddPropertyEngine(FontColorNotifier, model.Defaults.Font.Color, "", 0);
    // The name travels in the text value; the integer is unused and stays 0.
    d.AddPropertyEngine(FontNameNotifier, 0, model.Defaults.Font.Name, 0);
    // The size is given both as integer and as floating value, and starts at a fixed 8, not from
    // the default text height.
    d.AddPropertyEngine(TextSizeNotifier, 8, "", 8.0);
    d.AddPropertyEngine(CharsetNotifier, charsetIndex(model.Defaults.Font.Charset), "", 0);
    // The font style is a set of bits, and each of these four notifiers gets its own bit reduced
    // to 1 or 0.
    d.AddPropertyEngine(BoldNotifier, (model.Defaults.Font.Style & fsBold) ? 1 : 0, "", 0);
    d.AddPropertyEngine(ItalicNotifier, (model.Defaults.Font.Style & fsItalic) ? 1 : 0, "", 0);
    d.AddPropertyEngine(UnderlineNotifier, (model.Defaults.Font.Style & fsUnderline) ? 1 : 0, "", 0);
    d.AddPropertyEngine(StrikeOutNotifier, (model.Defaults.Font.Style & fsStrikeOut) ? 1 : 0, "", 0);
    // Needs the drawing's registry id, so the constructor must register the handle before it calls
    // this function.
    d.AddPropertyEngine(ToolNotifier, int32_t(d.UserHandle()), "", 0);
    d.AddPropertyEngine(PolylineClosedNotifier, model.Defaults.PLineClosed ? 1 : 0, "", 0);
    d.AddPropertyEngine(ImageTransparentNotifier, 0, "", 0);
    d.AddPropertyEngine(ImageClippedNotifier, 0, "", 0);
    d.AddPropertyEngine(ArcStyleNotifier, model.Defaults.Style.ArcStyle, "", 0);
    d.AddPropertyEngine(LineBoundNotifier, 0, "", 0);
    // These describe the selection, which is empty at the start, hence 0 for each.
    for (int32_t id : {ArcsSelectedNotifier, BitmapsSelectedNotifier, LinesSelectedNotifier,
                       PolylinesSelectedNotifier, GroupsSelectedNotifier, SelectionNotifier})
        d.AddPropertyEngine(id, 0, "", 0);
    d.AddPropertyEngine(RulerModeNotifier, d.RulerMode(), "", 0);
}

void notifyValues(TQVDrawing& d, int32_t id, int32_t value, const std::string& text = {},
                  double floatValue = 0)
{
    // An id without a notifier is passed over silently.
    if (TEventEngine* e = d.PropertyEngine(id))
        e->SetValues(value, text, floatValue);
}

} // namespace

// Members are built in the order the header declares them: the link before the model that takes
// it, and both model and exports before the references bound to their fields. Those references own
// nothing, so assigning to UndoCount or RescaleToMap writes straight into the model, and they must
// not be used once it is gone.
TQVDrawing::TQVDrawing(QWidget* parent)
    : TQVDrawBox(parent),
      hostLink_(std::make_unique<THostLink>(*this)),
      model_(std::make_unique<TDrawingModel>(*hostLink_)),
      exports_(std::make_unique<TDrawingExports>(*this)),
      clipboard_(std::make_unique<TDrawingClipboard>(*this)),
      printing_(std::make_unique<TDrawingPrinting>(*this)),
      RescaleToMap(model_->RescaleToMap),
      UndoCount(model_->UndoCount),
      CustomStream(model_->CustomStream),
      ClassCounts(model_->ClassCounts),
      PageScale(exports_->PageScale),
      DrawScale(exports_->DrawScale),
      DrawOffsetX(exports_->DrawOffsetX),
      DrawOffsetY(exports_->DrawOffsetY),
      TileOriginX(exports_->TileOriginX),
      TileOriginY(exports_->TileOriginY),
      PageShiftY(exports_->PageShiftY)
{
    // Comes first because createNotifiers below puts this id into the tool notifier.
    handle_ = HandleRegistry::Add<TQVDrawing>(this);
    BindModelEvents(*model_, this);

    WmfPrinting = false;
    figureGuides_ = true;
    SetAutoRefresh(true);
    RealScale = false;
    RescaleToMap = rsNever;
    detailScale_ = 100;

    KeyCommands = true;
    createNotifiers(*this, *model_);
    // Goes through the reference into the model, which then keeps at most 24 undo steps.
    UndoCount = 24;
    defaultPictureFolder_.clear();
    ClassCounts.fill(0);
    SaveWithPreview = true;

    // Setting the ruler scale can ask for a repaint; with AutoRefresh off, none happens while the
    // drawing is still being built.
    SetAutoRefresh(false);
    SetRulerScale(model_->MapScale(), rulerMode_);
    SetAutoRefresh(true);
    MetricMode = 1;
    AngularMode = 1;
    LockSelChange = false;
    rangeCheck_ = false;
}

TQVDrawing::~TQVDrawing()
{
    // The owner's handlers go first, so that freeing the figures below does not call into an owner
    // that may itself be closing.
    OnBeforeDelete = nullptr;
    OnAfterDelete = nullptr;
    OnCustomUndo = nullptr;
    // Must follow the clearing of OnCustomUndo: an assigned handler holds recording off, so
    // removing it could switch recording on again just as the figures are freed.
    model_->SetRecordUndo(false);
    // No repaint may start over figures that are half gone. Virtual calls made from here on, such
    // as FigureLeaving, reach this class's version, because the derived part is already destroyed.
    SetAutoRefresh(false);
    // The model frees every figure while the handle list is still there.
    model_.reset();
    handles_.Clear();
    // Zero means that no registry id was given out for the surface picture, so there is nothing to
    // withdraw.
    if (surfaceBitmapHandle_)
        HandleRegistry::Unregister(surfaceBitmapHandle_);
    HandleRegistry::Unregister(handle_);
}

void TQVDrawing::RegisterFigureClass(const TFigureClass& figureClass)
{
    // The orvane:: qualifier is needed: without it the name finds this member itself and the call
    // would recurse without end.
    orvane::RegisterFigureClass(figureClass);
}

// ---- properties -----------------------------------------------------------------------------

void TQVDrawing::SetDefaultPenColor(TColor value)
{
    // The pattern of the six style setters: the notifier is told here only when the default
    // changes, while a restyled selection goes through SetSelectionStyleValue. Updated and
    // SettingsChanged follow in both cases.
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Pen.Color = value;
        notifyValues(*this, PenColorNotifier, value);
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
        notifyValues(*this, BrushColorNotifier, value);
    } else {
        // The style codes do not follow the pen-then-brush order of the properties: 2 is the brush
        // colour, while pen style is 3.
        SetSelectionStyleValue(2, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultPenWidth(int value)
{
    if (model_->Selection().empty()) {
        model_->Defaults.Style.Pen.Width = value;
        // The default keeps the width as given; only the notifier sees it converted.
        notifyValues(*this, PenWidthNotifier, PenWidthOption(value));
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
        notifyValues(*this, PenStyleNotifier, value);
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
        notifyValues(*this, BrushStyleNotifier, value);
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
        notifyValues(*this, RowStyleNotifier, value);
    } else {
        SetSelectionStyleValue(5, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultTextRatio(double value)
{
    // Unlike the style setters this ignores the selection, so texts already drawn keep their
    // ratio, and neither a notifier nor SettingsChanged is called.
    model_->Defaults.TextRatio = value;
    Updated = true;
}

void TQVDrawing::SetRulerMode(TRulerMode value)
{
    // Stored before the scale is set, so a MapScaleChanged arriving from the model passes on the
    // new mode and not the old one.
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
    // The value is the drawing's id, not the tool: a listener learns which drawing changed and
    // asks it for the rest. The mode is therefore set before this line.
    if (TEventEngine* e = PropertyEngine(ToolNotifier))
        e->SetValue(int32_t(handle_));
    // Comes last, so whatever the previous tool had begun is dropped once the new mode is in
    // place.
    ResetToolState();
}

} // namespace orvane
