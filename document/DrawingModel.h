#pragma once
// The drawing document as a plain object: the layers, the figures in
// z-order, the figures that undo steps keep out of the list, the undo steps,
// the line and brush patterns and the map scale. It knows no widget: what it
// needs of the view that shows it (the rendering engine and view scale, the
// page, repainting, the current layer, the handles and the mouse press of
// the view) it asks of its TDrawingHost. A model
// made without a host answers for itself: its own engine on a small canvas,
// an A4 page, nothing to repaint.
//
// Figure lifetime. The model owns every figure it knows: those in the
// figure list (z-order) and those that undo steps hold while they are out of
// it (marked Deleted). A figure leaves for good through FreeFigure only,
// which first drops it from the selection, the handles, the host's links and
// every undo step (steps left empty go too). Nothing else frees a figure of
// the model.
//
// The operations are split over DrawingModel.cpp (construction, the
// patterns, the plain answers of the drawing interface), DrawingLayers.cpp
// (the figure list, layers, clearing, the map scale), DrawingUndo.cpp (undo
// and redo, the lifetime of figures), DrawingGroups.cpp (groups and their
// undo steps), DrawingSelection.cpp (the selection lists), DrawingOps.cpp,
// DrawingWeld.cpp, DrawingAlign.cpp and DrawingTransforms.cpp (the operations
// on the selection), DrawingStyle.cpp (the text style of the selection and the
// drawing's font), DrawingFills.cpp (fills of the selection, field texts,
// the magic wand) and DrawingFactories.cpp (figures made from explicit
// attributes).

#include "document/DrawingFile.h"
#include "document/FigureIndex.h"
#include "document/WriteProgress.h"
#include "figures/DrawingServices.h"
#include "figures/Figure.h"
#include "figures/FigureStyle.h"
#include "geometry/UndoAction.h"
#include "geometry/WorldTypes.h"
#include "platform/Canvas.h"
#include "platform/Handles.h"
#include "platform/Stream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane {

class TBitmap;
class TFigureClass;
class TLayer;
class TMetafile;
class TModPoint;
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
    using TMemoryStream::TMemoryStream;
    TLayer* Layer = nullptr;
    // A group's members at any depth, owners first: their layers, which the
    // members' records store by index too.
    std::vector<TLayer*> MemberLayers;
    // The ids of the figures in the member slots of a group, at any depth
    // and in the groups a picture is clipped to, owners first: a member
    // that a scale replaced (a circle that became an ellipse) goes back
    // into its slot before the record is reloaded. An id outlives its
    // figure without naming another.
    std::vector<THandle> Members;
};

// An event the model raises. Its owner assigns it like a std::function; a
// widget that publishes the event under its own type binds it instead, with
// a probe, so that "is it assigned" asks the published event (the undo's
// custom hook changes what RecordUndo reads).
template <class Signature>
class TModelEvent;

template <class R, class... Args>
class TModelEvent<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;
    TModelEvent& operator=(Function call)
    {
        call_ = std::move(call);
        assigned_ = nullptr;
        return *this;
    }
    void Bind(Function call, std::function<bool()> assigned)
    {
        call_ = std::move(call);
        assigned_ = std::move(assigned);
    }
    explicit operator bool() const { return call_ && (!assigned_ || assigned_()); }
    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }

private:
    Function call_;
    std::function<bool()> assigned_;
};

// What the model needs of the view that shows it. The defaults suit a model
// with no view.
class TDrawingHost {
public:
    virtual ~TDrawingHost();

    // The view's engine and scale (the drawing interface's view role).
    virtual TDrawingView& View() = 0;
    // The modified flag the model sets with every change.
    virtual bool& UpdatedFlag() = 0;
    // The drawing interface that figures the model makes belong to: the
    // model where a view shows it (null: figures of no drawing).
    virtual TDrawingServices* Services() { return nullptr; }

    // The page and the rulers.
    virtual TVertZero VerticalZero() const { return page_.VerticalZero; }
    virtual THorzZero HorizontalZero() const { return page_.HorizontalZero; }
    virtual double WorkWidth() const { return page_.WorkWidth; }
    virtual double WorkHeight() const { return page_.WorkHeight; }
    virtual void SetWorkWidth(double value) { page_.WorkWidth = value; }
    virtual void SetWorkHeight(double value) { page_.WorkHeight = value; }
    virtual TRulerSystem RulerSystem() const { return page_.RulerSystem; }
    virtual std::string UserFigureName() const { return {}; }
    virtual void MapScaleChanged(int mapScale) { (void)mapScale; }

    // The current layer: SetCurrentLayer as the view does it (its checks and
    // repaint); SetActiveLayerIndex only stores the index.
    virtual int ActiveLayer() const { return activeLayer_; }
    virtual void SetCurrentLayer(int index) { activeLayer_ = index; }
    virtual void SetActiveLayerIndex(int index) { activeLayer_ = index; }

    // Repaint, the settings the owner shows, a pending tool action, the
    // guides, the selection marks.
    virtual void Refresh() {}
    virtual void SettingsChanged() {}
    // The layers changed: one came or went, was shown, hidden or grayed, or
    // an opened file brought its own. What lists them reads them again.
    virtual void LayersChanged() {}
    virtual void CancelActions() {}
    // The same, with the repaint left to the caller, which repaints next.
    virtual void CancelActionsBeforeRepaint() { CancelActions(); }
    virtual void DeleteGuides() {}
    virtual void DeselectAll(int layerIndex) { (void)layerIndex; }
    // The same without repainting the marks (the caller repaints).
    virtual void DropSelection(int layerIndex) { DeselectAll(layerIndex); }
    // A figure a factory made went into the selection (already listed and
    // counted): the view draws its handles and raises the selection's
    // notifiers and events as a click on it would.
    virtual void MadeFigureSelected(TFigure* figure) { (void)figure; }

    // A figure leaves the model for good: the view (the pressed figure and
    // handle) and the owner drop their links to it (called while the figure
    // is still whole).
    virtual void FigureLeaving(TFigure* figure) { (void)figure; }
    // Runs Flush once the caller's own code has returned (a figure that
    // discarded itself may still be running). Without an event loop it runs
    // at once.
    virtual void DeferFlush(std::function<void()> flush) { flush(); }

