#pragma once
// The drawing document: what the view shows. It keeps the layers, the
// figures in z-order, the selection with its handles, the undo steps, the
// line patterns, the default style of new figures, the GUI notifiers of the
// selection and the published events; it paints the figures into the view's
// surface picture and the selection marks on top of a clean copy of it.
// Figures reach it through TDrawingServices.
//
// Figure lifetime. The document owns every figure it knows: those in the
// figure list (z-order) and those that undo steps hold while they are out of
// it (marked Deleted). A figure leaves for good through FreeFigure only,
// which first drops it from the selection, the handles, the view's links and
// every undo step (steps left empty go too). Nothing else frees a figure of
// the document.
//
// The operations are split over QVDrawing.cpp (construction, properties,
// the drawing interface), QVDrawingLayers.cpp (layers, clearing, the map
// scale), QVDrawingPaint.cpp (painting), QVDrawingSelection.cpp (selection,
// handles, the GUI state) and QVDrawingUndo.cpp (undo and redo, the lifetime
// of figures).

#include "drawing/QVDrawBox.h"
#include "figures/DrawingServices.h"
#include "figures/Figure.h"
#include "geometry/UndoAction.h"
#include "platform/Canvas.h"
#include "platform/Handles.h"
#include "platform/Stream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane {

class TLayer;
class TPattern;

enum TInsertReason : uint8_t { irCreate = 0, irPaste = 1, irLoad = 2 };
enum TInsertState : uint8_t { isInsert = 0, isDontInsert = 1, isDelete = 2 };
// What a change of the map scale does to the figures.
enum TMapRescale : uint8_t { rsNever = 0, rsAlways = 1, rsAskUser = 2 };

struct TLayerInfo {
    std::string Name;
    bool Visible = false;
    bool Grayed = false;
};

// A figure record kept by a modify undo step, with the layer the figure was
// on: the record stores the layer by index, which deleting layers changes.
class TUndoSnapshot : public TMemoryStream {
public:
    TLayer* Layer = nullptr;
};

class TQVDrawing : public TQVDrawBox, public TDrawingServices {
    Q_OBJECT
public:
    using TInsertEvent = std::function<void(QObject* sender, TInsertReason reason)>;
    using TBeforeInsertEvent = std::function<void(QObject* sender, TFigure* figure, TInsertState& state)>;
    using TMoveEvent = std::function<void(QObject* sender, TFigure* figure, double dx, double dy)>;
    using TFigureEvent = std::function<void(QObject* sender, TFigure* figure)>;
    using TFigureDeleteEvent = std::function<void(QObject* sender, TFigure* figure, bool& canDelete)>;
    using TCustomUndoEvent = std::function<void(QObject* sender, bool isRedo)>;
    using TFacesEvent = std::function<void(QObject* sender, TFigureList& faces)>;
    using TFigureFacesEvent = std::function<void(QObject* sender, TFigure* figure, TFigureList& faces)>;
    using TLayerEvent = std::function<void(QObject* sender, TLayer* layer)>;
    using TLayerDataEvent = std::function<void(QObject* sender, TLayer* layer, TMemoryStream& stream)>;
    // Figure is the figure's handle-registry id.
    using TUserDrawEvent = std::function<void(QObject* sender, const std::string& cname, TCanvas* canvas,
                                              THandle figure, bool grayed, bool& drawn)>;
    using TUserHitEvent = std::function<void(QObject* sender, const std::string& cname, THandle figure,
                                             double x, double y, bool& test, bool& tested)>;
    using TSnapEvent = std::function<bool(QObject* sender, TFigure* figure, double& x, double& y)>;
    using TMoveAllEvent = std::function<void(QObject* sender, double& dx, double& dy)>;
    using TAfterMoveAllEvent = std::function<void(QObject* sender, double dx, double dy)>;
    using TCalibrateEvent = std::function<void(QObject* sender, int layer, double distance, uint8_t unit)>;

