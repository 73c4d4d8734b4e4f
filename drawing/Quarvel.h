#pragma once
// The drawing component: the document with the mouse tools that edit it.
// The view converts every press, move and release on the surface to world
// millimetres (snapped) and hands them to the surface operations here; the
// tool kind (ToolIdx, ToolInfo, ToolData) decides what they do:
//   0 select (handles, figures, rubber band), 1 zoom band, 2 insert a block
//   chosen in a dialog, 3 insert the block file ToolInfo, 4 draw a figure of
//   class ToolInfo, 5 modifier tool ToolInfo (back to 0 after one use),
//   6 insert a bitmap, 7 detail-window band, 8 move all, 9 delete,
//   10 magic wand.
// Figures are created on releases: the first release makes the class's
// tracer, each further release feeds it; the tracer tells when it is
// complete, and a right-button release finishes at once.
//
// The operations are split over Quarvel.cpp (construction, properties,
// tools, trace, status texts), QuarvelMouse.cpp (the surface operations and
// figure creation), QuarvelDrags.cpp (moving the selection, handles and
// everything), QuarvelMenu.cpp (the context menu), QuarvelVerbal.cpp (the
// typed command line), QuarvelKeys.cpp (the key table), QuarvelDrops.cpp
// (dropped files, the GUI event, the status hook) and QuarvelPending.cpp
// (operations that other parts of the program fill in).
//
// Nothing is kept by address across events: the pressed handle is found
// again through its figure's registry id after every rebuild of the handles.

#include "drawing/CadControl.h"
#include "drawing/CommandCall.h"
#include "drawing/QVDrawing.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace orvane {

class TBitmap;
struct TCommandRow;

enum TFileDropStyle : uint8_t { dfsNone, dfsManual, dfsAutomatic };
enum TPopStyle : uint8_t { psStandart, psNone, psCancel };

// The component is what the application's commands drive (TCadControl).
class TQuarvel : public TQVDrawing, public TCadControl {
    Q_OBJECT
public:
    using TCustomCommandEvent = std::function<void(QObject* sender, const std::string& comName)>;
    using TPopClickEvent = std::function<void(QObject* sender, int menuIndex)>;
    using TFigurePopClickEvent = std::function<void(QObject* sender, TFigure* figure, int menuIndex)>;
    using TStatusMessages = std::function<void(QObject* sender, const std::string& status1,
                                               const std::string& status2, const std::string& status3,
                                               const std::string& status4)>;
    using TGUIEvent = std::function<void(QObject* sender, int32_t eventId, int32_t numVal, const std::string& strVal,
                                         double dblVal, bool enabled)>;
    using TMoveByArrowEvent = std::function<void(QObject* sender, double dx, double dy, bool& canMove)>;
    using TKeyStrokeEvent = std::function<void(QObject* sender, uint16_t key, TShiftState shift, bool& canHandle)>;
    using TKeyStrokeEventVB = std::function<void(QObject* sender, uint16_t key, int32_t shift, bool& canHandle)>;
    using TDropFilesEvent =
        std::function<void(QObject* sender, const std::string& fileList, double dropX, double dropY)>;
    // Shows the context menu at a screen point. The default pops it up and
    // returns at once; its items run PopupItemClick when triggered.
    using TPopupHook = std::function<void(QMenu& menu, QPoint screenPos)>;

    // The status notifiers.
    enum : int32_t {
        CursorPositionNotifier = evCursorPosition,
        ObjectDimensionsNotifier = evObjectDimensions,
        StatusMessageNotifier = evSystemMessages
    };
    // Context-menu identifiers (see PopupItemClick).
    enum : int {
        FigureOwnItemsFirst = 20,
        FigureListFirst = 110,
        FigureListLast = 120,
        CustomItemsFirst = 500,
    };

    explicit TQuarvel(QWidget* parent = nullptr);
    ~TQuarvel() override;

    // ---- events --------------------------------------------------------------------
    TCustomCommandEvent OnCustomCommand;
    TPopClickEvent OnPopMenuClicked;
    TFigurePopClickEvent OnFigurePopMenuClicked;
    // Assigning the handler calls it at once.
    void SetOnFileNameChange(TNotifyEvent handler);
    const TNotifyEvent& OnFileNameChange() const { return onFileNameChange_; }
    TStatusMessages OnStatusMessages;
    TNotifyEvent OnRefresh;
    TFigureEvent OnTraceDraw;
    TNotifyEvent OnToolChanged;
    TMoveByArrowEvent OnMoveByArrows;
    TKeyStrokeEvent OnKeyStroke;
    TKeyStrokeEventVB OnKeyStrokeVB;
    TDropFilesEvent OnDropFiles;

