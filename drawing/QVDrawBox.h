#pragma once
// The drawing view: one page of WorkWidth × WorkHeight millimetres on a
// drawing surface, at a zoom, with rulers and scroll bars drawn by the view
// itself. It converts between world millimetres (measured from the page
// corner that VerticalZero and HorizontalZero choose) and surface pixels,
// zooms, scrolls, lays out the page, and rebuilds the picture of the surface
// in an off-screen bitmap that it then copies to the screen.
//
// The screen is a picture the size of the surface that the view owns: what
// is drawn on GetSurfaceCanvas() outside a rebuild (exclusive-or feedback)
// lands there and shows after UpdateSurface(). Painting the widget only
// copies that picture; a rebuild (RefreshSurface) runs when an operation asks
// for it, or when the picture is missing or has the wrong size.
//
// The document and the component derive from this class and fill its empty
// hooks (the surface events, the figure answers, the drawing of figures and
// selection marks during a rebuild).

#include "document/DrawingFile.h"
#include "drawing/QVPanel.h"
#include "drawing/ViewTypes.h"
#include "geometry/WorldTypes.h"
#include "platform/Region.h"
#include "render/DrawEngine.h"

#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

class QPainter;

namespace orvane {

class TBitmap;
class TCanvas;
class TFigure;
class TModPoint;
class TPaintBoxExt;

// The process-wide state of a mouse drag, shared by every view and the
// component (only one drag exists at a time). DragState: 0 none, 1 moving
// the selection, 2 a handle, 3 and 4 the horizontal and vertical scroll
// thumbs, 5 and 6 a new guide from a ruler, 7 panning, 8 moving all figures,
// 9 moving the detail window's content. PressHPos and PressVPos are the
// scroll positions when the drag was pressed; thumb moves count from them.
struct TViewDrag {
    int32_t DragState = 0;
    bool DragPending = false;
    double DragStartX = 0, DragStartY = 0;
    double RulerPressX = 0, RulerPressY = 0;
    int32_t PressHPos = 0, PressVPos = 0;
};
TViewDrag& ViewDrag();

class TQVDrawBox : public TQVPanel {
    Q_OBJECT
public:
    using TSurfaceMoveEvent = std::function<void(QObject* sender, TShiftState shift, double x, double y)>;
    using TSurfaceMouseEvent =
        std::function<void(QObject* sender, TMouseButton button, TShiftState shift, double x, double y)>;
    using TSurfaceDragDropEvent = std::function<void(QObject* sender, QObject* source, double x, double y)>;
    using TSurfaceDragOverEvent = std::function<void(QObject* sender, QObject* source, double x, double y,
                                                     TDragOverState state, bool& accept)>;
    using TSurfaceEndDragEvent = std::function<void(QObject* sender, QObject* target, double x, double y)>;
    using TSurfaceStartDragEvent = std::function<void(QObject* sender, QObject*& dragObject)>;
    using TCustomGuideTraceEvent =
        std::function<void(QObject* sender, int x, int y, double dx, double dy, TCanvas& canvas)>;
    using TCustomGuideTraceVBEvent =
        std::function<void(QObject* sender, int x, int y, double dx, double dy, int dc)>;
    using TScrollValuesEvent =
        std::function<void(QObject* sender, int horzMax, int vertMax, int horzPos, int vertPos, int horzPage,
                           int vertPage, int smallChange, int largeChange)>;
    using TCursorChangeEvent = std::function<void(QObject* sender, TCursor cursor)>;

    // The thickness of the rulers and of the scroll bars, in pixels.
    static constexpr int RulerSize = 30;
    static constexpr int ScrollBarSize = 15;
    // TraceX, SnapMarkX: nothing drawn; TraceX: a rebuild erased the trace.
    static constexpr int32_t NoMark = -50000;
    static constexpr int32_t TraceErased = -25000;
    static constexpr int32_t NoGuideDrag = -5000;
    // The notifiers of the view, by property.
    enum : int32_t {
        GridsNotifier = evGrids,
        GridTypeNotifier = evGridType,
        CenterGuideNotifier = evCenterGuide,
        GuidesVisibleNotifier = evGuidesVisible,
        SnapToGridsNotifier = evSnapToGrids,
        SnapToGuidesNotifier = evSnapToGuides,
        SnapToNearPointNotifier = evSnapToNearPoint,
        GridColorNotifier = evGridColor,
        GuideColorNotifier = evGuideColor,
        BackGroundNotifier = evBackGround,
        PageColorNotifier = evPageColor,
        GuideTraceNotifier = evGuideTrace,
        PageLayoutNotifier = evPageLayout,
        PageOrientNotifier = evPageOrient,
        RulerSystemNotifier = evRulerSystem
    };