    // ---- what the figures ask that only a view knows -----------------------------------------
    // The handles of the selection, in the view's handle list; a host with
    // no view keeps them itself.
    virtual TModPoint* AddModPoint(TFigure* figure, const THandleSpec& spec);
    virtual void RemoveModPoint(TModPoint* handle);
    // The owner's folders and fill options.
    virtual std::string DefaultPictureFolder() const { return {}; }
    virtual bool NativeFill() const { return false; }
    virtual std::string TextureFolder() const { return {}; }
    virtual bool MirrorStraight() const { return false; }
    // The owner's events for user-drawn figures: true when it drew or tested.
    virtual bool DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure);
    virtual bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                        double y);
    // The calibrate tool measured P1 to P2 on the current layer.
    virtual void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit);
    // A metafile figure asked to become figures of the drawing: the group, or null.
    virtual TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y);
    // The mouse press and drag on the view (a host with no view keeps the
    // points it is given; no shift is ever down).
    virtual T2DPoint PressPoint() const { return pressPoint_; }
    virtual void SetPressPoint(const T2DPoint& p) { pressPoint_ = p; }
    virtual T2DPoint DragOffset() const { return dragOffset_; }
    virtual void SetDragOffset(const T2DPoint& offset) { dragOffset_ = offset; }
    virtual uint8_t LastShiftState() const { return 0; }

    // ---- the drawing file --------------------------------------------------------------
    // The page and view settings and the guide lines a file is written with.
    virtual TPageSettings PageSettings() const { return page_; }
    // One setting read from a file, in file order, once the drawing's
    // figures and guides are gone (the map scale is the model's and does not
    // come here). A model with no view keeps what it can show again.
    virtual void ApplyPageSetting(const TPageSetting& setting);
    // The guide lines read from a file, after the old ones went.
    virtual void AddGuideLines(const std::vector<TGuideLine>& guides)
    {
        page_.Guides.insert(page_.Guides.end(), guides.begin(), guides.end());
    }
    // The preview a file starts with, as the bytes of a BMP file; empty for none.
    virtual std::vector<uint8_t> PreviewPicture() { return {}; }
    // The same bytes, with Work run as if after they were made: Work is told
    // how many there will be (0: no preview) and reads the drawing without
    // changing it. A host may paint the preview on another thread meanwhile;
    // then it gives Work a progress to tell of the figures written (else
    // null), and may paint each figure once it is written.
    using TPreviewWork = std::function<void(size_t bytes, TWriteProgress* written)>;
    virtual std::vector<uint8_t> PreviewPictureWhile(const TPreviewWork& work)
    {
        std::vector<uint8_t> bytes = PreviewPicture();
        work(bytes.size(), nullptr);
        return bytes;
    }
    // While a load puts what it read in place, repaints wait (Hold true),
    // then go on as they were (Hold false).
    virtual void HoldRepaints(bool hold) { (void)hold; }

private:
    TPageSettings page_;
    int activeLayer_ = 0;
    std::vector<std::unique_ptr<TModPoint>> ownHandles_;
    T2DPoint pressPoint_;
    T2DPoint dragOffset_;
};

// The style new figures take and the drawing's font.
struct TNewFigureStyle {
    // A one-pixel solid black pen, a clear yellow brush, no arrow heads, open arcs.
    TFigureStyle Style{{1, psSolid, clBlack}, {bsClear, clYellow}, 0, asOpen};
    double TextHeight = 8.0;
    double TextRatio = 0.0;
    bool PLineClosed = false;
    TFont Font;
};

// The model is the figures' drawing interface itself: its own lists, layers,
// defaults, events and operations. What only a view has (the engine and view
// scale, the selection handles, the mouse press, the owner's drawing events,
// the folders and fill options) it asks of its host; a host with no view
// keeps handles of its own and answers the rest with defaults.
class TDrawingModel : public TDrawingServices {
public:
    // The charset codes that the charset indices 0..17 stand for.
    static constexpr std::array<uint8_t, 18> CharsetCode = {0,   1,   2,   128, 134, 129, 136, 255, 130,
                                                           177, 178, 161, 162, 222, 238, 204, 77,  186};

    // A model shown by Host (which outlives it).
    explicit TDrawingModel(TDrawingHost& host);
    // A model of its own, with no view.
    TDrawingModel();
    ~TDrawingModel() override;
    TDrawingModel(const TDrawingModel&) = delete;
    TDrawingModel& operator=(const TDrawingModel&) = delete;

    // ---- events ----------------------------------------------------------------
    TModelEvent<void()> OnAfterDelete;
    TModelEvent<void()> OnBeforeUndo;
    TModelEvent<void()> OnAfterUndo;
    TModelEvent<void(bool isRedo)> OnCustomUndo;
    TModelEvent<void()> OnMapScaleChanged;
    TModelEvent<void()> OnBeforeClear;
    TModelEvent<void(TLayer* layer)> OnLayerInitData;
    TModelEvent<void(TLayer* layer, TMemoryStream& stream)> OnLayerSaveData;
    TModelEvent<void(TLayer* layer, TMemoryStream& stream)> OnLayerLoadData;
    TModelEvent<void(TFigure* figure)> OnFigureModify;
    TModelEvent<void(TInsertReason reason)> OnObjectInserted;
    TModelEvent<void(TFigure* figure, bool& canDelete)> OnBeforeDelete;
    TModelEvent<void(TFigure* figure, double dx, double dy)> OnFigureMoved;
    TModelEvent<void(double& dx, double& dy)> OnBeforeMoveAll;
    TModelEvent<void(double dx, double dy)> OnAfterMoveAll;
    // The file: each figure once its record is written; before the owner
    // data is written; after owner data was read.
    TModelEvent<void(TFigure* figure)> OnObjectSaved;
    TModelEvent<void()> OnCustomStreamUpdate;
    TModelEvent<void()> OnCustomStreamLoaded;

    // ---- properties ------------------------------------------------------------
    // The modified flag (the host's).
    bool& Updated;
    int MapScale() const override { return mapScale_; }
    // Any value below 1 is taken as 1.
    void SetMapScale(int value);
    TMapRescale RescaleToMap = rsNever;
    // True only while set and OnCustomUndo is not assigned.
    bool RecordUndo() const { return recordUndo_ && !OnCustomUndo; }
    void SetRecordUndo(bool value) { recordUndo_ = value; }
    // At most this many steps are kept; 0 or less: no limit.
    int UndoCount = 24;
    // The style of new figures and the drawing's font.
    TNewFigureStyle Defaults;
    TFigureStyle DefaultStyle() const override { return Defaults.Style; }
    int DefaultPenWidth() const { return Defaults.Style.Pen.Width; }
    TColor DefaultPenColor() const { return Defaults.Style.Pen.Color; }
    int DefaultPenStyle() const { return Defaults.Style.Pen.Style; }
    TColor DefaultBrushColor() const { return Defaults.Style.Brush.Color; }
    int DefaultBrushStyle() const { return Defaults.Style.Brush.Style; }
    int DefaultRowStyle() const { return Defaults.Style.RowStyle; }
    double DefaultTextHeight() const override { return Defaults.TextHeight; }
    double DefaultTextRatio() const { return Defaults.TextRatio; }
    bool DefaultPLineClosed() const override { return Defaults.PLineClosed; }
    int DefaultArcStyle() const { return Defaults.Style.ArcStyle; }
    const TFont& Font() const override { return Defaults.Font; }
    // Owner data stored with the drawing (null when none).
    std::unique_ptr<TMemoryStream> CustomStream;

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
    // Every figure the drawing holds, at any depth: the figure list, the
    // figures undo and redo steps keep out of it or aside from their groups
    // and those waiting to be freed, each followed by the figures it owns
    // (members, children, a clip figure), for which Owned is set. Whatever layer goes, each of
    // these is moved off it first. (The view's tracers and drag copies are
    // made on no layer.)
    void ForEachHeldFigure(const std::function<void(TFigure& figure, bool owned)>& visit);
    // Empty when every reference the drawing keeps is good; else the first
    // one that is not. Every figure ForEachHeldFigure meets, and every record
    // an undo step keeps, is on one of the drawing's layers (an owned one may
    // be on none); every figure a figure names (the lines glued to it and the
    // figures its ends are glued to, the figures drawn inside it, its
    // outermost group, a group's handed-over members), every figure an undo
    // step names, and every figure of the selection is one ForEachHeldFigure
    // meets; a glued line is listed by the figure it is glued to; a figure
    // kept aside is marked Deleted and in no group; a figure is marked
    // inside exactly when one figure lists it as inside; and no figure of
    // the drawing (listed, or owned by a listed figure) is glued to, or
    // lists as glued, a figure out of it.
    std::string CheckFigureReferences();
    // Every layer takes the page's axis orientation.
    void ZeroChanged();

