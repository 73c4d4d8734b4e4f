#pragma once
// The drawing document on screen: the widget façade over one document
// model (document/DrawingModel.h). The model keeps the layers, the figures
// in z-order, the selection lists, the undo steps, the patterns and the
// lifetime of figures, and is its figures' drawing (TDrawingServices); what
// only a view has it asks of this widget through its TDrawingHost. The
// widget publishes the model's operations under the component's names (the
// model's header says what each does), keeps the handles of the selection,
// the GUI notifiers and the published events (QVDrawingEvents.h), and paints
// the figures into the view's surface picture and the selection marks on top
// of a clean copy. Exports, the clipboard and printing are objects of their
// own that the widget holds (QVDrawingExport.h, QVDrawingClipboard.h,
// QVDrawingPrint.h); it publishes their operations too.
//
// The widget's operations are split over QVDrawing.cpp (construction,
// properties, the host link), QVDrawingFacade.cpp (the model's operations
// that take more than a line to forward), QVDrawingPaint.cpp (painting),
// QVDrawingSelection.cpp (selection, handles, the GUI state) and the other
// QVDrawing*.cpp files by concern.

#include "document/DrawingModel.h"
#include "document/FileFormats.h"
#include "drawing/HandleStore.h"
#include "drawing/QVDrawBox.h"
#include "drawing/QVDrawingEvents.h"
#include "drawing/QVDrawingExport.h"
#include "figures/HandleMarks.h"
#include "platform/Clipboard.h"

class QTimer;

namespace orvane {

class TBitmap;
class TDrawingClipboard;
class TDrawingPrinting;
class TLayer;
class TMetafile;
class TPattern;

class TQVDrawing : public TQVDrawBox, public TQVDrawingEvents {
    Q_OBJECT

    // What the model asks of this widget.
    class THostLink;
    std::unique_ptr<THostLink> hostLink_;
    std::unique_ptr<TDrawingModel> model_;
    std::unique_ptr<TDrawingExports> exports_;
    std::unique_ptr<TDrawingClipboard> clipboard_;
    std::unique_ptr<TDrawingPrinting> printing_;

public:
    // The charset codes that the charset indices 0..17 stand for.
    static constexpr std::array<uint8_t, 18> CharsetCode = TDrawingModel::CharsetCode;
    // ClassCounts, by class (a figure counts in each class it belongs to).
    using TClassCount = TDrawingModel::TClassCount;
    using enum TDrawingModel::TClassCount;

    explicit TQVDrawing(QWidget* parent = nullptr);
    ~TQVDrawing() override;

    // Adds the class to the registry every drawing shares unless it is there.
    static void RegisterFigureClass(const TFigureClass& figureClass);
    static int GetVersion() { return 300; }
    // Groups and blocks.
    static bool IsGroupFigure(const TFigure* figure) { return TDrawingModel::IsGroupFigure(figure); }
    static int GetBuildNumber() { return 1000; }