    // The GUI notifiers of the document, by id.
    enum : int32_t {
        BrushStyleNotifier = 95,
        PenStyleNotifier = 94,
        PenWidthNotifier = 97,
        RowStyleNotifier = 96,
        PenColorNotifier = 92,
        BrushColorNotifier = 93,
        FontColorNotifier = 91,
        FontNameNotifier = 98,
        TextSizeNotifier = 126,
        CharsetNotifier = 125,
        BoldNotifier = 28,
        ItalicNotifier = 29,
        UnderlineNotifier = 30,
        StrikeOutNotifier = 31,
        ToolNotifier = 128,
        PolylineClosedNotifier = 56,
        ImageTransparentNotifier = 50,
        ImageClippedNotifier = 51,
        ArcStyleNotifier = 104,
        LineBoundNotifier = 52,
        ArcsSelectedNotifier = 174,
        BitmapsSelectedNotifier = 175,
        LinesSelectedNotifier = 176,
        PolylinesSelectedNotifier = 177,
        GroupsSelectedNotifier = 178,
        SelectionNotifier = 179,
        RulerModeNotifier = 185,
    };
    // The charset codes that the charset indices 0..17 stand for.
    static constexpr std::array<uint8_t, 18> CharsetCode = {0,   1,   2,   128, 134, 129, 136, 255, 130,
                                                           177, 178, 161, 162, 222, 238, 204, 77,  186};
    // ClassCounts, by class (a figure counts in each class it belongs to).
    enum TClassCount : uint8_t {
        ccBitmap,
        ccLine,
        ccPolyline,
        ccArc,
        ccCircle,
        ccEllipse,
        ccVertex,
        ccGroup,
        ccRectangle,
        ccDimLine,
        ClassCountKinds
    };

    explicit TQVDrawing(QWidget* parent = nullptr);
    ~TQVDrawing() override;

    // Adds the class to the registry every drawing shares unless it is there.
    static void RegisterFigureClass(const TFigureClass& figureClass);
    static int GetVersion() { return 300; }
    // Groups and blocks.
    static bool IsGroupFigure(const TFigure* figure);
    static int GetBuildNumber() { return 1000; }

    // ---- events ----------------------------------------------------------------
    TNotifyEvent OnSelectionChange;
    TInsertEvent OnObjectInserted;
    TBeforeInsertEvent OnBeforeFigureInsert;
    TMoveEvent OnFigureMoved;
    TFigureEvent OnFigureModify;
    TFigureEvent OnFigureSelect;
    TFigureDeleteEvent OnBeforeDelete;
    TNotifyEvent OnAfterDelete;
    TNotifyEvent OnBeforeUndo;
    TNotifyEvent OnAfterUndo;
    TCustomUndoEvent OnCustomUndo;
    TNotifyEvent OnSurfacePaint;
    TNotifyEvent OnMapScaleChanged;
    TNotifyEvent OnBeforeClear;
    TFacesEvent OnCollectFaces;
    TFigureFacesEvent OnCollectFigureFaces;
    TLayerEvent OnLayerInitData;
    TLayerDataEvent OnLayerSaveData;
    TLayerDataEvent OnLayerLoadData;
    TSnapEvent OnSnapToFigure;
    TUserDrawEvent OnUserDraw;
    TUserHitEvent OnUserHitTest;
    TFigureEvent OnObjectSaved;
    TFigureEvent OnFigureEdit;
    TFigureEvent OnBeforeModify;
    TFigureEvent OnBeforeMove;
    TMoveAllEvent OnBeforeMoveAll;
    TAfterMoveAllEvent OnAfterMoveAll;
    TCalibrateEvent OnCalibrateLayer;
    TNotifyEvent OnCustomStreamUpdate;
    TNotifyEvent OnCustomStreamLoaded;