    // ---- published properties ---------------------------------------------------------
    // Off: the surface operations do nothing (a press still takes the focus).
    bool MouseCommands = true;
    TPopStyle PopStyle = psStandart;
    // Comma-separated captions of the owner's context-menu items.
    std::string CustomPopItems;
    bool DrawingPop = true;

    // ---- public state -------------------------------------------------------------------
    // Arguments of the numbered commands.
    TColor CurrentColor = 0;
    int32_t CurrentStyle = 0;
    std::string CurrentString;
    bool CurrentFlag = false;
    double CurrentValue = 0;
    std::string CurrentFileName;
    std::string FileExtension = "qvd";
    std::string OpenDialogTitle = "Open Quarvel Drawing";
    std::string OpenDialogFilter = "Quarvel Drawings|*.qvd";
    std::string SaveDialogTitle = "Save Quarvel Drawing";
    std::string SaveDialogFilter = "Quarvel Drawings|*.qvd";
    // Shift or Ctrl extends the selection instead of replacing it.
    bool MultiSelect = true;
    const std::string& ActiveFile() const { return activeFile_; }
    // Stores the name and fires OnFileNameChange.
    void SetActiveFile(const std::string& name);
    // Stores the name only (the host interface's plain write).
    void StoreActiveFile(const std::string& name) { activeFile_ = name; }
    // Replaces how the context menu is shown (tests read it without a modal loop).
    TPopupHook PopupHook;

    // ---- interaction state (read by the host interface and tests) ----------------------------
    TFigure* Tracer() const { return tracer_.get(); }
    int ClickCount() const { return clickCount_; }
    // The handle pressed last, while its figure still shows it.
    TModPoint* ActiveHandle();
    TShiftState LastShift() const { return LastShiftState(); }
    TDoublePoint BandStart() const { return bandStart_; }
    const TFigureClass* CurrentToolClass() const { return currentToolClass_; }
    int FigurePopupLimit() const { return figurePopupLimit_; }
    const std::string& CursorPositionText() const { return cursorPositionText_; }
    const std::string& ObjectDimensionsText() const { return objectDimensionsText_; }
    const std::string& StatusMessageText() const { return statusMessageText_; }
    // The world points of the current component drag.
    TDoublePoint DragStartPoint() const { return dragStartPoint_; }
    TDoublePoint DragLastPoint() const { return dragLastPoint_; }
    bool DragArmed() const { return dragArmed_; }
    bool SkipNextMouseDown() const { return skipNextMouseDown_; }

    // ---- tools -----------------------------------------------------------------------------
    void SetTool(uint8_t kind, const std::string& name, void* data) override;
    void SelectTool(uint8_t kind, const std::string& name) { SetTool(kind, name, nullptr); }
    void ResetToolState() override { clickCount_ = 0; }
    void CancelActions() override;
    void Refresh() override;
    // Refresh even while AutoRefresh is off: the view shows the drawing as
    // it now is (after a macro run or a plug-in verb, which add figures
    // without repainting and may leave AutoRefresh off).
    void RefreshNow();
    void FreeTracer() override;
    // Draws the tracer exclusive-or; a second call erases it.
    void DrawTrace() override;

    // ---- surface operations (world millimetres, snapped) --------------------------------------
    void SurfaceMouseDown(QObject* sender, TMouseButton button, TShiftState shift, double x, double y) override;
    void SurfaceMouseMove(QObject* sender, TShiftState shift, double x, double y) override;
    void SurfaceMouseUp(QObject* sender, TMouseButton button, TShiftState shift, double x, double y) override;
    void SurfaceDblClick(QObject* sender) override;
    void SurfaceDragOver(QObject* sender, int sourceCode, double x, double y, TDragOverState state,
                         bool& accept) override;
    void SurfaceDragDrop(QObject* sender, int sourceCode, double x, double y) override;
    void SurfaceEndDrag(QObject* sender, QObject* target, double x, double y) override;

    // ---- component drags ---------------------------------------------------------------------
    void DragStarted() override;
    void DragMove(double x, double y);
    void EndDrag(double x, double y);

    // ---- context menu ----------------------------------------------------------------------------
    // Builds the menu for the selection and shows it at the world point.
    void DoPopUp(double x, double y);
    // Rebuilds the menu as DoPopUp would, without showing it.
    QMenu& BuildPopupMenu();
    // Runs the item with that identifier.
    void PopupItemClick(int id);
    QMenu* PopupMenu() const { return popMenu_.get(); }