    // ---- published properties ----------------------------------------------------
    // The style of new figures, one value; the Default* properties below
    // read and set its fields. The style setters store the default and tell
    // its notifier while nothing is selected; with a selection they restyle
    // it and keep the default.
    TFigureStyle DefaultStyle() const { return model_->Defaults.Style; }
    int DefaultPenWidth() const { return model_->Defaults.Style.Pen.Width; }
    void SetDefaultPenWidth(int value);
    TColor DefaultPenColor() const { return model_->Defaults.Style.Pen.Color; }
    void SetDefaultPenColor(TColor value);
    int DefaultPenStyle() const { return model_->Defaults.Style.Pen.Style; }
    void SetDefaultPenStyle(int value);
    TColor DefaultBrushColor() const { return model_->Defaults.Style.Brush.Color; }
    void SetDefaultBrushColor(TColor value);
    int DefaultBrushStyle() const { return model_->Defaults.Style.Brush.Style; }
    void SetDefaultBrushStyle(int value);
    int DefaultRowStyle() const { return model_->Defaults.Style.RowStyle; }
    void SetDefaultRowStyle(int value);
    double DefaultTextHeight() const { return model_->Defaults.TextHeight; }
    void SetDefaultTextHeight(double value) { model_->SetDefaultTextHeight(value); }
    double DefaultTextRatio() const { return model_->Defaults.TextRatio; }
    void SetDefaultTextRatio(double value);
    bool DefaultPLineClosed() const { return model_->Defaults.PLineClosed; }
    // Closes or opens the selected polylines; the default changes only when
    // none is selected.
    void SetDefaultPLineClosed(bool value) { model_->SetDefaultPLineClosed(value); }
    int DefaultArcStyle() const { return model_->Defaults.Style.ArcStyle; }
    // Gives the selected arcs the style; the default changes only when none
    // is selected.
    void SetDefaultArcStyle(int value) { model_->SetDefaultArcStyle(value); }
    int SelectedCount() const { return int(model_->Selection().size()); }
    int MapScale() const { return model_->MapScale(); }
    // Any value below 1 is taken as 1.
    void SetMapScale(int value) { model_->SetMapScale(value); }
    TMapRescale& RescaleToMap;
    bool AutoSelect = true;
    const TFont& Font() const { return model_->Defaults.Font; }
    void SetFont(const TFont& font) { model_->Defaults.Font = font; }
    bool KeyCommands = true;
    // True only while set and OnCustomUndo is not assigned.
    bool RecordUndo() const { return model_->RecordUndo(); }
    void SetRecordUndo(bool value) { model_->SetRecordUndo(value); }
    // At most this many steps are kept; 0 or less: no limit.
    int& UndoCount;
    std::string DefaultPictureFolder() const { return defaultPictureFolder_; }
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
    bool NativeFill() const { return nativeFill_; }
    void SetNativeFill(bool value) { nativeFill_ = value; }
    std::string TextureFolder() const { return textureFolder_; }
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
    // Owner data stored with the drawing (null when none; the model's).
    std::unique_ptr<TMemoryStream>& CustomStream;
    // Counts of the selection per class, filled with the selection list.
    std::array<int32_t, ClassCountKinds>& ClassCounts;

    // ---- layers (the model's) ----------------------------------------------------------
    int LayerCount() const { return model_->LayerCount(); }
    TLayer* LayerAt(int index) const { return model_->LayerAt(index); }
    int NewLayer(const std::string& name) { return model_->NewLayer(name); }
    int GetLayerNbr(const std::string& name) const { return model_->GetLayerNbr(name); }
    bool DeleteLayerWithNbr(int n) { return model_->DeleteLayerWithNbr(n); }
    bool DeleteLayer(const std::string& name) { return model_->DeleteLayer(name); }
    void DeleteAllUserLayers() { model_->DeleteAllUserLayers(); }
    void ShowLayer(int n) { model_->ShowLayer(n); }
    void ShowAllLayers() { model_->ShowAllLayers(); }
    void HideLayer(int n) { model_->HideLayer(n); }
    void HideAllLayers() { model_->HideAllLayers(); }
    void GrayLayer(int n) { model_->GrayLayer(n); }
    void ExGrayLayer(int n) { model_->ExGrayLayer(n); }
    void ExHideLayer(int n) { model_->ExHideLayer(n); }
    void MergeAllLayers() { model_->MergeAllLayers(); }
    void MergeVisibleLayers() { model_->MergeVisibleLayers(); }
    TLayerInfo GetLayerInfo(int n) const { return model_->GetLayerInfo(n); }
    std::string GetLayerName(int n) const { return model_->GetLayerName(n); }
    TLayer* GetLayerHandle(int n) const { return LayerAt(n); }
    bool GetLayerVisible(int n) const { return model_->GetLayerVisible(n); }
    bool GetLayerGrayed(int n) const { return model_->GetLayerGrayed(n); }
    void ClearFigures(int layerIndex, bool record) { model_->ClearFigures(layerIndex, record); }