    // ---- published properties ----------------------------------------------------
    // The style setters store the default and tell its notifier while nothing
    // is selected; with a selection they restyle it and keep the default.
    int DefaultPenWidth() const override { return defaultPenWidth_; }
    void SetDefaultPenWidth(int value);
    TColor DefaultPenColor() const override { return defaultPenColor_; }
    void SetDefaultPenColor(TColor value);
    int DefaultPenStyle() const override { return defaultPenStyle_; }
    void SetDefaultPenStyle(int value);
    TColor DefaultBrushColor() const override { return defaultBrushColor_; }
    void SetDefaultBrushColor(TColor value);
    int DefaultBrushStyle() const override { return defaultBrushStyle_; }
    void SetDefaultBrushStyle(int value);
    int DefaultRowStyle() const override { return defaultRowStyle_; }
    void SetDefaultRowStyle(int value);
    double DefaultTextHeight() const override { return defaultTextHeight_; }
    void SetDefaultTextHeight(double value);
    double DefaultTextRatio() const { return defaultTextRatio_; }
    void SetDefaultTextRatio(double value);
    bool DefaultPLineClosed() const override { return defaultPLineClosed_; }
    void SetDefaultPLineClosed(bool value) { defaultPLineClosed_ = value; }
    int DefaultArcStyle() const override { return defaultArcStyle_; }
    void SetDefaultArcStyle(int value) { defaultArcStyle_ = value; }
    int SelectedCount() const { return int(selection_.size()); }
    int MapScale() const override { return mapScale_; }
    // Any value below 1 is taken as 1.
    void SetMapScale(int value);
    TMapRescale RescaleToMap = rsNever;
    bool AutoSelect = true;
    const TFont& Font() const override { return font_; }
    void SetFont(const TFont& font) { font_ = font; }
    bool KeyCommands = true;
    // True only while set and OnCustomUndo is not assigned.
    bool RecordUndo() const { return recordUndo_ && !OnCustomUndo; }
    void SetRecordUndo(bool value) { recordUndo_ = value; }
    // At most this many steps are kept; 0 or less: no limit.
    int UndoCount = 24;
    std::string DefaultPictureFolder() const override { return defaultPictureFolder_; }
    void SetDefaultPictureFolder(std::string value) { defaultPictureFolder_ = std::move(value); }
    bool SaveWithPreview = true;
    TRulerMode RulerMode() const { return rulerMode_; }
    void SetRulerMode(TRulerMode value);
    bool ZoomRect = false;
    bool RangeCheck() const { return rangeCheck_; }
    void SetRangeCheck(bool value);
    bool AutoTilePrint = true;
    bool FigureGuides() const { return figureGuides_; }
    void SetFigureGuides(bool value);
    bool NativeFill() const override { return nativeFill_; }
    void SetNativeFill(bool value) { nativeFill_ = value; }
    std::string TextureFolder() const override { return textureFolder_; }
    void SetTextureFolder(std::string value) { textureFolder_ = std::move(value); }

    // Public state the component, files and printing share.
    bool RealScale = false;
    int32_t MetricMode = 1;
    int32_t AngularMode = 1;
    bool WmfPrinting = false;
    // While set, SelectionChanged does not raise OnSelectionChange.
    bool LockSelChange = false;
    // The class name of the one selected figure at the last SelectionChanged
    // (the component's current tool class follows it).
    std::string CurrentClassText;
    // Owner data stored with the drawing (null when none).
    std::unique_ptr<TMemoryStream> CustomStream;
    // Counts of the selection per class, filled with the selection list.
    std::array<int32_t, ClassCountKinds> ClassCounts{};

