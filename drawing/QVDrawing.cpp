// The drawing document: construction and destruction, the published
// properties, the line patterns, the GUI notifiers and the parts of the
// drawing interface that are plain answers.

#include "drawing/QVDrawing.h"

#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "platform/Bitmap.h"

#include <algorithm>

namespace orvane {

TQVDrawing::TQVDrawing(QWidget* parent) : TQVDrawBox(parent)
{
    handle_ = HandleRegistry::Add<TQVDrawing>(this);

    WmfPrinting = false;
    figureGuides_ = true;
    ResetSelectCounter();
    SetAutoRefresh(true);
    RealScale = false;
    RescaleToMap = rsNever;
    detailScale_ = 100;

    RegisterBaseFigureClasses();
    auto base = std::make_unique<TLayer>("Base Layer");
    base->Engine = &TQVDrawBox::Engine();
    base->VertZero = TQVDrawBox::VerticalZero();
    base->HorzZero = TQVDrawBox::HorizontalZero();
    layers_.push_back(std::move(base));
    undoIndex_ = 0;
    recordUndo_ = true;
    buildPenPatterns();

    KeyCommands = true;
    createNotifiers();
    UndoCount = 24;
    defaultPictureFolder_.clear();
    ClassCounts.fill(0);
    SaveWithPreview = true;

    SetAutoRefresh(false);
    SetRulerScale(mapScale_, rulerMode_);
    SetAutoRefresh(true);
    MetricMode = 1;
    AngularMode = 1;
    LockSelChange = false;
    rangeCheck_ = false;
}

TQVDrawing::~TQVDrawing()
{
    OnBeforeDelete = nullptr;
    OnAfterDelete = nullptr;
    OnCustomUndo = nullptr;
    recordUndo_ = false;
    SetAutoRefresh(false);
    selection_.clear();
    ClearUndoList();
    while (!figures_.empty())
        FreeFigure(figures_.back().get());
    // Anything still held (nothing once the steps are gone) and what was
    // discarded goes now, while the handle list is still there.
    while (!held_.empty())
        FreeFigure(held_.begin()->first);
    discarded_.clear();
    layers_.clear();
    penPatterns_.clear();
    brushPatterns_.clear();
    faces_.clear();
    CustomStream.reset();
    modPoints_.clear();
    modPointSlots_.clear();
    if (surfaceBitmapHandle_)
        HandleRegistry::Unregister(surfaceBitmapHandle_);
    HandleRegistry::Unregister(handle_);
}

void TQVDrawing::RegisterFigureClass(const TFigureClass& figureClass)
{
    orvane::RegisterFigureClass(figureClass);
}

// ---- set-up ------------------------------------------------------------------------------

void TQVDrawing::buildPenPatterns()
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
    AddPropertyEngine(BrushStyleNotifier, defaultBrushStyle_, "", 0);
    AddPropertyEngine(PenStyleNotifier, defaultPenStyle_, "", 0);
    AddPropertyEngine(PenWidthNotifier, defaultPenWidth_ - 1, "", 0);
    AddPropertyEngine(RowStyleNotifier, defaultRowStyle_, "", 0);
    AddPropertyEngine(PenColorNotifier, defaultPenColor_, "", 0);
    AddPropertyEngine(BrushColorNotifier, defaultBrushColor_, "", 0);
    AddPropertyEngine(FontColorNotifier, font_.Color, "", 0);
    AddPropertyEngine(FontNameNotifier, 0, font_.Name, 0);
    AddPropertyEngine(TextSizeNotifier, 8, "", 8.0);
    AddPropertyEngine(CharsetNotifier, charsetIndex(font_.Charset), "", 0);
    AddPropertyEngine(BoldNotifier, (font_.Style & fsBold) ? 1 : 0, "", 0);
    AddPropertyEngine(ItalicNotifier, (font_.Style & fsItalic) ? 1 : 0, "", 0);
    AddPropertyEngine(UnderlineNotifier, (font_.Style & fsUnderline) ? 1 : 0, "", 0);
    AddPropertyEngine(StrikeOutNotifier, (font_.Style & fsStrikeOut) ? 1 : 0, "", 0);
    AddPropertyEngine(ToolNotifier, int32_t(handle_), "", 0);
    AddPropertyEngine(PolylineClosedNotifier, defaultPLineClosed_ ? 1 : 0, "", 0);
    AddPropertyEngine(ImageTransparentNotifier, 0, "", 0);
    AddPropertyEngine(ImageClippedNotifier, 0, "", 0);
    AddPropertyEngine(ArcStyleNotifier, defaultArcStyle_, "", 0);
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
    if (selection_.empty()) {
        defaultPenColor_ = value;
        notifyValues(PenColorNotifier, value);
    } else {
        SetSelectionStyleValue(0, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultBrushColor(TColor value)
{
    if (selection_.empty()) {
        defaultBrushColor_ = value;
        notifyValues(BrushColorNotifier, value);
    } else {
        SetSelectionStyleValue(2, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultPenWidth(int value)
{
    if (selection_.empty()) {
        defaultPenWidth_ = value;
        notifyValues(PenWidthNotifier, value - 1);
    } else {
        SetSelectionStyleValue(1, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultPenStyle(int value)
{
    if (selection_.empty()) {
        defaultPenStyle_ = value;
        notifyValues(PenStyleNotifier, value);
    } else {
        SetSelectionStyleValue(3, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultBrushStyle(int value)
{
    if (selection_.empty()) {
        defaultBrushStyle_ = value;
        notifyValues(BrushStyleNotifier, value);
    } else {
        SetSelectionStyleValue(4, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultRowStyle(int value)
{
    if (selection_.empty()) {
        defaultRowStyle_ = value;
        notifyValues(RowStyleNotifier, value);
    } else {
        SetSelectionStyleValue(5, value);
    }
    Updated = true;
    SettingsChanged();
}

void TQVDrawing::SetDefaultTextRatio(double value)
{
    defaultTextRatio_ = value;
    Updated = true;
}

void TQVDrawing::SetRulerMode(TRulerMode value)
{
    rulerMode_ = value;
    SetRulerScale(mapScale_, rulerMode_);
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

void TQVDrawing::ZeroChanged()
{
    for (auto& layer : layers_) {
        layer->VertZero = VerticalZero();
        layer->HorzZero = HorizontalZero();
    }
}

// ---- the drawing interface ---------------------------------------------------------------------

TPattern* TQVDrawing::GetPenPattern(int index) const
{
    return index >= 0 && index < GetPenPatternCount() ? penPatterns_[size_t(index)].get() : nullptr;
}

std::shared_ptr<const TBitmap> TQVDrawing::GetBrushPattern(int index) const
{
    return index >= 0 && index < GetBrushPatternCount() ? brushPatterns_[size_t(index)] : nullptr;
}

void TQVDrawing::BoundLinePoint(TFigure* line, int end, const TDoublePoint& p)
{
    auto* asLine = dynamic_cast<TLine*>(line);
    if (!asLine)
        return;
    // A polyline's last end is its point count.
    const bool polyline = dynamic_cast<TPolyline*>(line) != nullptr;
    const int last = polyline ? line->PointCount : 2;
    if (end != 1 && end != last)
        return;
    // The figure hit lowest in the z-order wins: it is glued last.
    for (auto it = figures_.rbegin(); it != figures_.rend(); ++it) {
        TFigure* figure = it->get();
        if (figure == line || !figure->HitTest(p.X, p.Y))
            continue;
        if (end == 1)
            asLine->SetJoin1(figure);
        else
            asLine->SetJoin2(figure);
    }
    Refresh();
    Updated = true;
}

void TQVDrawing::FireFigureModify(TFigure* figure)
{
    if (OnFigureModify)
        OnFigureModify(this, figure);
}

void TQVDrawing::FireLayerInitData(TLayer* layer)
{
    if (OnLayerInitData)
        OnLayerInitData(this, layer);
}

void TQVDrawing::FireLayerSaveData(TLayer* layer, TMemoryStream& stream)
{
    if (OnLayerSaveData)
        OnLayerSaveData(this, layer, stream);
}

void TQVDrawing::FireLayerLoadData(TLayer* layer, TMemoryStream& stream)
{
    if (OnLayerLoadData)
        OnLayerLoadData(this, layer, stream);
}

bool TQVDrawing::DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure)
{
    bool drawn = false;
    if (OnUserDraw)
        OnUserDraw(this, cname, canvas, figure, (mode & 0xFF) != 0, drawn);
    return drawn;
}

bool TQVDrawing::PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                        double y)
{
    bool tested = false;
    if (OnUserHitTest)
        OnUserHitTest(this, cname, figure, x, y, test, tested);
    return tested;
}

} // namespace orvane