    explicit TQVDrawBox(QWidget* parent = nullptr);
    ~TQVDrawBox() override;

    // ---- events ------------------------------------------------------------
    // Surface events carry world millimetres.
    TSurfaceMoveEvent OnSurfaceMove;
    TSurfaceMouseEvent OnSurfaceMouseDown;
    TSurfaceMouseEvent OnSurfaceMouseUp;
    TNotifyEvent OnSurfaceLeave;
    TNotifyEvent OnSurfaceClick;
    TNotifyEvent OnSurfaceDblClick;
    TSurfaceDragDropEvent OnSurfaceDragDrop;
    TSurfaceDragOverEvent OnSurfaceDragOver;
    TSurfaceEndDragEvent OnSurfaceEndDrag;
    TSurfaceStartDragEvent OnSurfaceStartDrag;
    // After every zoom change and centring.
    TNotifyEvent OnScaleChanged;
    // During a rebuild: after the page rectangle, before shadow, grid and guides.
    TNotifyEvent OnBeforePaint;
    TCustomGuideTraceEvent OnCustomGuideTrace;
    TCustomGuideTraceVBEvent OnCustomGuideTraceVB;
    // Kept for owners that set it; the view never raises it.
    TScrollValuesEvent OnScrollValues;
    // After every change of the surface cursor.
    TCursorChangeEvent OnCursorChange;

    // ---- published properties ------------------------------------------------
    // The zoom in whole per cent, 1 to 3000. Fit To Page zooms below 1 per
    // cent when the page is too large for the surface even there (a CAD
    // drawing kilometres across); the zoom then reads 1.
    int32_t ZoomScale() const;
    virtual void SetZoomScale(int32_t value);
    bool GuidesVisible() const { return guidesVisible_; }
    void SetGuidesVisible(bool value);
    TColor BackGround() const { return backGround_; }
    void SetBackGround(TColor value);
    TColor PageColor() const { return pageColor_; }
    void SetPageColor(TColor value);
    bool Grids() const { return grids_; }
    void SetGrids(bool value);
    TGridType GridType() const { return gridType_; }
    void SetGridType(TGridType value);
    bool CenterGuide() const { return centerGuide_; }
    void SetCenterGuide(bool value);
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor value);
    TColor GuideColor() const { return guideColor_; }
    void SetGuideColor(TColor value);
    TGuideTraces GuideTrace() const { return guideTrace_; }
    void SetGuideTrace(TGuideTraces value);
    // Millimetres with rsMetric, sixteenths of an inch with rsWhitworth.
    double GridStep() const { return gridStep_; }
    void SetGridStep(double value);
    bool SnapToGuides() const { return snapToGuides_; }
    void SetSnapToGuides(bool value);
    bool SnapToNearPoint() const { return snapToNearPoint_; }
    void SetSnapToNearPoint(bool value);
    bool SnapToGrids() const { return snapToGrids_; }
    void SetSnapToGrids(bool value);
    bool ScrollBars() const { return scrollBars_; }
    void SetScrollBars(bool value);
    bool DrawShadow() const { return drawShadow_; }
    void SetDrawShadow(bool value);
    bool DrawPageBorder() const { return drawPageBorder_; }
    void SetDrawPageBorder(bool value);
    bool PageGuide() const { return pageGuide_; }
    void SetPageGuide(bool value);
    bool DrawInCursor() const { return drawInCursor_; }
    void SetDrawInCursor(bool value);
    TColor RulerColor() const { return rulerColor_; }
    void SetRulerColor(TColor value);
    bool Isometric() const { return isometric_; }
    void SetIsometric(bool value);
    double IsoCoordZ() const { return isoCoordZ_; }
    void SetIsoCoordZ(double value) { isoCoordZ_ = value; }
    double WorkWidth() const { return workWidth_; }
    void SetWorkWidth(double value);
    double WorkHeight() const { return workHeight_; }
    void SetWorkHeight(double value);
    TPageLayout PageLayout() const { return pageLayout_; }
    void SetPageLayout(TPageLayout value);
    TPageOrient PageOrient() const { return pageOrient_; }
    void SetPageOrient(TPageOrient value);
    TRulerSystem RulerSystem() const { return rulerSystem_; }
    void SetRulerSystem(TRulerSystem value);
    bool DetailWindow() const { return detailWindow_; }
    int32_t DetailWidth() const { return detailWidth_; }
    int32_t DetailHeight() const { return detailHeight_; }
    int32_t DetailScale() const { return detailScale_; }
    TDetailStyle DetailStyle() const { return detailStyle_; }
    void SetDetailWindow(bool value);
    void SetDetailWidth(int32_t value);
    void SetDetailHeight(int32_t value);
    // Limited to 10..3000 per cent.
    void SetDetailScale(int32_t value);
    void SetDetailStyle(TDetailStyle value);