    // ---- layers ----------------------------------------------------------------------
    int LayerCount() const override { return int(layers_.size()); }
    TLayer* LayerAt(int index) const override;
    int IndexOfLayer(const TLayer* layer) const override;
    int NewLayer(const std::string& name);
    int GetLayerNbr(const std::string& name) const;
    bool DeleteLayerWithNbr(int n);
    bool DeleteLayer(const std::string& name);
    void DeleteAllUserLayers();
    void ShowLayer(int n);
    void ShowAllLayers();
    void HideLayer(int n);
    void HideAllLayers();
    void GrayLayer(int n);
    void ExGrayLayer(int n);
    void ExHideLayer(int n);
    void MergeAllLayers();
    void MergeVisibleLayers();
    TLayerInfo GetLayerInfo(int n) const;
    std::string GetLayerName(int n) const;
    TLayer* GetLayerHandle(int n) const { return LayerAt(n); }
    bool GetLayerVisible(int n) const;
    bool GetLayerGrayed(int n) const;
    // Deletes the figures of a layer (0: of every layer), recorded as one
    // delete step when Record is set and RecordUndo reads true.
    void ClearFigures(int layerIndex, bool record);

    // ---- figures -----------------------------------------------------------------------
    int FigureCount() const override { return int(figures_.size()); }
    TFigure* FigureAt(int index) const override;
    int IndexOfFigure(const TFigure* figure) const override;
    void AppendFigure(std::unique_ptr<TFigure> figure) override;
    // Puts Figure in at Index (clamped to the list).
    void InsertFigure(int index, std::unique_ptr<TFigure> figure);
    std::unique_ptr<TFigure> ReplaceFigure(int index, std::unique_ptr<TFigure> figure) override;
    // Takes the figure out of the document for good and hands it over; the
    // selection, the handles and the undo steps let go of it first.
    std::unique_ptr<TFigure> RemoveFigure(TFigure* figure) override;
    // The figure leaves the document: its links go at once, the object itself
    // when control is back in the event loop (its own code may still run).
    void DiscardFigure(std::unique_ptr<TFigure> figure) override;
    // The one way a figure of the document (listed, or held by undo steps)
    // is freed; see the top of this file. Figures the document does not know
    // are left alone.
    void FreeFigure(TFigure* figure);
    // Takes a listed figure out of the figure list without freeing it: it is
    // deselected, marked Deleted and its z-index kept in StoredIndex. The
    // caller records it in a step (or frees it). Returns false when the
    // figure is not listed.
    bool TakeOutFigure(TFigure* figure);
    // Puts a figure that TakeOutFigure took out back at Index (clamped);
    // clears Deleted.
    bool PutBackFigure(TFigure* figure, int index);
    // Moves a listed figure to z-index Index (clamped); false when it is not listed.
    bool MoveFigureTo(TFigure* figure, int index);
    // A figure the document keeps while it is out of the list.
    bool IsHeldFigure(const TFigure* figure) const { return held_.count(const_cast<TFigure*>(figure)) != 0; }
    size_t HeldFigureCount() const { return held_.size(); }
    // Every figure's cached hit region is dropped.
    void InvalidateFigureRegions() override;