    // ---- what the commands drive -------------------------------------------------------------
    QObject* CadObject() override { return this; }
    void SetCurrentColor(TColor value) override { CurrentColor = value; }
    void SetCurrentStyle(uint8_t value) override { CurrentStyle = value; }
    void SetCurrentString(const std::string& value) override { CurrentString = value; }
    void SetCurrentFlag(bool value) override { CurrentFlag = value; }
    void SetCurrentValue(double value) override { CurrentValue = value; }
    void SetCurrentFileName(const std::string& value) override { CurrentFileName = value; }
    uint8_t GetToolIdx() const override { return ToolIdx; }
    std::string GetToolInfo() const override { return ToolInfo; }
    TEventItem* AddPropertyListener(int32_t id, void* target, TPropertyCallback callback) override
    {
        return TQVPanel::AddPropertyListener(id, target, std::move(callback));
    }
    void RemovePropertyListener(int32_t id, TEventItem* item) override
    {
        TQVPanel::RemovePropertyListener(id, item);
    }
    // Runs command Id of the numbered table (QuarvelCommands.cpp).
    void ExecuteTBCommand(int32_t command) override;

    // ---- file commands (QuarvelFileCommands.cpp) ----
    // Each asks to save changes first where the drawing has them; a Cancel
    // anywhere abandons the command and changes nothing.
    bool CmdNewDrawing();
    void CmdOpenDrawing();
    void CmdOpenDrawingFile(const std::string& fileName);
    void CmdSaveDrawing();
    void CmdSaveAsDrawing();
    void CmdPrintDrawing();
    void CmdPrintDrawingAsWmf();
    void CmdTestPrinter();
    void CmdExportAs();
    void CmdImportDxf();
    // True when the program was told to end.
    bool ExitApplication();
    // True while the drawing has no file name of its own.
    bool IsUnNamed() const;
    // "Drawing" and the next number of the program's drawings.
    static std::string NextDrawingName();

    // ---- commands (other parts of the program fill these in) ---------------------------------
    void ExecuteCustomCommand(const std::string& name) override;

    // ---- the typed command line (QuarvelVerbal.cpp) ----------------------------------------
    // Runs one command ("LINE 10 10 50 40"); what goes wrong is shown in a
    // message box. Every non-empty text ends with Refresh.
    virtual void ExecuteVerbalCommand(const std::string& command);
    // The current point of the command line, in the units typed.
    double LastX = 0, LastY = 0;

    // ---- keys (QuarvelKeys.cpp) -----------------------------------------------------------------
    // A key press (virtual-key code, shift value 1 Shift, 2 Ctrl, 4 Alt):
    // first the tracer's own keys, then OnKeyStroke / OnKeyStrokeVB, then
    // the key table while KeyCommands is on. True when the key was taken.
    bool KeyCommand(uint16_t key, int32_t shift) override;

    // ---- dropped files, the GUI event, the status hook (QuarvelDrops.cpp) ---------------------
    // dfsNone refuses drops; dfsManual hands them to OnDropFiles; otherwise
    // the first file opens (a drawing) or is inserted (a block).
    TFileDropStyle AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(TFileDropStyle value);
    // Files dropped at a surface pixel, in drop order.
    void DropFiles(const std::vector<std::string>& files, TPoint surfacePoint);
    // Assigning the handler calls it at once for every notifier, in the
    // order they were made, with their current values.
    void SetOnGUIEvent(TGUIEvent handler);
    const TGUIEvent& OnGUIEvent() const { return onGUIEvent_; }
    // The status text: notifier 168, then OnStatusMessages.
    void PrintMessage(const std::string& text) override;

    // Repainting the selection paints over the trace as well.
    void ReDrawSelection() override;

protected:
    // Every operation the numbered command table runs passes here with its
    // name and arguments; the default runs it. Owners may watch or replace
    // them (tests record them).
    virtual void RunCommandOperation(const TCommandCall& call, const std::function<void()>& operation);
    void SurfacePainted() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The pressed handle of a figure that leaves is forgotten.
    void FigureLeaving(TFigure* figure) override;