    // Pixels per millimetre at 100 per cent; DotsPerMil follows at the next zoom.
    double DotsPerMilOrig() const { return dotsPerMilOrig_; }
    void SetDotsPerMilOrig(double value);
    int32_t ActiveLayer() const { return activeLayer_; }

    // ---- the view scale --------------------------------------------------------
    // The magnification and offsets the conversions apply on top of the zoom
    // (1, 0, 0 unless changed). The drawing hands them to its figures, which
    // change them for a while only.
    const TViewScale& ViewScale() const { return viewScale_; }
    void SetViewScale(const TViewScale& scale) { viewScale_ = scale; }

    // ---- conversions -------------------------------------------------------------
    // World millimetres to surface pixels and back; Z is left alone. Nothing
    // is rounded.
    void ConvertXY(double& x, double& y, double& z) const;
    void DeConvertXY(double& x, double& y, double& z) const;
    void ConvertDim(double& length) const;
    void DeConvertDim(double& length) const;

    // ---- surface and page ------------------------------------------------------------
    TPaintBoxExt* Surface() const { return surface_; }
    TQVDrawEngine& Engine() { return *engine_; }
    // The usable surface: a foreign window's size less SurfaceMargin (300
    // when it cannot be read), else the surface's own size.
    int32_t SurfaceWidth() const;
    int32_t SurfaceHeight() const;
    int32_t SurfaceMargin() const { return surfaceMargin_; }
    void SetSurfaceMargin(int32_t margin);
    // Layout again; the pointer feedback counts as erased.
    void ReLocate();
    // Lays the page out on the surface (nothing while Locked).
    void UpdateLayout();
    TRect GetPageRect() const;
    // The world points under the surface pixels (0, 0) (Left, Top) and
    // (SurfaceWidth, SurfaceHeight) (Right, Bottom), not normalised.
    virtual void GetVisibleRect(TDoubleRect& rect);
    bool PointInView(double x, double y);
    // Scrolls so that the world point is in the middle; the zoom stays.
    void CenterLocation(double x, double y);

    // ---- zoom ------------------------------------------------------------------------
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomActualSize() override;
    void ZoomFitToWindow() override;
    void ZoomInByStep() { ZoomIn(); }
    void ZoomOutByStep() { ZoomOut(); }
    void ActualSize() { ZoomActualSize(); }
    void FitToWindow() { ZoomFitToWindow(); }
    void ZoomBy(int32_t delta);
    void ZoomArea(TDoubleRect rect);
    // The wheel: Delta in wheel units, 120 a notch.
    void WheelZoom(int delta);
    // The surface's wheel event (also the panel's).
    void SurfaceWheel(QObject* sender, TShiftState shift, int delta, TPoint mousePos, bool& handled);
    // The wheel from the host interface (ShiftCode: 1 Shift, 2 Ctrl, 4 Alt ...).
    void DoSurfaceWheel(int shiftCode, int delta, int x, int y);

    // ---- scroll positions ----------------------------------------------------------------
    int32_t HSCBarPosition() const { return HPos; }
    int32_t VSCBarPosition() const { return VPos; }
    void SetHScrollPosition(int32_t pos, bool repaint);
    void SetVScrollPosition(int32_t pos, bool repaint);
    void SetScrollPositions(int32_t h, int32_t v);
    void SaveScroll();
    void RestoreScroll();