    // ---- selection (QVDrawingSelection.cpp) ----------------------------------------------
    bool SelectionActive();
    bool SelectByPoint(int layerIndex, double x, double y, bool add);
    TFigure* FigureAtPoint(int layerIndex, double x, double y);
    bool SelectWithInArea(int layerIndex, TDoubleRect rect, bool add);
    void SelectFigure(TFigure* figure);
    bool DeSelectFigure(TFigure* figure);
    bool SelectByFigure(int layerIndex, TFigure* figure, bool toggle);
    void SelectAll(int layerIndex);
    void DeselectAll(int layerIndex);
    void InvertSelection();
    void Reselect();
    TFigure* GetSelectedHandle(int n) const;
    const TFigureList& Selection() const { return selection_; }
    void GetSelectionList(TFigureList* list);
    void GetSelectionInClickOrder(TFigureList& list);
    TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x,
                           double y, int index, double z, bool hidden, bool blink) override;
    void RemoveModPoint(TModPoint* handle) override;
    // The handles of the selected figures, in list order.
    std::vector<TModPoint*> ModPoints() const;
    size_t ModPointCount() const { return modPointCount_; }
    TModPoint* ModPointAt(double x, double y) override;
    TModPoint* HitTestModPointInt(int x, int y) override;
    TModPoint* ModPointAtDevice(int x, int y) override;
    TModPoint* ModPointAtDevice2(int x, int y) override;
    TFigure* FigureAtDevicePoint(int32_t layer, int x, int y) override;
    void RefreshSelection();
    virtual void SelectionChanged();
    // The common style of the selection, else the drawing's default.
    int GetSlcPenStyle();
    int GetSlcPenWidth();
    TColor GetSlcPenColor();
    int GetSlcRowStyle();
    int GetSlcBrushStyle();
    TColor GetSlcBrushColor();
    double GetSlcFontSize();
    bool GetSlcPolylineClosed();
    bool GetSlcImageTransparent();
    bool GetSlcImageClipped();
    bool GetSlcLineBounded();
    int GetSlcArcStyle();
    // The font of the one text of the selection, else the drawing's Font.
    const TFont& GetSlcFont();
    // Every selected figure gets the style value (0 pen colour, 1 pen width,
    // 2 brush colour, 3 pen style, 4 brush style, 5 row style), in one
    // modify step.
    void SetSelectionStyleValue(uint8_t index, int value);

    // ---- painting (QVDrawingPaint.cpp) -----------------------------------------------------
    void Draw();
    void PaintFigures(bool onlyVisible);
    void DrawSelectedFigures();
    void DrawSelectionPoints();
    void DrawFigureGuides();
    // Repaints at once, whatever AutoRefresh says.
    void ManualRefresh() { RefreshSurface(); }
    // Repaints only the selection marks over the clean picture.
    virtual void ReDrawSelection();
    // Repaints with the handles, then SelectionChanged.
    virtual void ReDrawSelectionPoints();
    void CollectFaces() override;
    void ClearFaces() { faces_.clear(); }
    const TFigureList& Faces() const { return faces_; }
    // The surface picture's handle-registry id.
    THandle GetSurfaceBitmapHandle();
    // Repaints the surface and announces the selection; nothing while
    // AutoRefresh is off.
    void Refresh() override;

    // ---- undo and redo (QVDrawingUndo.cpp) -----------------------------------------------
    virtual void AddUndoAction(std::unique_ptr<TUndoAction> step);
    virtual void FreeUndoAction(std::unique_ptr<TUndoAction> step);
    void ClearUndoList() override;
    void RecordInsertUndo(TFigure* figure, int32_t chainMark);
    // Given a figure: a step for it. Given null: for every selected figure in
    // z-order, followed by the lines glued to it.
    void RecordModifyUndo(TFigure* figure);
    // Appends the figure and a record of it to a modify step.
    void AddFigureState(TUndoAction& step, TFigure* figure);
    void UnDo();
    void ReDo();
    int UndoIndex() const { return undoIndex_; }
    int UndoStepCount() const { return int(undoList_.size()); }
    // Step N, newest first.
    const TUndoAction* UndoStep(int n) const;

    // ---- tools and the view ---------------------------------------------------------------
    // The view's tool; notifier 128 gets the drawing's id; the tool state starts again.
    virtual void SetTool(uint8_t kind, const std::string& classText, void* data);
    virtual void CancelActions() {}
    virtual void ExecuteTBCommand(int32_t command) { (void)command; }
    void ZeroChanged() override;
    int32_t GetLayerCount() override { return LayerCount(); }
    // Scales every figure about the lower left corner of the drawing rectangle.
    void ScaleDrawing(double sx, double sy);
    void GetDrawingRect(TDoubleRect& rect) override;
    double GetRectElevation(double x1, double y1, double x2, double y2) override;
    void GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY) override;

    // ---- the drawing interface ----------------------------------------------------------------
    void BoundLinePoint(TFigure* line, int end, const TDoublePoint& p) override;
    int ActiveLayer() const override { return TQVDrawBox::ActiveLayer(); }
    int GetPenPatternCount() const override { return int(penPatterns_.size()); }
    TPattern* GetPenPattern(int index) const override;
    int GetBrushPatternCount() const override { return int(brushPatterns_.size()); }
    std::shared_ptr<const TBitmap> GetBrushPattern(int index) const override;
    // Brush patterns: empty at creation; owners add them.
    std::vector<std::shared_ptr<const TBitmap>>& BrushPatterns() { return brushPatterns_; }
    TVertZero VerticalZero() const override { return TQVDrawBox::VerticalZero(); }
    THorzZero HorizontalZero() const override { return TQVDrawBox::HorizontalZero(); }
    double WorkWidth() const override { return TQVDrawBox::WorkWidth(); }
    double WorkHeight() const override { return TQVDrawBox::WorkHeight(); }
    void SetWorkWidth(double value) override { TQVDrawBox::SetWorkWidth(value); }
    void SetWorkHeight(double value) override { TQVDrawBox::SetWorkHeight(value); }
    TRulerSystem RulerSystem() const override { return TQVDrawBox::RulerSystem(); }
    bool MirrorStraight() const override { return mirrorStraight_; }
    std::string UserFigureName() const override { return TQVDrawBox::UserFigureName; }
    void FireFigureModify(TFigure* figure) override;
    void FireLayerInitData(TLayer* layer) override;
    void FireLayerSaveData(TLayer* layer, TMemoryStream& stream) override;
    void FireLayerLoadData(TLayer* layer, TMemoryStream& stream) override;
    bool DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure) override;
    bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                double y) override;
    bool SelectionChangedMark() const override { return selectionChangedMark_; }
    void SetSelectionChangedMark(bool changed) override { selectionChangedMark_ = changed; }
    // The edit tools' operations on the selection: nothing yet.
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
    T2DPoint PressPoint() const override { return pressPoint_; }
    void SetPressPoint(const T2DPoint& p) override { pressPoint_ = p; }
    T2DPoint DragOffset() const override { return dragOffset_; }
    void SetDragOffset(const T2DPoint& offset) override { dragOffset_ = offset; }
    uint8_t LastShiftState() const override { return lastShiftState_; }
    void SetLastShiftState(uint8_t shift) { lastShiftState_ = shift; }
    TQVDrawEngine& Engine() override { return TQVDrawBox::Engine(); }
    const TViewScale& ViewScale() const override { return TQVDrawBox::ViewScale(); }
    void SetViewScale(const TViewScale& scale) override { TQVDrawBox::SetViewScale(scale); }
    void SetMirrorStraight(bool value) { mirrorStraight_ = value; }

    // The drawing's own handle-registry id (notifier 128's value).
    THandle UserHandle() const { return handle_; }