    // ---- figures -----------------------------------------------------------------------
    int FigureCount() const override { return int(figures_.size()); }
    TFigure* FigureAt(int index) const override;
    int IndexOfFigure(const TFigure* figure) const override;
    void AppendFigure(std::unique_ptr<TFigure> figure) override;
    // Puts Figure in at Index (clamped to the list).
    void InsertFigure(int index, std::unique_ptr<TFigure> figure);
    std::unique_ptr<TFigure> ReplaceFigure(int index, std::unique_ptr<TFigure> figure) override;
    // Now takes Old's place inside other figures, wherever the drawing holds
    // them, the figures drawn inside Old, and its glue.
    void FigureReplaced(TFigure& old, TFigure& now) override;
    // HandGlueOver of Old to Parts, with no undo step.
    void FigureSplit(TFigure& old, const TFigureList& parts) override
    {
        HandGlueOver({&old}, parts, nullptr);
    }
    // Takes the figure out of the model for good and hands it over; the
    // selection, the handles and the undo steps let go of it first.
    std::unique_ptr<TFigure> RemoveFigure(TFigure* figure) override;
    // The figure leaves the model: its links go at once, the object itself
    // once the caller's code has returned (its own code may still run).
    void DiscardFigure(std::unique_ptr<TFigure> figure) override;
    // A member a group replaced in its slot: kept aside (out of the
    // selection, marked Deleted) while an undo record of its group names it,
    // so that undoing puts it back; freed once none does.
    void SetFigureAside(std::unique_ptr<TFigure> figure) override;
    bool IsAsideFigure(const TFigure* figure) const { return aside_.count(const_cast<TFigure*>(figure)) != 0; }
    size_t AsideFigureCount() const { return aside_.size(); }
    // The one way a figure of the model (listed, or held by undo steps) is
    // freed; see the top of this file. Figures the model does not know are
    // left alone.
    void FreeFigure(TFigure* figure);
    // Takes a listed figure out of the figure list without freeing it: it is
    // deselected, marked Deleted and its z-index kept in StoredIndex. The
    // caller records it in a step (or frees it). Returns false when the
    // figure is not listed.
    bool TakeOutFigure(TFigure* figure);
    // Puts a figure that TakeOutFigure took out back at Index (clamped);
    // clears Deleted.
    bool PutBackFigure(TFigure* figure, int index);
    // TakeOutFigure for each figure of the list in turn (the same StoredIndex
    // each gets), in one pass over the figure list when the figures are
    // listed in z-order. Returns the figures taken out.
    TFigureList TakeOutFigures(const TFigureList& figures);
    // PutBackFigure(figure, figure->StoredIndex) for each figure of the list
    // from the last to the first, in one pass when the places allow; Put
    // runs for each figure put back, in that order.
    void PutBackFigures(const TFigureList& figures, const std::function<void(TFigure*)>& put);
    // Moves a listed figure to z-index Index (clamped); false when it is not listed.
    bool MoveFigureTo(TFigure* figure, int index);
    // A figure the model keeps while it is out of the list.
    bool IsHeldFigure(const TFigure* figure) const { return held_.count(const_cast<TFigure*>(figure)) != 0; }
    size_t HeldFigureCount() const { return held_.size(); }
    // Every figure the document owns: the listed ones in z-order, then those
    // only undo steps hold (out of the list, or set aside from a group).
    template <typename Visit>
    void ForEachOwnedFigure(Visit visit) const
    {
        for (const auto& figure : figures_)
            visit(static_cast<const TFigure&>(*figure));
        for (const auto& [figure, owned] : held_)
            visit(static_cast<const TFigure&>(*figure));
        for (const auto& [figure, owned] : aside_)
            visit(static_cast<const TFigure&>(*figure));
    }
    // Every figure's cached hit region is dropped.
    void InvalidateFigureRegions();
    // The selected figures, as the selection last listed them.
    const TFigureList& Selection() const { return selection_; }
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
    // Counts of the selection per class, filled with the selection list.
    std::array<int32_t, ClassCountKinds> ClassCounts{};
    // The selected figures in z-order (ClassCounts counts them).
    void GetSelectionList(TFigureList* list);
    // The selected figures in the order they were selected.
    void GetSelectionInClickOrder(TFigureList& list);
    // Selects a listed figure that is not select-locked (no repaint).
    void SelectFigure(TFigure* figure);
    // Makes Selected the selection list and counts it into ClassCounts.
    void SetSelectionList(TFigureList selected);
    // Lists the selected figures of the figure list again, in z-order.
    void RelistSelection() { SetSelectionList(SelectedInListOrder()); }
    // Whether anything was selected since the selection was last emptied
    // (figures mark a change of their selection).
    bool SelectionActive();
    // Figures the painting collected as faces.
    const TFigureList& Faces() const { return faces_; }