    // ---- rulers and scroll bars -------------------------------------------------------------
    void PaintRulers(TCanvas& canvas);
    void PaintScrollBars(TCanvas& canvas, bool viaBitmap, bool hThumbDown, bool vThumbDown);
    // The document's map scale and ruler mode (rmPage, rmWorld).
    void SetRulerScale(int32_t mapScale, int32_t rulerMode);
    bool PointInHRuler(double x, double y) const;
    bool PointInVRuler(double x, double y) const;
    bool PointInHScroll(double x, double y) const;
    bool PointInVScroll(double x, double y) const;
    // Moves the position by Delta pixels along the track from the position
    // at the press (ViewDrag()).
    void SetHScrollDelta(double delta, bool repaint);
    void SetVScrollDelta(double delta, bool repaint);
    // The canvas of the screen: the foreign window's while one is attached.
    TCanvas& GetSurfaceCanvas();
    // Shows on the widget what was drawn on the screen canvas.
    void UpdateSurface();

    // ---- painting and mappings ------------------------------------------------------------
    void PaintPage(TCanvas& canvas);
    // The engine draws on Canvas with the mapping; Mode is its print mode,
    // Bitmap its background picture.
    enum class TMapping : uint8_t { Plain, Isometric, Detail };
    void BindEngine(TCanvas& canvas, uint8_t mode, TBitmap* bitmap, TMapping mapping);
    void UsePlainBitmapMapping();
    void UseViewBitmapMapping();
    void UsePlainSurfaceMapping();
    void UseViewSurfaceMapping();
    void UseDetailBitmapMapping();
    void UseDetailSurfaceMapping();
    // Clips (null: the screen canvas) to the drawing area, the surface without
    // scroll bars and corner box, or the detail window; ResetClip removes it.
    void ClipToDrawingArea(TCanvas* canvas = nullptr);
    void ClipToSurface(TCanvas* canvas = nullptr);
    void ClipToDetailWindow(TCanvas* canvas = nullptr);
    void ResetClip(TCanvas* canvas = nullptr);
    TBitmap& SurfaceBitmap() { return *surfaceBitmap_; }
    TBitmap& CleanBitmap() { return *cleanBitmap_; }
    // The screen picture (null until the first rebuild).
    TBitmap* Screen() { return screen_.get(); }

    // ---- grid, guides and pointer feedback --------------------------------------------------
    // The grid through the engine in its current mapping (main view or
    // detail window); a step that is not a positive finite number draws none.
    void PaintGrid(TCanvas& canvas);
    // Every guide through the engine, exclusive-or, across the surface.
    void PaintGuides();
    void PaintCenterGuide(TCanvas& canvas);
    void PaintPageGuides(TCanvas& canvas);
    // Picks up the guide within 5 pixels of the world point and drags it.
    bool CheckGuideLine(double x, double y);
    // Start dragging a new horizontal (vertical) guide.
    void BeginHRulerDrag();
    void BeginVRulerDrag();
    // Moves the exclusive-or line of the guide being dragged (pixels).
    void TraceGuideDrag(int32_t x, int32_t y, bool horizontal);
    // At the end of a guide drag: adds the guide under the pixel point.
    bool CheckForGuideDrop(int32_t x, int32_t y);
    void ClearGuides();
    // The pointer feedback at a surface pixel: the trace, the cross and the
    // snap circles, exclusive-or on the screen. NoMark or TraceErased as the
    // position erase what is drawn and draw nothing new.
    void DrawTraceCross(int32_t x, int32_t y);

    // ---- the detail window and the isometric main view -------------------------------------
    // World millimetres to detail-window pixels and back (Z is used by the
    // isometric style); lengths in whole pixels.
    void DetailConvertXY(double& x, double& y, double& z) const;
    void DetailDeConvertXY(double& x, double& y, double& z) const;
    void DetailConvertDim(double& length) const;
    void DetailDeConvertDim(double& length) const;
    // The isometric main view's mapping; back-conversions do not undo the
    // projection.
    void IsoConvertXY(double& x, double& y, double& z) const;
    void IsoDeConvertXY(double& x, double& y, double& z) const;
    void IsoConvertDim(double& length) const;
    void IsoDeConvertDim(double& length) const;
    // Shows a world rectangle in the detail window (one without width or
    // height is ignored); the scale is limited to 10..3000.
    void ZoomDetailArea(const TDoubleRect& rect);
    // Centres the detail window on a world point.
    void ZoomDetailPoint(const TDoublePoint& point);
    // Whether a surface pixel lies in the detail window (never with the
    // isometric style and a tool other than select).
    bool PointInDetailWindow(double x, double y) const;
    void UpdateDetailFrame(bool rescale);
    void UpdateIsoCentring();
    // The world rectangle the magnifying detail window shows (Left, Top at
    // its top-left pixel, Right, Bottom at its bottom-right), not normalised.
    void GetDetailVisibleRect(TDoubleRect& rect) const;
    // Paints the detail window into SurfaceBitmap (frame, page colour, grid,
    // guides, then DrawDetailContent); nothing while it is off.
    void PaintDetailWindow();