protected:
    // A figure leaves the document for good (freed, removed or discarded):
    // called while it is still whole, after the selection and the handles
    // let go of it and before the undo steps do. Owners that keep links to
    // figures (the component) drop them here.
    virtual void FigureLeaving(TFigure* figure) { (void)figure; }

    // The view's rebuild: the figures, then the marks, then OnSurfacePaint.
    void DrawSurfaceContent() override { Draw(); }
    void DrawSurfaceMarks() override;
    void SurfacePainted() override;

    // Paints the figures of the detail window (the engine is bound to its
    // mapping and the canvas clipped to it).
    virtual void PaintDetailFigures();

private:
    friend class TQVDrawingAccess;

    // ---- lists -------------------------------------------------------------------------
    // Index of a listed figure, searched from the top down; -1 when not listed.
    int findFigure(const TFigure* figure) const;
    // Layer modes for painting: the mode of a figure's layer, lmVisible for
    // a layer that is not the document's.
    uint8_t layerModeOf(const TFigure* figure) const;
    bool onLayer(const TFigure* figure, int layerIndex) const;
    bool onHiddenLayer(const TFigure* figure) const;
    // Figures held by undo steps on a layer that goes move to Target; so do
    // the layers of the records that modify steps keep.
    void rehomeHeld(TLayer* gone, TLayer* target);
    void destroyLayer(int index, TLayer* target);
    void afterLayerChange();
    void createNotifiers();
    void buildPenPatterns();
    void notifyValues(int32_t id, int32_t value, const std::string& text = {}, double floatValue = 0);

    // ---- undo internals (QVDrawingUndo.cpp) -----------------------------------------------------
    void undoStep(TUndoAction& step);
    void redoStep(TUndoAction& step);
    // Drops Figure from every step of the list, removing steps left empty.
    void purgeFromSteps(TFigure* figure);
    void removeStepAt(size_t index);
    // The figures a figure owns that die with it (a bitmap's clip figure).
    void ownedParts(TFigure* figure, TFigureList& parts) const;
    void freeStepContents(TUndoAction& step);
    void freeSteps(std::vector<std::unique_ptr<TUndoAction>> steps);
    void flushDiscarded();
    void unlinkFromView(TFigure* figure);
    // What every way out of the document does first: the figure (and what
    // it owns) leaves the selection, the handles, the view's and owner's
    // links, the undo steps and the containers.
    void letGo(TFigure* figure);

    // ---- selection internals --------------------------------------------------------------------
    void compactModPoints();
    void deselectAll(int layerIndex, bool repaint);
    void drawSelectionPoints(const TFigureList& selected);
    void fillClassCounts(const TFigure* figure);

    TOwnedFigureList figures_;
    std::unordered_map<TFigure*, std::unique_ptr<TFigure>> held_;
    std::vector<std::unique_ptr<TFigure>> discarded_;
    bool flushQueued_ = false;
    std::vector<std::unique_ptr<TLayer>> layers_;
    TFigureList selection_;
    // Handles in creation order; freed slots are null until compaction.
    std::vector<std::unique_ptr<TModPoint>> modPoints_;
    std::unordered_map<const TModPoint*, size_t> modPointSlots_;
    size_t modPointCount_ = 0;
    std::deque<std::unique_ptr<TUndoAction>> undoList_;
    int undoIndex_ = 0;
    // While steps out of the list are freed: the figures freed meanwhile.
    struct TFreeBatch;
    int freeBatchDepth_ = 0;
    std::unordered_set<TFigure*> batchFreed_;
    std::vector<std::unique_ptr<TPattern>> penPatterns_;
    std::vector<std::shared_ptr<const TBitmap>> brushPatterns_;
    TFigureList faces_;
    bool selectionActive_ = false;
    bool selectionChangedMark_ = false;

    int defaultPenWidth_ = 1;
    TColor defaultPenColor_ = clBlack;
    int defaultPenStyle_ = psSolid;
    TColor defaultBrushColor_ = clYellow;
    int defaultBrushStyle_ = bsClear;
    int defaultRowStyle_ = 0;
    double defaultTextHeight_ = 8.0;
    double defaultTextRatio_ = 0.0;
    bool defaultPLineClosed_ = false;
    int defaultArcStyle_ = asOpen;
    int mapScale_ = 50;
    TFont font_;
    bool recordUndo_ = true;
    std::string defaultPictureFolder_;
    TRulerMode rulerMode_ = rmPage;
    bool rangeCheck_ = false;
    bool figureGuides_ = true;
    bool nativeFill_ = false;
    std::string textureFolder_;
    bool mirrorStraight_ = false;
    T2DPoint pressPoint_;
    T2DPoint dragOffset_;
    uint8_t lastShiftState_ = 0;
    THandle handle_ = 0;
    THandle surfaceBitmapHandle_ = 0;
};

} // namespace orvane