    // ---- extents -------------------------------------------------------------------------
    // Scales every figure about the lower left corner of the drawing rectangle.
    void ScaleDrawing(double sx, double sy);
    void GetDrawingRect(TDoubleRect& rect);
    double GetRectElevation(double x1, double y1, double x2, double y2);
    void GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY);

    // ---- groups ----------------------------------------------------------------------------
    // The selected figures become one group at the place of the topmost;
    // null when nothing is selected or groups are not available.
    TFigure* GroupSelection();
    void UngroupSelection();

    // ---- undo and redo (DrawingUndo.cpp) -----------------------------------------------
    void AddUndoAction(std::unique_ptr<TUndoAction> step);
    void FreeUndoAction(std::unique_ptr<TUndoAction> step);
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

    // ---- committing a change (DrawingCommit.cpp, DrawingChange.h) -------------------------
    // Every change records its undo step through these or a TDrawingChange.
    // What a new figure is made with: the drawing's style and creation
    // options, on the active layer.
    TFigureMaking ActiveMaking();
    // A figure of Class made from Tracer with ActiveMaking goes in at the
    // top with its insert step: what a creating tool does when its trace
    // ends. BeforeInsert, when given, sees the figure first: isDelete frees
    // it, isDontInsert hands it to the handler. Null when nothing went in.
    TFigure* CommitTracedFigure(const TFigureClass& figureClass, TFigure& tracer,
                                const std::function<void(TFigure*, TInsertState&)>& beforeInsert);
    // A figure already put in the drawing (a tool's insert, a drop) gets
    // its insert step, unless the newest step is already its insert.
    void CommitInserted(TFigure* figure, int32_t chainMark = ucNone);
    // The figures listed from index First on (what a reader just put in)
    // get one insert step.
    void CommitListedFrom(int first);
    // The glue of the figures Gone, which leave the drawing (each with the
    // figures it owns, but those of Came), goes over to the figures Came,
    // which take their place: a line glued to one of them is glued to the
    // lowest figure of Came that its end lies on, or let go; a glued end of
    // a line of them that lies where a line of Came has an end gives that
    // end its glue (to the same figure when it stays, else to the lowest
    // figure of Came there), and lets go of a figure that stays. The glue
    // among the figures gone stays for them to come back with. Each end
    // glued anew is noted in Step when one is given. TDrawingChange does
    // this as it commits. Without TheirEnds, the lines gone keep their own
    // ends' glue (they stay in the drawing, as a group's members do).
    void HandGlueOver(const TFigureList& gone, const TFigureList& came, TUndoAction* step,
                      bool theirEnds = true);
    // End End (1 the first, 2 the last) of Line is glued to Figure (null:
    // let go), noted in Step when one is given and the end changed.
    void GlueEnd(TFigure* line, int end, TFigure* figure, TUndoAction* step);
    // Change runs on figures of the drawing once their state is kept in
    // one modify step: Figure's, or with null the selection's and that of
    // the lines glued to it. Like every change in place, it tells the click
    // index that figures may lie elsewhere now and sets Updated.
    template <class Change>
    void CommitModify(TFigure* figure, Change&& change)
    {
        RecordModifyUndo(figure);
        changeInPlace(change);
    }
    // A change in place that records no undo step, whatever RecordUndo
    // reads: a write to a figure by its id (the host interface, the
    // macros), or figures whose step another change already holds. The
    // click index and Updated as for CommitModify; a Change that returns
    // false changed nothing and leaves Updated as it was.
    template <class Change>
    void CommitUnrecorded(Change&& change)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<Change&>, bool>) {
            FigureIndexStale();
            if (change())
                Updated = true;
        } else {
            changeInPlace(change);
        }
    }

    // ---- what the view that shows the model reads and marks ---------------------------------
    // The figure list in z-order, read-only: the view paints, hit-tests and
    // exports it without copying it.
    const TOwnedFigureList& Figures() const { return figures_; }
    const std::vector<std::unique_ptr<TLayer>>& Layers() const { return layers_; }
    // Painting mode of a figure's layer (lmVisible for a layer not the model's).
    uint8_t LayerModeOf(const TFigure* figure) const { return layerModeOf(figure); }
    // On layer Index (0: on any layer).
    bool IsOnLayer(const TFigure* figure, int layerIndex) const { return onLayer(figure, layerIndex); }
    bool IsOnHiddenLayer(const TFigure* figure) const { return onHiddenLayer(figure); }
    // Whether the selection was marked active, as it stands (SelectionActive
    // checks the figures first).
    bool SelectionActiveMark() const { return selectionActive_; }
    void SetSelectionActive(bool active) { selectionActive_ = active; }
    // Empties the selection list (the figures keep their marks).
    void ClearSelectionList() { selection_.clear(); }
    // The faces list that painting fills.
    TFigureList& CollectedFaces() { return faces_; }
    void ClearFaces() { faces_.clear(); }

    // ---- operations on the selection (DrawingOps.cpp) ------------------------------------
    // Each records one undo step while RecordUndo reads true, unless said.
    // Moves the selected figures that are not move-locked; the caller repaints.
    void MoveSelection(double dx, double dy) override;
    // Whether moving Figure by (DX, DY) and back by (-DX, -DY) leaves it
    // exactly as it was, so that a move's undo step may keep the offset
    // instead of its record.
    static bool MovesBackExactly(const TFigure& figure, double dx, double dy);
    // Whether a move changes nothing of Figure but its points, base points,
    // turning centre, curve controls and fill.
    static bool MovesByItsPlace(const TFigure& figure);
    // Whether moving Figure touches nothing but the figure itself (its
    // points, fill extent and hit region), so that it may move on any
    // thread beside the moves of other figures once the calling thread has
    // freed the region it holds.
    static bool MovesOnAnyThread(const TFigure& figure);
    // 0 send to back, 1 bring to front, 2 send backwards, 3 bring forward.
    void OrderSelection(int mode);
    // Deletes the selected figures that OnBeforeDelete lets go.
    void RemoveSelection();
    // Glueing line ends (no undo step).
    // End 1 or the last end of Line is glued to every figure at P, the
    // lowest in z-order last (the lowest is the one that stays glued).
    void BoundLinePoint(TFigure* line, int end, const TDoublePoint& p) override;
    // The candidates of look-ups near points made in a row, while they
    // change nothing of the drawing: each answer is kept for the cells it
    // covers, as long as the click index stays as it is (a new index
    // forgets them all).
    class TNearLookups {
    public:
        // Candidates kept at most, in all.
        static constexpr size_t MostHeld = size_t(1) << 22;

    private:
        friend class TDrawingModel;
        void forget(uint64_t version);
        uint64_t version_ = 0;
        size_t held_ = 0;
        std::unordered_map<uint64_t, std::pair<std::vector<TFigure*>, std::vector<uint32_t>>> answers_;
    };
    // The lowest listed figure but Except whose hit test reports P: the
    // figure BoundLinePoint glues an end at P to. Lookups, when given,
    // shares the click index's candidates with the look-ups before and
    // after it.
    TFigure* LowestFigureAt(const TDoublePoint& p, const TFigure* except, TNearLookups* lookups = nullptr);
    // Both ends of every selected line, then one repaint.
    void BoundSelectedLine();
    void BoundLineToFigures(TFigure* line, TFigure* figure1, TFigure* figure2);
    void UnBoundLine();
    // Offset copies of the selected figures, selected instead of them.
    void OffSetSelection(double distance);
    void InvertArcsOfSelection();
    void ArrangeArcStyleOfSelection(int style);
    void CloseSelectedPolyline();
    void OpenSelectedPolyline();
    void ConvertPLToBezier();
    void ConvertPLToPolyline();
    void FlipImagesOfSelection(bool horizontal);
    void SetTransparentOfSelection(bool on);
    // Needs one bitmap and one closed figure selected; else an error box.
    void ClipSelBitmapToSelFigure();
    void UnClipSelBitmap();

    // ---- joining figures into polylines (DrawingWeld.cpp) -------------------------------
    // Chains the selected lines, polylines and arcs whose ends meet into one
    // polyline (one undo step); null when there is no chain.
    TFigure* WeldIntoPolyline();
    // Strings the selected straight lines together in selection order.
    TFigure* MakeSelectedLinesPolyline();

    // ---- align and distribute (DrawingAlign.cpp) -----------------------------------------
    // VertMode 1 tops, 2 bottoms, 3 centres (moving vertically), 4 spread
    // across; HorzMode 1 lefts, 2 rights, 3 centres, 4 spread up and down.
    void AlignSelection(int vertMode, int horzMode);
    // Closes or opens the selected polylines; the default changes only when
    // none is selected.
    void SetDefaultPLineClosed(bool value);
    // Gives the selected arcs the style; the default changes only when none
    // is selected.
    void SetDefaultArcStyle(int value);
    // Encloses an area: can clip a picture or hold pasted figures.
    static bool IsClosedFigure(const TFigure* figure);
    // Groups and blocks.
    static bool IsGroupFigure(const TFigure* figure);
    // Takes a listed figure out into Step (one more reference) or frees it
    // when Step is null; false when it was not listed.
    bool RemoveInto(TUndoAction* step, TFigure* figure);
    // Appends a new figure (selected when Select is set) and enters it in Step.
    TFigure* AppendNew(std::unique_ptr<TFigure> figure, TUndoAction* step, bool select);
    // The selected figures in the order of the figure list.
    TFigureList SelectedInListOrder() const;

    // ---- transforms (DrawingTransforms.cpp) ------------------------------------------------
    void MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy) override;
    void RotateSelection(const TDoublePoint& centre, double angle) override;
    // Rotates the selection about the centre of its rectangle (radians).
    void RotateSelectionCenter(double angle);
    // No undo step.
    void ScaleSelection(double sx, double sy, const TDoublePoint& centre);
    // Moves every figure (one undo step holding them all); OnBeforeMoveAll
    // may change or cancel the offsets. The caller repaints.
    void MoveAll(double dx, double dy);
    // Moves every figure: no events, no undo, no repaint.
    void MoveAllSilent(double dx, double dy);
    // MoveAll so that the drawing's centre is the page's.
    void CenterPage();
    void AlignPageDown();
    void AlignPageUp();
    void KnifeSelection(const TDoublePoint& p1, const TDoublePoint& p2) override;
    // Every selected straight line cuts the selected figures it crosses and
    // is split at the crossings.
    void InterBreakSelection();
    // Copies moved by (c DX, r DY) for every column c below Columns and row
    // r below Rows but (0, 0); nothing for fewer than one column or row.
    void ArrayRectSelection(int columns, int rows, double dx, double dy) override;
    // Copies turned by Angle, 2 Angle, ... round Centre, round(2π / |Angle|)
    // cells in all; a zero angle or one that is not a number is refused
    // with the message of too many copies.
    void ArrayPolarSelection(const TDoublePoint& centre, double angle) override;
    // What one command that makes figures (InterBreak, the knife, the
    // arrays, offset copies) may make at most: MaxMadeFigures figures (a
    // group's members count, and so do the pieces InterBreak cuts again on
    // its way) holding MaxMadeNodes points in all. No real drawing needs
    // more, and making more would keep the program busy for long; a command
    // that would pass it changes nothing and says so.
    static constexpr size_t MaxMadeFigures = 10000;
    static constexpr size_t MaxMadeNodes = 1000000;
    void DuplicateSelection(double dx, double dy) override;
    void DuplicateSelectionAsBezier(double dx, double dy) override;
    void ConvertSelectionToBezier();
    void LockSelectionToMove(bool value);
    void LockSelectionToModify(bool value);
    void CreateDimLinesOfSelection();
    void ClearDimLinesOfSelection();
    void SimplfySelectedPolyline();
    void GetSelectionRect(TDoubleRect& rect);
    void GetDrawingBounds(double& maxX, double& maxY, double& minX, double& minY);
    void GetSelectionBounds(double& maxX, double& maxY, double& minX, double& minY);

    // ---- text style of the selection (DrawingStyle.cpp) ---------------------------------------
    // Code: 6 text, 7 font name, 8 height, 9 charset, 10 colour, 11 style
    // set, 12 bold, 13 italic, 14 underline, 15 strike-out. Styles holds
    // TFontStyleBits. Without a figure that takes it, the drawing's Font changes.
    void SetSelectionTextAttribute(uint8_t code, const std::string& text, double value, int styles, bool on);
    void SetDefaultTextHeight(double value);
    void ModifyFontName(const std::string& name);
    void ModifyFontBold(bool on);
    void ModifyFontItalic(bool on);
    void ModifyFontUnderline(bool on);
    void ModifyFontStrike(bool on);
    // Index 0..17 (CharsetCode); any other index changes nothing.
    void ModifyFontCharset(int index);
    void ModifyFontColor(TColor color);
    bool IsTextSelected();
    // The font of the one text of the selection, else the drawing's Font.
    const TFont& GetSlcFont() const;
    std::string GetSlcFontName() const;
    bool GetSlcFontBold() const;
    bool GetSlcFontItalic() const;
    bool GetSlcFontStrike() const;
    TColor GetSlcFontColor() const;

    // ---- fills, field texts and the magic wand (DrawingFills.cpp) ------------------------------
    // Each selected figure gets the fill (a hatch is brush style 21, a
    // gradient 22); no undo step; Updated set; repaints.
    void SetSelectionHatch(uint8_t style, TColor color, TColor backColor, double spacing);
    void SetSelectionGradient(uint8_t style, TColor color1, TColor color2);
    void SetSelectionTexture(uint8_t texture, int scale);
    void SetSelectionCustomTexture(const std::string& fileName, int scale);
    // In every text and text panel, also inside groups and blocks: where the
    // text holds Field exactly, the first occurrence found without regard to
    // case becomes Text. No repaint; Updated unchanged.
    void SetFieldText(const std::string& field, const std::string& text);
    // Traces the area of similar colour around (X, Y) in each picture of the
    // layer, as the view shows it, into a selected outline polyline in the
    // drawing's style (no brush); the last one's handle, else 0.
    THandle DoMagicWand(int layerIndex, double x, double y);

    // ---- figure factories (DrawingFactories.cpp) ------------------------------------------------
    // Each makes one figure with the style and options of a making and the
    // geometry given, on the making's layer (layer 0 when it has none or one
    // not of this drawing), appends it, selects it when Select is set, raises
    // OnObjectInserted (irCreate), sets Updated and returns it. Only Line
    // records an undo step; the bitmap factories repaint.
    //
    // The making of a figure on layer Index (layer 0 when out of range) in
    // the drawing's style and options; a caller changes what it sets itself.
    TFigureMaking MakingOn(int layer) const;
    // The same in Style.
    TFigureMaking MakingOn(int layer, const TFigureStyle& style) const;
    // Pen and arrow heads (RowStyle).
    TFigure* Line(const TFigureMaking& making, const TDoublePoint& a, const TDoublePoint& b, bool select);
    TFigure* Vertex(int layer, double x, double y, bool select);
    // Pen, brush, arrow heads and Options.PLineClosed. Null with fewer than
    // two points.
    TFigure* AddPolylineFigure(const TFigureMaking& making, const TDoublePointArr& points, bool select);
    // Pen and brush.
    TFigure* Ellipse(const TFigureMaking& making, const TDoublePoint& centre, double radiusX, double radiusY,
                     double angle, bool select);
    TFigure* AddCircleFigure(const TFigureMaking& making, const TDoublePoint& centre, double radius,
                             bool select);
    TFigure* Rectangle(const TFigureMaking& making, const TDoublePoint& a, const TDoublePoint& b,
                       bool select);
    // Pen, brush and ArcStyle (open for a value that is no arc style).
    TFigure* Arc(const TFigureMaking& making, const TDoublePoint& centre, double radius, double startAngle,
                 double endAngle, bool select);
    TFigure* ElpArc(const TFigureMaking& making, const TDoublePoint& centre, double radiusX, double radiusY,
                    double angle, double startAngle, double endAngle, bool select);
    // Options.TextHeight, Options.TextCharWidth and Options.Font (its name,
    // charset, colour, which is also the pen's, and style).
    TFigure* TextOut(const TFigureMaking& making, const std::string& text, const TDoublePoint& at,
                     double angle, bool select);
    TFigure* InsertBitmap(int layer, double x, double y, const std::string& fileName, bool transparent,
                          bool select);
    // Bitmap: the registry id of a TBitmap. The picture takes its pixels
    // over; a handle that a picture already took gives null.
    TFigure* InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent, bool select);
    // Puts a figure made elsewhere into the drawing (no undo step).
    TFigure* AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select);
    // The common tail of the factories: the figure joins the drawing at the
    // top, with an insert step when RecordUndo is set; when Select is set it
    // joins the selection list and its counts at once and the host hears of
    // it (MadeFigureSelected); OnObjectInserted (irCreate); Updated.
    TFigure* InsertMadeFigure(std::unique_ptr<TFigure> figure, bool select, bool recordUndo);
    // Layer Index, or the base layer for an index out of range.
    TLayer* LayerOrBase(int index) const;
    // Repaints the view.
    void Refresh() { host_.Refresh(); }
    // The view lets go of the selection of layer Index (0: of every layer).
    void DeselectAll(int layerIndex) { host_.DeselectAll(layerIndex); }
    // The drawing interface that figures of this model belong to: the
    // host's, the model itself where a view shows it. A model whose host has none
    // makes figures of no drawing (a text then measures nothing through a
    // font system that may not be there); the model still serves the
    // figures a file is read into while they are read.
    TDrawingServices* Services() const { return host_.Services(); }

    // ---- patterns ---------------------------------------------------------------------------
    int GetPenPatternCount() const override { return int(penPatterns_.size()); }
    TPattern* GetPenPattern(int index) const override;
    int GetBrushPatternCount() const override { return int(brushPatterns_.size()); }
    std::shared_ptr<const TBitmap> GetBrushPattern(int index) const override;
    // Brush patterns: empty at creation; owners add them.
    std::vector<std::shared_ptr<const TBitmap>>& BrushPatterns() { return brushPatterns_; }

    // ---- the drawing interface (the host's answers where the view knows) ------------------
    int ActiveLayer() const override { return host_.ActiveLayer(); }
    TVertZero VerticalZero() const override { return host_.VerticalZero(); }
    THorzZero HorizontalZero() const override { return host_.HorizontalZero(); }
    double WorkWidth() const override { return host_.WorkWidth(); }
    double WorkHeight() const override { return host_.WorkHeight(); }
    void SetWorkWidth(double value) override { host_.SetWorkWidth(value); }
    void SetWorkHeight(double value) override { host_.SetWorkHeight(value); }
    TRulerSystem RulerSystem() const override { return host_.RulerSystem(); }
    std::string UserFigureName() const override { return host_.UserFigureName(); }
    TQVDrawEngine& Engine() override { return host_.View().Engine(); }
    const TViewScale& ViewScale() const override { return host_.View().ViewScale(); }
    void SetViewScale(const TViewScale& scale) override { host_.View().SetViewScale(scale); }
    void FireFigureModify(TFigure* figure) override;
    void FireLayerInitData(TLayer* layer) override;
    void FireLayerSaveData(TLayer* layer, TMemoryStream& stream) override;
    void FireLayerLoadData(TLayer* layer, TMemoryStream& stream) override;
    bool SelectionChangedMark() const override { return selectionChangedMark_; }
    void SetSelectionChangedMark(bool changed) override { selectionChangedMark_ = changed; }

    // ---- what only a view has (the host's answers) ------------------------------------------
    using TDrawingLists::AddModPoint;
    TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x,
                           double y, int index, double z, bool hidden, bool blink) override;
    void RemoveModPoint(TModPoint* handle) override { host_.RemoveModPoint(handle); }
    std::string DefaultPictureFolder() const override { return host_.DefaultPictureFolder(); }
    bool NativeFill() const override { return host_.NativeFill(); }
    std::string TextureFolder() const override { return host_.TextureFolder(); }
    bool MirrorStraight() const override { return host_.MirrorStraight(); }
    bool DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode, THandle figure) override
    {
        return host_.DrawUserFigureEvent(cname, canvas, mode, figure);
    }
    bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test, double x,
                                double y) override
    {
        return host_.PointInUserFigureEvent(cname, figure, test, x, y);
    }
    void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit) override
    {
        host_.CalibrateLayerScale(p1, p2, unit);
    }
    TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y) override
    {
        return host_.ImportEnhMetafile(layer, metafile, flag, x, y);
    }
    T2DPoint PressPoint() const override { return host_.PressPoint(); }
    void SetPressPoint(const T2DPoint& p) override { host_.SetPressPoint(p); }
    T2DPoint DragOffset() const override { return host_.DragOffset(); }
    void SetDragOffset(const T2DPoint& offset) override { host_.SetDragOffset(offset); }
    uint8_t LastShiftState() const override { return host_.LastShiftState(); }

    // ---- the drawing file (DrawingFile.cpp) --------------------------------------------------
    // The file's bytes, written at Stream's position: the preview and page
    // settings the host gives, the layers, the figures (OnObjectSaved after
    // each), the joins and the owner data (OnCustomStreamUpdate first).
    // Figures whose joins could not be found again by name get fresh names.
    // Clears Updated.
    void SaveToStream(TStream& stream);
    // Writes the file beside FileName and renames it over the name; the undo
    // list is emptied and Updated cleared only once the file is in place. A
    // file that cannot be written raises EStreamError (EFOpenError,
    // EWriteError) with the file's name and leaves any file of that name as
    // it was.
    void SaveToFile(const std::string& fileName);
    // Reads a whole drawing file into a scratch model first; only a clean
    // read replaces what is open, after which the load events fire in the
    // order the read met them. Raises EReadError (EDrawingFileError,
    // ETaggedStreamError, EReadBudgetError) on damage and changes nothing then.
    void LoadFromStream(TStream& stream);
    // LoadFromStream on the file's bytes. Damage shows its message in a
    // message box and gives false, the open drawing untouched; a file that
    // cannot be opened raises EFOpenError. Clears Updated and repaints.
    bool LoadFromFile(const std::string& fileName);
    // The records of the first "Figures" section of a drawing file's bytes,
    // read against this model's layers and belonging to it; nothing when the
    // file has no such section. Damage raises as LoadFromStream does.
    std::optional<TOwnedFigureList> ReadFigureSection(std::span<const uint8_t> bytes);
    // The first top-level figure, bottom first, named exactly Name; null when none.
    TFigure* FindFigureByName(const std::string& name) const;
    // A copy of the owner data (empty when there is none).
    std::vector<uint8_t> GetCustomStream() const;
    // Size <= 0 (or no buffer) drops the owner data.
    void SetCustomStream(int64_t size, const void* buffer);
    static std::vector<uint8_t> GetFigureCustomStream(const TFigure* figure);
    static void SetFigureCustomStream(TFigure* figure, int64_t size, const void* buffer);

    // ---- clipboard records and block files (DrawingClipboard.cpp) ---------------------------
    // The block of the selected figures' records (document/FigureBlock.h);
    // empty when nothing is selected.
    std::vector<uint8_t> SelectionBlock();
    // The one selected figure when it is closed (pasted figures go inside
    // it), else null.
    TFigure* PasteContainer() const;
    // Reads a figure block whole, then puts its figures in: onto layer
    // LayerIndex (an index outside the layers keeps the layer each names),
    // with fresh names where theirs are taken, selected, or inside
    // Container when one is given. Each raises OnObjectInserted (irPaste)
    // and enters Step when one is given. Damage raises the reader's error
    // and inserts nothing.
    void PasteFigureBlock(std::span<const uint8_t> block, int layerIndex, TFigure* container, TUndoAction* step);
    // Writes the selection as a block file named FileName (several
    // selected figures are grouped first); nothing without a selection.
    void MakeSelectionBlock(const std::string& fileName);
    // Inserts the block file at (X, Y) mm (both -1: the page's centre) on
    // Layer, selected, with an insert step; a damaged file, or one with no
    // figure that can be placed (all of them left out as lying nowhere),
    // shows its message and gives null. A file that cannot be opened raises
    // EFOpenError.
    TFigure* InsertBlockwithFileName(int layer, const std::string& fileName, double x, double y);
    // The number of blocks named Name in the drawing.
    int CountBlock(const std::string& name) const;
    // Marks the selection changed since it was last emptied.
    void MarkSelectionActive()
    {
        selectionActive_ = true;
        selectionChangedMark_ = true;
    }