    // ---- mouse routing ---------------------------------------------------------------------------
    // The surface's events (pixels). Presses, moves and releases go to the
    // view's own drags or, converted to world millimetres and snapped, to
    // the surface events and hooks.
    void RouteMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RouteMouseMove(QObject* sender, TShiftState shift, int x, int y);
    void RouteMouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RouteClick(QObject* sender);
    void RouteDblClick(QObject* sender);
    void RouteMouseLeave(QObject* sender);
    void RouteDragDrop(QObject* sender, QObject* source, int x, int y);
    void RouteDragOver(QObject* sender, QObject* source, int x, int y, TDragOverState state, bool& accept);
    void RouteEndDrag(QObject* sender, QObject* target, int x, int y);
    void RouteStartDrag(QObject* sender, QObject*& dragObject);
    void SurfaceMiddleDblClick(QObject* sender);
    // The same from the host interface and the macros. Button: 0 left,
    // 1 right, 2 middle; ShiftCode: 1 Shift, 2 Ctrl, 4 Alt, 8, 16, 32 the
    // buttons, 64 double; X, Y surface pixels.
    void DoSurfacePush(int button, int shiftCode, int x, int y);
    void DoSurfacePull(int button, int shiftCode, int x, int y);
    void DoSurfaceMove(int shiftCode, int x, int y);
    void DoSurfaceClick();
    void DoSurfaceDblClick();
    void DoSurfaceLeave();
    void DoSurfaceDragDrop(int sourceCode, int x, int y);
    // A pointer move, a left press, a left or right release at a world point.
    void SimulateTrace(double x, double y);
    void SimulateDown(double x, double y);
    void SimulateUp(double x, double y);
    void SimulateRightClick(double x, double y);
    // Key presses become key commands (shift code 1 Shift, 2 Ctrl, 4 Alt).
    bool KeyMessage(QKeyEvent& event) override;

    // ---- tools and cursors ---------------------------------------------------------------------
    virtual void SetCursor(TCursor cursor);
    void SetDragCursor(TCursor cursor);
    virtual void SetToolMode(uint8_t kind, std::string classText, void* data);
    void* GetToolData() const { return ToolData; }