    // ---- figures (the model's) -------------------------------------------------------------
    int FigureCount() const { return model_->FigureCount(); }
    TFigure* FigureAt(int index) const { return model_->FigureAt(index); }
    void InvalidateFigureRegions() override { model_->InvalidateFigureRegions(); }
    TDrawingModel& Model() { return *model_; }
    const TDrawingModel& Model() const { return *model_; }

    // ---- selection (QVDrawingSelection.cpp) ----------------------------------------------
    bool SelectionActive();
    bool SelectByPoint(int layerIndex, double x, double y, bool add);
    // SelectByPoint with the figure at the point already found (null: none there).
    bool SelectFoundAtPoint(int layerIndex, TFigure* found, bool add);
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
    const TFigureList& Selection() const { return model_->Selection(); }
    void GetSelectionList(TFigureList* list) { model_->GetSelectionList(list); }
    void GetSelectionInClickOrder(TFigureList& list) { model_->GetSelectionInClickOrder(list); }
    TModPoint* AddModPoint(TFigure* figure, const THandleSpec& spec);
    void RemoveModPoint(TModPoint* handle);
    // The handles of the selected figures, in list order.
    std::vector<TModPoint*> ModPoints() const;
    size_t ModPointCount() const { return handles_.Count(); }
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
    // The view's repaint stamps figures of a pixel or so instead of drawing
    // each (the same picture); off, it draws every figure.
    bool StampFigures = true;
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
    void ClearFaces() { model_->ClearFaces(); }
    const TFigureList& Faces() const { return model_->Faces(); }
    // The surface picture's handle-registry id.
    THandle GetSurfaceBitmapHandle();
    // Repaints the surface and announces the selection; nothing while
    // AutoRefresh is off.
    void Refresh() override;

    // ---- undo and redo (the model's) -----------------------------------------------------
    virtual void AddUndoAction(std::unique_ptr<TUndoAction> step) { model_->AddUndoAction(std::move(step)); }
    virtual void FreeUndoAction(std::unique_ptr<TUndoAction> step) { model_->FreeUndoAction(std::move(step)); }
    void ClearUndoList() { model_->ClearUndoList(); }
    void RecordInsertUndo(TFigure* figure, int32_t chainMark) { model_->RecordInsertUndo(figure, chainMark); }
    void RecordModifyUndo(TFigure* figure) { model_->RecordModifyUndo(figure); }
    void AddFigureState(TUndoAction& step, TFigure* figure) { model_->AddFigureState(step, figure); }
    void UnDo() { model_->UnDo(); }
    void ReDo() { model_->ReDo(); }
    int UndoIndex() const { return model_->UndoIndex(); }

    // ---- tools and the view ---------------------------------------------------------------
    // The view's tool; notifier 128 gets the drawing's id; the tool state starts again.
    virtual void SetTool(uint8_t kind, const std::string& classText, void* data);
    virtual void CancelActions() {}
    virtual void ExecuteTBCommand(int32_t command) { (void)command; }
    void ZeroChanged() override { model_->ZeroChanged(); }
    int32_t GetLayerCount() override { return LayerCount(); }
    // Scales every figure about the lower left corner of the drawing rectangle.
    void ScaleDrawing(double sx, double sy) { model_->ScaleDrawing(sx, sy); }
    void GetDrawingRect(TDoubleRect& rect) override { model_->GetDrawingRect(rect); }
    double GetRectElevation(double x1, double y1, double x2, double y2) override;
    void GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY) override;

    // ---- the view's share of the figures' interface ----------------------------------------------
    void BoundLinePoint(TFigure* line, int end, const TDoublePoint& p);
    // Brush patterns: empty at creation; owners add them.
    std::vector<std::shared_ptr<const TBitmap>>& BrushPatterns() { return model_->BrushPatterns(); }
    bool MirrorStraight() const { return mirrorStraight_; }
    void SetMirrorStraight(bool value) { mirrorStraight_ = value; }
    // The edit tools' operations on the selection: see the operations below.
    T2DPoint PressPoint() const { return pressPoint_; }
    void SetPressPoint(const T2DPoint& p) { pressPoint_ = p; }
    T2DPoint DragOffset() const { return dragOffset_; }
    void SetDragOffset(const T2DPoint& offset) { dragOffset_ = offset; }
    uint8_t LastShiftState() const { return lastShiftState_; }
    void SetLastShiftState(uint8_t shift) { lastShiftState_ = shift; }