protected:
    TDrawingHost& host_;

private:
    class TOwnHost;
    class TLoadHost;
    struct TLoadedFile;

    TDrawingModel(std::unique_ptr<TOwnHost> ownHost);
    void construct();
    void buildPenPatterns();
    void SettingsChanged() { host_.SettingsChanged(); }
    void CancelActions() { host_.CancelActions(); }
    void SetCurrentLayer(int index) { host_.SetCurrentLayer(index); }

    // Where a factory puts a figure of Making: its layer when it is one of
    // this drawing, else layer 0; in this drawing.
    TCreation creationOf(const TFigureMaking& making) const;

    // ---- lists -------------------------------------------------------------------------
    // Index of a listed figure, searched from the top down; -1 when not listed.
    int findFigure(const TFigure* figure) const;
    // Every way a figure leaves the figure list counts in listRemovals_: a
    // loop over figures that were listed when it began searches for each one
    // again only once something has left the list meanwhile.
    TOwnedFigureList::iterator eraseListed(TOwnedFigureList::const_iterator at)
    {
        ++listRemovals_;
        return figures_.erase(at);
    }
    bool stillListed(const TFigure* figure, uint64_t removals) const
    {
        return removals == listRemovals_ ? figure != nullptr : findFigure(figure) >= 0;
    }
    // Moves each figure of the list that is still in the drawing, telling
    // OnFigureMoved of each. Moving counts the figures the whole move moves
    // (the list and those moved already); their index entries follow them
    // when MayFollow is set and they are few.
    void moveListed(const TFigureList& figures, double dx, double dy, size_t moving, bool mayFollow = true);
    // MovesBackExactly for a figure that MovesByItsPlace.
    static bool comesBackExactly(const TFigure& figure, double dx, double dy);
    // Layer modes for painting: the mode of a figure's layer, lmVisible for
    // a layer that is not the model's.
    uint8_t layerModeOf(const TFigure* figure) const;
    bool onLayer(const TFigure* figure, int layerIndex) const;
    bool onHiddenLayer(const TFigure* figure) const;
    // The layers Gone leave the drawing: every figure on one of them, at
    // any depth and wherever it is held, and every undo record of one, is
    // moved to Target first.
    void destroyLayers(const std::vector<TLayer*>& gone, TLayer* target);
    // Every record the undo steps keep of a figure's state.
    void forEachUndoSnapshot(const std::function<void(TUndoSnapshot& snapshot)>& visit);
    // After a change of the layers: repaints, tells the host and marks the
    // drawing changed.
    void afterLayerChange();

    // ---- where the figures lie (FigureIndex.h) -----------------------------------------