    // ---- virtual operations ------------------------------------------------------------------------
    TColor GetBackColor() override { return backGround_; }
    void AttachWindow(THandle window, THandle canvas) override;
    // Rebuilds the surface's picture and shows it (nothing while Locked).
    virtual void RefreshSurface();
    virtual void DrawTrace() {}
    // Checks the index against GetLayerCount (a message box when out of range).
    virtual void SetCurrentLayer(int32_t index);
    virtual int32_t GetLayerCount() { return 0; }
    virtual void FreeTracer() {}
    // Snapping of world points to the drawing aids.
    virtual void SnapCursorPoint(double& x, double& y);
    virtual void SnapPoint(double& x, double& y);
    // Surface hooks, world coordinates; nothing here.
    virtual void SurfaceMouseDown(QObject* sender, TMouseButton button, TShiftState shift, double x,
                                  double y);
    virtual void SurfaceMouseMove(QObject* sender, TShiftState shift, double x, double y);
    virtual void SurfaceMouseUp(QObject* sender, TMouseButton button, TShiftState shift, double x, double y);
    virtual void SurfaceDragDrop(QObject* sender, int sourceCode, double x, double y);
    virtual void SurfaceDragOver(QObject* sender, int sourceCode, double x, double y, TDragOverState state,
                                 bool& accept);
    virtual void SurfaceEndDrag(QObject* sender, QObject* target, double x, double y);
    virtual void SurfaceStartDrag(QObject* sender, QObject*& dragObject);
    virtual void SurfaceClick(QObject* sender);
    virtual void SurfaceDblClick(QObject* sender);
    virtual void SurfaceLeave(QObject* sender);
    virtual void ResetToolState() {}
    virtual void InvalidateFigureRegions() {}
    virtual bool SnapToFigure(double& x, double& y);
    // Gives the view the input focus unless it has it.
    virtual void ActivateSurface();
    virtual double GetRectElevation(double x1, double y1, double x2, double y2);
    // Out values untouched here.
    virtual void GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY);
    virtual bool KeyCommand(uint16_t key, int32_t shift);
    virtual void DragStarted() { Dragging = true; }
    // Out values untouched here.
    virtual void GetSelectionRect(TDoubleRect& rect);
    virtual void GetDrawingRect(TDoubleRect& rect);
    virtual TModPoint* ModPointAt(double x, double y);
    virtual TModPoint* HitTestModPointInt(int x, int y);
    virtual TModPoint* ModPointAtDevice(int x, int y);
    virtual TModPoint* ModPointAtDevice2(int x, int y);
    virtual TFigure* FigureAtDevicePoint(int32_t layer, int x, int y);
    virtual void CollectFaces() {}

    // ---- state -----------------------------------------------------------------------------------------
    int32_t TraceY = NoMark, TraceX = NoMark;
    int32_t GuideDragX = NoGuideDrag, GuideDragY = NoGuideDrag;
    int32_t SnapMarkX = NoMark, SnapMarkY = NoMark, OldSnapMarkX = NoMark, OldSnapMarkY = NoMark;
    bool VScrollVisible = false, HScrollVisible = false;
    TCursor SavedCursor = 0;
    // The page on the surface.
    int32_t PageLeft = 35, PageTop = 35;
    int32_t PageWidthPx = 0, PageHeightPx = 0;
    // The scroll bar model (pixels).
    int32_t HRange = 0, VRange = 0, HPos = 0, VPos = 0, HPage = 0, VPage = 0, HTrackLength = 0,
            VTrackLength = 0;
    // Hit regions of the last painting (0: none).
    HRGN VThumbRegion = 0, HThumbRegion = 0, VRulerRegion = 0, HRulerRegion = 0;
    // The document's RulerMode and MapScale.
    int32_t RulerUnits = rmPage, RulerMapScale = 1;
    std::vector<std::unique_ptr<TGuideLine>> Guides;
    uint8_t ToolIdx = toolSelect;
    std::string ToolInfo;
    void* ToolData = nullptr;
    std::string BlockHint;
    bool Dragging = false;
    HRGN ClipRegion = 0;
    double DetailOriginY = 0, DetailOriginX = 0;
    int32_t DetailLeft = 0, DetailTop = 20;
    double DetailIsoOffsetX = 0, DetailIsoOffsetY = 0;
    double IsoShiftX = 0, IsoShiftY = 0;
    double Elevation = 0;
    TModPoint* PressedHandle = nullptr;
    TFigure* PressedFigure = nullptr;
    TDoublePoint DetailCenter;
    int32_t SavedHPos = 0, SavedVPos = 0;
    std::string UserFigureName;
    bool PressInDetail = false;
    TPoint DetailPressPoint;
    bool DetailActive = false;
    static constexpr double IsoAngle = std::numbers::pi / 4;
    static constexpr uint8_t IsoMode = 0;