    // ---- operations on the selection (the model's) ------------------------------------
    void MoveSelection(double dx, double dy) { model_->MoveSelection(dx, dy); }
    TFigure* GroupSelection() { return model_->GroupSelection(); }
    void UngroupSelection() { model_->UngroupSelection(); }
    void OrderSelection(int mode) { model_->OrderSelection(mode); }
    void RemoveSelection() { model_->RemoveSelection(); }
    void BoundSelectedLine() { model_->BoundSelectedLine(); }
    void BoundLineToFigures(TFigure* line, TFigure* figure1, TFigure* figure2);
    void UnBoundLine() { model_->UnBoundLine(); }
    void OffSetSelection(double distance) { model_->OffSetSelection(distance); }
    void InvertArcsOfSelection() { model_->InvertArcsOfSelection(); }
    void ArrangeArcStyleOfSelection(int style) { model_->ArrangeArcStyleOfSelection(style); }
    void CloseSelectedPolyline() { model_->CloseSelectedPolyline(); }
    void OpenSelectedPolyline() { model_->OpenSelectedPolyline(); }
    void ConvertPLToBezier() { model_->ConvertPLToBezier(); }
    void ConvertPLToPolyline() { model_->ConvertPLToPolyline(); }
    void FlipImagesOfSelection(bool horizontal) { model_->FlipImagesOfSelection(horizontal); }
    void SetTransparentOfSelection(bool on) { model_->SetTransparentOfSelection(on); }
    void ClipSelBitmapToSelFigure() { model_->ClipSelBitmapToSelFigure(); }
    void UnClipSelBitmap() { model_->UnClipSelBitmap(); }

    // ---- joining figures into polylines (the model's) -------------------------------
    TFigure* WeldIntoPolyline() { return model_->WeldIntoPolyline(); }
    TFigure* MakeSelectedLinesPolyline() { return model_->MakeSelectedLinesPolyline(); }

    // ---- align and distribute (the model's) -----------------------------------------
    void AlignSelection(int vertMode, int horzMode) { model_->AlignSelection(vertMode, horzMode); }

    // ---- style of the selection (the model's) ------------------------------------------------
    void SetSelectionTextAttribute(uint8_t code, const std::string& text, double value, int styles, bool on);
    void ModifyPenColor(TColor value) { SetDefaultPenColor(value); }
    void ModifyBrushColor(TColor value) { SetDefaultBrushColor(value); }
    void ModifyPenWidth(int value) { SetDefaultPenWidth(value); }
    void ModifyPenStyle(int value) { SetDefaultPenStyle(value); }
    void ModifyBrushStyle(int value) { SetDefaultBrushStyle(value); }
    void ModifyRowStyle(int value) { SetDefaultRowStyle(value); }
    void ModifyFontName(const std::string& name) { model_->ModifyFontName(name); }
    void ModifyFontBold(bool on) { model_->ModifyFontBold(on); }
    void ModifyFontItalic(bool on) { model_->ModifyFontItalic(on); }
    void ModifyFontUnderline(bool on) { model_->ModifyFontUnderline(on); }
    void ModifyFontStrike(bool on) { model_->ModifyFontStrike(on); }
    void ModifyFontSize(double height) { SetDefaultTextHeight(height); }
    void ModifyFontCharset(int index) { model_->ModifyFontCharset(index); }
    void ModifyFontColor(TColor color) { model_->ModifyFontColor(color); }
    bool IsTextSelected() { return model_->IsTextSelected(); }
    std::string GetSlcFontName() { return model_->GetSlcFontName(); }
    bool GetSlcFontBold() { return model_->GetSlcFontBold(); }
    bool GetSlcFontItalic() { return model_->GetSlcFontItalic(); }
    bool GetSlcFontStrike() { return model_->GetSlcFontStrike(); }
    TColor GetSlcFontColor() { return model_->GetSlcFontColor(); }