public:
    // Candidates for a look-up in Rect (a normalised world rectangle), in
    // z-order, the bottom first: every listed figure whose extent or hit
    // test may meet it is among them, grown for hit tests by PenPixels
    // device pixels beyond the indexed pen widths. Each is listed at the
    // place NearPlaces gives at the same position when the answer is made.
    // The index is rebuilt first when the figure list changed or a change
    // it could not follow was signalled.
    const std::vector<TFigure*>& FiguresNear(const TDoubleRect& rect);
    const std::vector<uint32_t>& NearPlaces() const { return nearPlaces_; }
    // The same for a hit test at (X, Y) through the view's mapping: the
    // figures near the point within the hit tests' pixels and the widest
    // indexed pen. Null when the mapping leaves every figure to be asked
    // (an isometric view, a point it cannot take to the device and back).
    const std::vector<TFigure*>* FiguresNearPoint(double x, double y);
    // Whether Figure is still listed at Place (else anywhere in the list).
    bool ListedAt(const TFigure* figure, size_t place) const
    {
        return (place < figures_.size() && figures_[place].get() == figure) || findFigure(figure) >= 0;
    }
    // The widest pen the index holds (device pixels), fresh after FiguresNear.
    int IndexedPenWidth() const { return index_.MaxPenWidth(); }
    // Figures changed in a way the index does not follow: it is rebuilt at
    // the next look-up.
    void FigureIndexStale() { indexFresh_ = false; }
    // Indexes the figures as they are now (a full repaint does, as it looks
    // at every figure anyway).
    void RebuildFigureIndex();
    // The same, keeping the index when it already holds every figure as it
    // lies now (nothing moved behind it): cheaper than building it again.
    void RefreshFigureIndex();