protected:
    void RulerVisibilityChanged() override { UpdateLayout(); }
    void PanelWheel(TShiftState shift, int delta, TPoint position, bool& handled) override;
    void PanelEnter() override { ActivateSurface(); }

    // The steps of a rebuild. RebuildViewPart paints background and page
    // into SurfaceBitmap; the document draws its figures in
    // DrawSurfaceContent; rulers and scroll bars follow; CleanBitmap keeps
    // that picture; the document draws the selection marks in
    // DrawSurfaceMarks; the picture goes to the screen; SurfacePainted last.
    void RebuildViewPart();
    virtual void DrawSurfaceContent() {}
    virtual void DrawSurfaceMarks() {}
    virtual void SurfacePainted() {}
    // Copies SurfaceBitmap to the screen (or the foreign window) and shows it.
    void CopySurfaceToScreen();

    // The scroll box changed size.
    void SurfaceResized();
    // The zoom changed or the view centres on Focus (null: the selection,
    // the drawing or the page).
    void ApplyZoom(const TDoubleRect* focus);
    // Zooms to Percent (any positive finite value) and recentres.
    void setZoom(double percent);

    // The wheel while the detail window is active: its scale by 10.
    void DetailWheelZoom(int delta);
    // The figures of the detail window, drawn while PaintDetailWindow has
    // the engine on the detail mapping and SurfaceBitmap clipped to the
    // window; nothing here.
    virtual void DrawDetailContent() {}

    // Pieces of the setters: Repaint rebuilds the surface while AutoRefresh
    // is on; the notify helpers give a value to the notifier of that id.
    void Repaint();
    void notifyChecked(int32_t id, bool value);
    void notifyValue(int32_t id, int32_t value);

    // Storage of the properties; the document and the component reach it
    // directly where their operations say so.
    TPaintBoxExt* surface_ = nullptr;
    std::unique_ptr<TQVDrawEngine> engine_;
    std::unique_ptr<TBitmap> surfaceBitmap_;
    std::unique_ptr<TBitmap> cleanBitmap_;
    std::unique_ptr<TBitmap> screen_;
    TViewScale viewScale_;

    int32_t surfaceMargin_ = 0;
    TRulerSystem rulerSystem_ = rsMetric;
    int32_t activeLayer_ = 0;
    double workHeight_ = 100.0, workWidth_ = 100.0;
    // Per cent: whole numbers but for a fit below 1 per cent.
    double zoomScale_ = 100;
    double dotsPerMilOrig_ = 4.0;
    bool guidesVisible_ = true, grids_ = true, centerGuide_ = false;
    TColor backGround_ = clWhite, gridColor_ = clSilver, guideColor_ = clGreen;
    double gridStep_ = 5.0;
    TGridType gridType_ = grtLine;
    TPageOrient pageOrient_ = poPortrait;
    TPageLayout pageLayout_ = plCustom;
    TGuideTraces guideTrace_ = gtNone;
    bool snapToGuides_ = false, snapToNearPoint_ = false, snapToGrids_ = false;
    TColor pageColor_ = clWhite;
    bool scrollBars_ = true;
    bool drawShadow_ = true;
    TColor rulerColor_ = clSilver;
    double isoCoordZ_ = 0.0;
    TDetailStyle detailStyle_ = dsZoom;
    bool isometric_ = false;
    bool drawPageBorder_ = true, drawInCursor_ = false, pageGuide_ = false;
    bool detailWindow_ = false;
    int32_t detailWidth_ = 100, detailHeight_ = 100, detailScale_ = 0;
    // The point being routed came through the detail window's mapping: its
    // snap circle is placed there (else by the view's own mapping).
    bool snapInDetail_ = false;
    // A view drag set the application's cursor.
    bool screenCursorSet_ = false;

private:
    // The view's own drags: move and end (pixels).
    void viewDragMove(int32_t x, int32_t y);
    void viewDragEnd(int32_t x, int32_t y);
    // The world point of a surface pixel for a move, release or drop: the
    // detail window's mapping inside a magnifying detail window, else the
    // plain one. True when the detail mapping was used.
    bool routePoint(double& x, double& y, double z);
    void snapRoutedPoint(double& x, double& y, bool inDetail);
    // A detail scale computed from an area, held to the setter's limits.
    void storeDetailScale(double value);
    void setScreenCursor(TCursor cursor);
    void restoreScreenCursor();
    // Pixels per millimetre of the detail window.
    double detailPixelsPerMil() const;
    // A world point in the page's top-left frame (X right from the left
    // edge, Y down from the top edge), and back: the flips are their own
    // inverse.
    void detailFrame(const TDoublePoint& point, double& x, double& y) const;
    void paintDetailFrame(TCanvas& canvas, bool filled);
    void traceLines(TCanvas& canvas, int32_t x, int32_t y);
    // Where exclusive-or feedback goes: the foreign canvas, or the screen
    // while it holds the last rebuild (null otherwise).
    TCanvas* feedbackCanvas();
    // The source code of a drag over the surface: 4 a block file, 3 the
    // surface itself, 0 anything else.
    int dragSourceCode(QObject* source) const;
    // Repaints the scroll bars on the screen with a thumb sunken.
    void paintBarsOnScreen(bool hThumbDown, bool vThumbDown);
    void surfacePaint(QPainter& painter);
    bool screenUpToDate() const;
    void chooseRulerDetail();
    void selectClip(TCanvas* canvas, HRGN region);
    // Width and height of the surface less the scroll bars that are shown.
    int32_t clipWidth() const;
    int32_t clipHeight() const;
};

} // namespace orvane