    // ---- transforms (the model's) ------------------------------------------------
    void MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy);
    void RotateSelection(const TDoublePoint& centre, double angle) { model_->RotateSelection(centre, angle); }
    void ScaleSelection(double sx, double sy, const TDoublePoint& centre) { model_->ScaleSelection(sx, sy, centre); }
    void MoveAll(double dx, double dy) { model_->MoveAll(dx, dy); }
    void MoveAllSilent(double dx, double dy) { model_->MoveAllSilent(dx, dy); }
    void CenterPage() { model_->CenterPage(); }
    void RotateSelectionCenter(double angle) { model_->RotateSelectionCenter(angle); }
    void AlignPageDown() { model_->AlignPageDown(); }
    void AlignPageUp() { model_->AlignPageUp(); }
    void KnifeSelection(const TDoublePoint& p1, const TDoublePoint& p2) { model_->KnifeSelection(p1, p2); }
    void InterBreakSelection() { model_->InterBreakSelection(); }
    void ArrayRectSelection(int columns, int rows, double dx, double dy);
    void ArrayPolarSelection(const TDoublePoint& centre, double angle);
    void DuplicateSelection(double dx, double dy) { model_->DuplicateSelection(dx, dy); }
    void DuplicateSelectionAsBezier(double dx, double dy) { model_->DuplicateSelectionAsBezier(dx, dy); }
    void ConvertSelectionToBezier() { model_->ConvertSelectionToBezier(); }
    void LockSelectionToMove(bool value) { model_->LockSelectionToMove(value); }
    void LockSelectionToModify(bool value) { model_->LockSelectionToModify(value); }
    void CreateDimLinesOfSelection() { model_->CreateDimLinesOfSelection(); }
    void ClearDimLinesOfSelection() { model_->ClearDimLinesOfSelection(); }
    void SimplfySelectedPolyline() { model_->SimplfySelectedPolyline(); }
    void GetSelectionRect(TDoubleRect& rect) override { model_->GetSelectionRect(rect); }
    void GetDrawingBounds(double& maxX, double& maxY, double& minX, double& minY);
    void GetSelectionBounds(double& maxX, double& maxY, double& minX, double& minY);

    // ---- figure factories (QVDrawingFactories.cpp) --------------------------------------------
    // The component's creators: each makes its arguments into one making and
    // calls the model's factory (see there).
    TFigure* Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                  TColor penColor, int rowStyle, bool select);
    TFigure* Vertex(int layer, double x, double y, bool select) { return model_->Vertex(layer, x, y, select); }
    TFigure* AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                               TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed,
                               bool select);
    TFigure* PolyLine(int layer, const double* points, int count, int penWidth, int penStyle, TColor penColor,
                      int rowStyle, int brushStyle, TColor brushColor, bool closed, bool select);
    TFigure* AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                            TColor penColor, int brushStyle, TColor brushColor, bool select);
    TFigure* Ellipse(int layer, double x, double y, double radiusX, double radiusY, double angle, int penWidth,
                     int penStyle, TColor penColor, int brushStyle, TColor brushColor, bool select);
    TFigure* AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                             TColor penColor, int brushStyle, TColor brushColor, bool select);
    TFigure* DrawCircle(int layer, double x, double y, double radius, int penWidth, int penStyle,
                        TColor penColor, int brushStyle, TColor brushColor, bool select);
    TFigure* Arc(int layer, double x, double y, double radius, double startAngle, double endAngle, int penWidth,
                 int penStyle, TColor penColor, int brushStyle, TColor brushColor, int arcStyle, bool select);
    TFigure* ElpArc(int layer, double x, double y, double radiusX, double radiusY, double angle,
                    double startAngle, double endAngle, int penWidth, int penStyle, TColor penColor,
                    int brushStyle, TColor brushColor, int arcStyle, bool select);
    TFigure* Rectangle(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                       TColor penColor, int brushStyle, TColor brushColor, bool select);
    TFigure* InsertBitmap(int layer, double x, double y, const std::string& fileName, bool transparent,
                          bool select);
    TFigure* InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent, bool select);
    TFigure* TextOut(int layer, double x, double y, double angle, double height, double ratio,
                     const std::string& text, const std::string& fontName, int charset, TColor color,
                     bool select);
    TFigure* AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select);

    THandle UserHandle() const { return handle_; }

    // ---- document services (QVDrawingServices.cpp; fills, field texts, the magic wand: the model's) --
    // Snaps (X, Y) to the first figure, bottom first, on a layer not hidden
    // whose extent grown by 10 mm holds the point, else through OnSnapToFigure.
    bool SnapToFigure(double& x, double& y) override;
    void SetFieldText(const std::string& field, const std::string& text);
    // Asks for a new name of the first selected figure.
    void NameSelection();
    void SetSelectionHatch(uint8_t style, TColor color, TColor backColor, double spacing);
    void SetSelectionGradient(uint8_t style, TColor color1, TColor color2);
    void SetSelectionTexture(uint8_t texture, int scale) { model_->SetSelectionTexture(texture, scale); }
    void SetSelectionCustomTexture(const std::string& fileName, int scale);
    THandle DoMagicWand(int layerIndex, double x, double y) { return model_->DoMagicWand(layerIndex, x, y); }
    void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit);
    // The view's layer change, then the layer's own page size where
    // positive; a layer made current raises LayersChanged.
    void SetCurrentLayer(int32_t index) override;
    // ClearFigures without undo: figures of the layer (0: all), every guide
    // and the undo steps go.
    void Clear(int layerIndex) { ClearFigures(layerIndex, false); }

    // ---- the selection blink (QVDrawingBlink.cpp) ----------------------------------------------
    // While the blink runs, the blinking handles show and hide every 400 ms.
    // It stops itself, every handle shown, while the view has no focus;
    // ActivateSurface starts it again.
    void StartBlink();
    void StopBlink();
    bool IsBlinking() const;
    // Starts a blink that lost the focus again.
    void ResumeBlink();
    bool BlinkPaused() const { return blinkPaused_; }
    // One step of the blink (the timer's tick).
    void BlinkTimerTick();
    static constexpr int BlinkInterval = 400;
    // Focuses the view and resumes a paused blink.
    void ActivateSurface() override;

    // ---- the drawing file (the model's) ---------------------------------------------------
    void SaveToFile(const std::string& fileName) { model_->SaveToFile(fileName); }
    bool LoadFromFile(const std::string& fileName) { return model_->LoadFromFile(fileName); }
    void SaveToStream(TStream& stream) { model_->SaveToStream(stream); }
    void LoadFromStream(TStream& stream) { model_->LoadFromStream(stream); }
    TFigure* FindFigureByName(const std::string& name) const { return model_->FindFigureByName(name); }
    std::vector<uint8_t> GetCustomStream() const { return model_->GetCustomStream(); }
    void SetCustomStream(int64_t size, const void* buffer) { model_->SetCustomStream(size, buffer); }
    static std::vector<uint8_t> GetFigureCustomStream(const TFigure* figure);
    static void SetFigureCustomStream(TFigure* figure, int64_t size, const void* buffer);

    // ---- exports (TDrawingExports, QVDrawingExport.h says what each does) -------------------
    static constexpr int64_t ExportPixelBudget = TDrawingExports::PixelBudget;
    // Every figure of visible and grayed layers through the engine as it is bound.
    void DrawFigures() { PaintFigures(false); }
    // The export mappings' state (the exports' own).
    double& PageScale;
    double& DrawScale;
    int32_t &DrawOffsetX, &DrawOffsetY;
    double &TileOriginX, &TileOriginY;
    double& PageShiftY;
    void UsePageMapping(TCanvas& canvas);
    void UseOffsetMapping(TCanvas& canvas);
    std::unique_ptr<TBitmap> CreatePreviewBitmap();
    void SaveAsBitmap(const std::string& fileName);
    void ExportAsWmf(const std::string& fileName);
    std::unique_ptr<TMetafile> DrawingToMetafile();
    std::unique_ptr<TMetafile> SelectionToMetafile();
    std::unique_ptr<TMetafile> FigureToMetafile(TFigure* figure, bool grayed);
    std::unique_ptr<TBitmap> SelectionToBitmap(int dotsPerInch, int64_t pixelBudget = ExportPixelBudget);
    THandle CreatePreviewBitmapHandle();
    THandle DrawingAsMetaFile();
    THandle SelectionAsMetaFile();
    THandle SelectionAsBmpHandle(int dotsPerInch);
    THandle FigureAsMetaFile(TFigure* figure);
    void DrawToCanvas(TCanvas& canvas, int x, int y, double zoom);
    void DrawToDC(THandle canvas, int x, int y, double zoom);
    void StretchToDC(THandle canvas, int left, int top, int right, int bottom);
    TDoubleRect SelectionExtent() const;

    // ---- the clipboard (TDrawingClipboard, QVDrawingClipboard.h) -------------------------------
    static TClipFormat FigureClipboardFormat();
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipBoard(int layerIndex);
    // Encloses an area: can clip a picture or hold pasted figures.
    static bool IsClosedFigure(const TFigure* figure) { return TDrawingModel::IsClosedFigure(figure); }

    // ---- Metafile import (QVDrawingMetafileImport.cpp) ----
    // One metafile figure from the file at (X, Y) mm, by the factory
    // protocol (no undo step); repaints. Null when the file holds no picture.
    TFigure* InsertWMF(int layer, double x, double y, const std::string& fileName, bool select);
    // The same from a metafile in memory.
    TFigure* InsertMetafileFigure(int layer, const TMetafile& metafile, bool select, double x, double y);
    // Loads the file (Windows or enhanced metafile) and converts it with
    // X = Y = -1; sets Updated. The group, or null.
    TFigure* ImportWMF(int layer, const std::string& fileName, bool select);
    // Converts the metafile's records into figures, groups them and places
    // the group: its corner at (X, Y), or centred on the page when both are
    // -1. Every figure made is selected whatever Flag says. The group, or
    // null when nothing was made (the selection is cleared then).
    TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y);

    // ---- Block files (the model's; previews in QVDrawingBlocks.cpp) ----
    void MakeSelectionBlock(const std::string& fileName) { model_->MakeSelectionBlock(fileName); }
    TFigure* InsertBlockwithFileName(int layer, const std::string& fileName, double x, double y);
    void SetBlockInfo(TFigure* figure, const std::string& info);
    int CountBlock(const std::string& name) const { return model_->CountBlock(name); }
    std::unique_ptr<TMetafile> BlockFileToMetafile(const std::string& fileName);
    THandle BlockAsMetafile(const std::string& fileName);

    // ---- printing (TDrawingPrinting, QVDrawingPrint.h) -----------------------------------------
    void PrintDrawing(const std::string& title);
    void PrintByTiling(const std::string& title, double pageWidth, double pageHeight);
    void PrintDrawingAsWmf(const std::string& title);
    void PrnStartJob(const std::string& title);
    void PrnDoJob(bool newPage);
    void PrnAbortJob();
    void PrnEndJob();
    void PrintTestPage();
    // The print preview form, modal.
    virtual void PrintPreview();

    // ---- DXF and other drawings (QVDrawingImport.cpp) ----
    // Whether anything was imported; a failure leaves the drawing as it
    // was. With TellUser a failure (a file that is not there or cannot be
    // read, named in the message) and an import that brought nothing are
    // said in a message box; without it (the host functions, which may
    // import many files unattended) the result alone says how it went. The
    // reader's own warnings about the file's content come either way.
    bool ImportDXF(const std::string& fileName, bool perLayer, bool withPoints, bool tellUser = true);
    void ExportAsDxf(const std::string& fileName);
    // The figures of another drawing file as one group on Layer, or null.
    TFigure* ImportDrawing(int layer, const std::string& fileName);