private:
    // The world rectangle a hit test at (X, Y) may reach through the view's
    // mapping (the hit tests' pixels and the widest indexed pen); false
    // when the mapping gives none (FiguresNearPoint).
    bool nearPointRect(double x, double y, TDoubleRect& rect);
    bool figureIndexFresh() const
    {
        return indexFresh_ && indexedCount_ == figures_.size() && indexedRemovals_ == listRemovals_;
    }
    // The figure's extent changed from Old: its index entry follows when the
    // index is fresh.
    void figureMoved(TFigure* figure, const TDoubleRect& oldExtent)
    {
        if (indexFresh_)
            index_.Moved(figure, oldExtent);
    }
    // The click index looks at every figure again at its next look-up (its
    // repaint keeps what still holds), Change runs, and Updated is set.
    template <class Change>
    void changeInPlace(Change& change)
    {
        FigureIndexStale();
        change();
        Updated = true;
    }
    // Whether changing Count figures is cheaper followed entry by entry than
    // by indexing the drawing again (which the full repaint after a large
    // change does anyway).
    bool followsChangeOf(size_t count) const { return figureIndexFresh() && count <= figures_.size() / 8; }

    // ---- undo internals (DrawingUndo.cpp) -----------------------------------------------------
    // False, with nothing changed, when the step cannot be applied any more.
    bool undoStep(TUndoAction& step);
    // The index's grid follows a step that moves every figure by (DX, DY).
    void shiftIndexWith(const TUndoAction& step, bool follow, double dx, double dy);
    // The items of a modify step go back to Records (Old for an undo, New
    // for a redo); an item without a record is moved by (DX, DY).
    void restoreModified(TUndoAction& step, const std::vector<TUndoEntry>& records, bool follow, double dx,
                         double dy);
    void releaseStepClip(TUndoAction& step);
    void attachStepClip(TUndoAction& step);
    bool redoStep(TUndoAction& step);
    // After a step was undone or redone: the line ends it glued anew go
    // back or are glued again, and the figures it took out of the drawing
    // let go of those that stay (noted in the step, for the other way).
    void settleStepGlue(TUndoAction& step, bool undoing);
    // Whether the members each record of a modify step names are in their
    // slots, or aside and free to go back there (Moves is set then; with
    // Apply they go back, and those in their slots now go aside).
    bool membersReturn(TUndoAction& step, const std::vector<TUndoEntry>& records, bool apply, bool& moves);
    bool putMembersBack(TFigure& figure, const TUndoSnapshot& snapshot, bool apply, bool& moves);
    // Step Index could not be undone or redone: it leaves the list, with a
    // message; the steps on either side stay as they are.
    void dropStep(size_t index, bool undoing);
    // Frees the figures set aside that no step of the list names any more
    // (none while steps are being freed: the batch does so as it ends).
    void freeUnnamedAside();
    // Drops Figure from every step of the list, removing steps left empty.
    void purgeFromSteps(TFigure* figure);
    void removeStepAt(size_t index);
    // The figures a figure owns that die with it (a bitmap's clip figure).
    void ownedParts(TFigure* figure, TFigureList& parts) const;
    void freeStepContents(TUndoAction& step);
    // Frees a record a modify step kept.
    void forgetRecord(TMemoryStream* record);
    // FreeUndoAction without freeing what it kept aside (the caller does,
    // once its steps are all freed).
    void freeStep(std::unique_ptr<TUndoAction> step);
    void freeSteps(std::vector<std::unique_ptr<TUndoAction>> steps);
    // Step Index leaves the list (a chain through it joins nothing now).
    std::unique_ptr<TUndoAction> takeStepAt(size_t index);
    void flushDiscarded();
    void queueFlush();
    // Figure, out of its slot, waits aside for the steps that name it.
    void keepAside(std::unique_ptr<TFigure> figure);
    void unlinkFromView(TFigure* figure);
    // What every way out of the model does first: the figure (and what it
    // owns) leaves the selection, the handles, the host's and owner's links,
    // the undo steps and the containers.
    void letGo(TFigure* figure);

    // Copies of the selected figures (Copies makes those of one figure),
    // moved by (DX, DY), inserted selected in one insert step instead of
    // the originals.
    void duplicateSelected(double dx, double dy, const std::function<TOwnedFigureList(TFigure&)>& copies);
    // Whether Copies copies of each of Figures stay within what a command
    // may make; when not, Command says so to the user.
    static bool copiesWithinBudget(const char* command, const TFigureList& figures, uint64_t copies);

    void fillClassCounts(const TFigure* figure);

    // ---- the drawing file (DrawingFile.cpp) ---------------------------------------------------
    // A scratch model that reads a file for Real: its host answers with the
    // settings read so far, its events are logged.
    TDrawingModel(TDrawingHost& host, const TDrawingModel& real);
    void readSections(TStream& in, int sections, TLoadedFile& loaded);
    void commitLoad(TDrawingModel& scratch, TLoadedFile& loaded);
    void nameJoinedFigures();

    // ---- groups (DrawingGroups.cpp) -----------------------------------------------------------
    // Moves the members of a group that a conversion made into Parts; the
    // emptied group is the caller's to free.
    void takeGroupMembers(TFigure& group, TOwnedFigureList& parts);
    // A group's members (nested ones too), which live and die with it.
    void groupMembers(TFigure* group, TFigureList& parts) const;
    // Undo and redo of group and ungroup steps: members move between the
    // figure list and their group; a group undone goes back to the places
    // its members had.
    void handMembersOut(TFigure* group, const std::vector<TUndoEntry>* places);
    // False, with the group left as it is, when none of its members is listed.
    bool takeMembersBack(TFigure* group);
    void undoGroupStep(TUndoAction& step);
    void redoGroupStep(TUndoAction& step);

    std::unique_ptr<TOwnHost> ownHost_;
    TOwnedFigureList figures_;
    uint64_t listRemovals_ = 0;
    TFigureIndex index_;
    bool indexFresh_ = false;
    size_t indexedCount_ = 0;
    uint64_t indexedRemovals_ = 0;
    std::vector<TFigure*> near_;
    std::vector<uint32_t> nearPlaces_;
    std::unordered_map<TFigure*, std::unique_ptr<TFigure>> held_;
    // Members a group replaced in their slots, kept for the steps that name them.
    std::unordered_map<TFigure*, std::unique_ptr<TFigure>> aside_;
    bool sweepingAside_ = false;
    // Set when a figure may have gone aside with no step to name it, or a
    // step or record that named one went.
    bool asideSweepDue_ = false;
    std::vector<std::unique_ptr<TFigure>> discarded_;
    bool flushQueued_ = false;
    std::vector<std::unique_ptr<TLayer>> layers_;
    TFigureList selection_;
    bool selectionActive_ = false;
    bool selectionChangedMark_ = false;
    TFigureList faces_;
    std::deque<std::unique_ptr<TUndoAction>> undoList_;
    int undoIndex_ = 0;
    // While steps out of the list are freed: the figures freed meanwhile.
    struct TFreeBatch;
    int freeBatchDepth_ = 0;
    std::unordered_set<TFigure*> batchFreed_;
    std::vector<std::unique_ptr<TPattern>> penPatterns_;
    std::vector<std::shared_ptr<const TBitmap>> brushPatterns_;
    int mapScale_ = 50;
    bool recordUndo_ = true;
    // Bitmap handles a picture took over (InsertBitmapHandle).
    std::unordered_set<THandle> takenBitmaps_;
};

} // namespace orvane