    // Operations the tools and the menu run that belong to the document's
    // operations on the selection, the block files and the document
    // services (QuarvelPending.cpp). Overridable so that owners and tests
    // can see them.
    virtual void RemoveSelectedFigures();
    virtual void MoveSelectedFigures(double dx, double dy);
    virtual void MoveAllFigures(double dx, double dy);
    virtual void OrderSelectedFigures(int how);
    virtual void GroupSelectedFigures();
    virtual void LockSelectedFigures(bool lock);
    virtual void WeldSelectedFigures();
    virtual void DimensionLinesOfSelection(bool create);
    virtual void SelectionBounds(TDoubleRect& rect);
    // The new figure (owned by the document) or null.
    virtual TFigure* InsertBlockFile(int layer, const std::string& fileName, double x, double y);
    virtual TFigure* InsertBitmapFile(int layer, double x, double y, const std::string& fileName);
    virtual TFigure* InsertBitmapCopy(int layer, double x, double y, const TBitmap& bitmap);
    virtual void MagicWand(int layer, double x, double y);
    // The block file a block dialog gave; empty when cancelled.
    virtual std::string ChooseBlockFile();
    // What a dropped drawing or block file does (CmdOpenDrawingFile,
    // InsertBlockwithFileName on the active layer at the drop point).
    virtual void OpenDroppedDrawing(const std::string& fileName);
    virtual void InsertDroppedBlock(const std::string& fileName, double x, double y);
    // A file imported by its name: a dropped DXF file or the typed
    // "IMPORT name" (the import of File > Import, chosen by the extension).
    virtual void ImportFile(const std::string& fileName);

private:
    // The pressed handle, held by its figure's registry id and its place
    // among the figure's handles.
    struct THandleRef {
        THandle Figure = 0;
        size_t Slot = 0;
        uint8_t Kind = 0;
        int Index = 0;
    };
    void setActiveHandle(TModPoint* handle);
    TFigure* figureOf(THandle id) const;

    // Mouse (QuarvelMouse.cpp).
    void startBand(double x, double y);
    void orthogonal(double& x, double& y) const;
    void releaseSelect(TShiftState shift, double x, double y);
    void releaseBand(double x, double y);
    void releaseInsert(TMouseButton button, TShiftState shift, double x, double y);
    void releaseCreate(TMouseButton button, TShiftState shift, double x, double y);
    void finishTracerFigure(TShiftState shift);
    const TFigureClass* toolClass() const;
    bool pressHandle(TMouseButton button, double& x, double& y);

    // Drags (QuarvelDrags.cpp).
    void handleDragMove(double x, double y);
    void handleDragEnd(double x, double y);
    std::unique_ptr<TFigure> rectangleTracer(const TDoubleRect& rect) const;

    // The command line, the keys and drops without their guards.
    void runVerbalCommand(const std::string& text);
    bool runKeyCommand(uint16_t key, int32_t shift);
    bool keyTable(uint16_t key, int32_t shift);
    void runDropFiles(const std::vector<std::string>& files, TPoint surfacePoint);
    // The listener on every notifier of the component.
    void listenToGUIEvents();
    void stopListeningToGUIEvents();

    // File commands (QuarvelFileCommands.cpp).
    bool saveThroughDialog();
    bool saveChangesFirst(bool exiting);
    bool mayOverwrite(const std::string& fileName);
    void openFile(const std::string& fileName);
    // Imports File as the kind its name says (".dxf": DXF; the drawing's
    // own extension: another drawing); a name that says neither goes by
    // FilterIndex of the import dialog (2: DXF, else a drawing).
    void importFile(const std::string& fileName, int filterIndex);

    // The numbered command table (QuarvelCommands.cpp): the row of a
    // number, or null for a number that does nothing here.
    static const TCommandRow* commandRow(int32_t command);
    // Commands with a question first.
    bool askPageSide(const char* caption, double current, double& value);
    void pageSideCommand(bool width);
    void gridStepCommand();
    void mapScaleCommand();
    void offsetSelectionCommand();
    void makeBlockCommand();

    // Trace and status texts (Quarvel.cpp).
    void showTrace();
    void eraseTrace();
    void updateCursorText(double x, double y);
    void updateSegmentTexts(const TDoublePoint& from, double x, double y);
    void setStatus(int32_t id, std::string& field, std::string text);
    void fireStatus();

    std::unique_ptr<TFigure> tracer_;
    bool traceShown_ = false;
    int clickCount_ = 0;
    THandleRef activeHandle_;
    TDoublePoint bandStart_;
    const TFigureClass* currentToolClass_ = nullptr;
    int figurePopupLimit_ = 0;
    std::string cursorPositionText_, objectDimensionsText_, statusMessageText_;
    std::string activeFile_;
    TNotifyEvent onFileNameChange_;
    std::unique_ptr<QMenu> popMenu_;
    TFileDropStyle acceptFiles_ = dfsNone;
    TGUIEvent onGUIEvent_;
    // The component's subscriptions: engine id and item, in list order.
    std::vector<std::pair<TEventEngine*, TEventItem*>> guiListeners_;

    // Drag state of the component (one drag at a time).
    bool dragArmed_ = false;
    bool skipNextMouseDown_ = false;
    bool firstDragMove_ = false;
    TDoublePoint dragStartPoint_;
    TDoublePoint dragLastPoint_;
};

} // namespace orvane