Q_SIGNALS:
    // The layers changed as the model reports it (TDrawingHost::LayersChanged:
    // a layer came or went, was shown, hidden or grayed, or an opened file
    // brought its own), or another layer was made current. Whatever the
    // change came from (a command, a file, a macro, a plug-in), a window
    // listing the layers reads them again here.
    void LayersChanged();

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

    // ---- selection internals --------------------------------------------------------------------
    void deselectAll(int layerIndex, bool repaint);
    // A factory's new figure went into the selection: what a click on it
    // raises follows (OnFigureSelect, the handles, the notifiers,
    // OnSelectionChange).
    void madeFigureSelected(TFigure* figure);
    void drawSelectionPoints(const TFigureList& selected);

    // The handles of the selection (drawing/HandleStore.h).
    THandleStore handles_;
    // Figures whose handles were made since the last repaint of the
    // selection, in the order of the figure list (the repaint makes the
    // others' again).
    TFigureList freshHandles_;

    std::string defaultPictureFolder_;
    TRulerMode rulerMode_ = rmPage;
    bool rangeCheck_ = false;
    bool figureGuides_ = true;
    // The figures' marks (FigureGuides) over the clean picture, as the last
    // full repaint drew them, with the marks themselves: a change of the
    // selection starts from that picture and draws again only where the
    // handles go (QVDrawingPaint.cpp). Set up where it is complete.
    struct TMarksPicture;
    std::shared_ptr<TMarksPicture> marksPicture_;
    // drawSelectionPoints draws the handles over that picture.
    bool handlesOverMarks_ = false;
    bool keepMarksPicture();
    bool redrawHandlesOverMarks();
    bool drawHandlesOverMarks(const TFigureList& selected);
    // The handles of a large selection made again into their objects:
    // false, every handle then given back, when that is not to be had.
    // Their marks are kept in the same pass where the view allows
    // (handleMarksKept_ then tells drawSelectionPoints).
    bool remakeHandlesInPlace(const TFigureList& selected);
    // Figures, none selected yet, selected with their handles made on
    // several threads: false, nothing done, when that is not to be had.
    // WholeSelection: they are all the selection will hold, so their marks
    // are kept for the repaint where the view allows.
    bool selectOnThreads(const TFigureList& figures, bool wholeSelection);
    // Make(part, figure) makes a figure's handles on the thread of stripe
    // Part, saying whether they came as they should; KeepMarks keeps their
    // marks in the same pass. True when every figure's came.
    bool makeHandlesOnThreads(const TFigureList& figures, bool keepMarks,
                              const std::function<bool(size_t part, TFigure* figure)>& make);
    // Whether the marks of the figures' handles can be kept as they are made.
    bool keepsHandleMarks(const TFigureList& figures);
    // The lists a large selection's handle marks are kept in, a list per
    // thread, and whether they hold the marks of the handles just remade.
    std::vector<THandleMarks::TMarkList>& handleMarkParts();
    bool handleMarksKept_ = false;
    bool nativeFill_ = false;
    std::string textureFolder_;
    bool mirrorStraight_ = false;
    T2DPoint pressPoint_;
    T2DPoint dragOffset_;
    uint8_t lastShiftState_ = 0;
    THandle handle_ = 0;
    THandle surfaceBitmapHandle_ = 0;
    // The blink: its timer (made on first use, owned as a child), paused
    // for want of focus, and whether the blinking handles are hidden now.
    QTimer* blinkTimer_ = nullptr;
    bool blinkPaused_ = false;
    bool blinkHidden_ = false;
};

} // namespace orvane
