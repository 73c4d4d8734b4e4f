#pragma once
// The layer dialog: a small always-on-top tool window listing the drawing's
// layers (name, visible mark, grayed mark) with a menu of layer operations.
// A click in the grid acts on the layer of its row: column 0 makes it
// current, column 1 hides or shows it, column 2 grays it or makes it normal.
//
// The window talks to its own component only (FormAction), never to
// whichever layer dialog was made last. While it is shown, its rows follow
// the drawing's layers whoever changes them (another drawing opened or
// begun, a drop, an import, a macro, a plug-in): a click always acts on
// the layer its row names.

#include "app/Dialogs.h"
#include "widgets/CaptionForm.h"

#include <QPixmap>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QMenu;
class QTableWidget;
class QToolButton;

namespace orvane {

class TQVDrawing;
class TQVRoller;

// Operation codes of TQVLayerDlg::FormAction.
enum TLayerAction : int {
    laNewLayer = 0,
    laDeleteLayer = 1,
    laMergeVisible = 2,
    laMergeAll = 3,
    laFlueInactives = 4,
    laHideInactives = 5,
    laSetCurrent = 6,
    laToggleVisible = 7,
    laToggleGrayed = 8,
    laShowAll = 9,
};

class TLayerD : public TCaptionForm {
    Q_OBJECT
public:
    using TFormAction = std::function<void(int code, const std::string& name, int index)>;

    explicit TLayerD(QWidget* parent = nullptr);
    ~TLayerD() override;

    // Set by the component that owns the window.
    TFormAction FormAction;

    QWidget* Title = nullptr;
    QToolButton* But = nullptr;
    QLabel* ActiveLabel = nullptr;
    QTableWidget* Grid = nullptr;
    QMenu* pMenu = nullptr;
    TQVRoller* Roller = nullptr;
    QPixmap imgVis, imgGrayed;

    // Handlers.
    void ButClick();
    void NewLayer1Click();
    void DeleteLayer1Click(int tag);
    void GridSelectCell(int col, int row);
};

class TQVLayerDlg : public TDlgBase {
    Q_OBJECT
public:
    explicit TQVLayerDlg(QObject* owner = nullptr);
    ~TQVLayerDlg() override;

    // The window is shown.
    bool Visible() const;
    TLayerD* Form() const { return form_.get(); }

    // Stores the drawing and follows its layer changes (Refresh on each).
    void SetCadControl(TCadControl* value) override;
    void Refresh() override;
    // Opened for the first time (and not placed by SetPosition), the window
    // comes up centred on the window of the dialog's owner; later it opens
    // where it was left.
    void Show() override;
    void SetPosition(int left, int top) override;

    // The layer operations of the window (TLayerAction codes).
    void FormAction(int code, const std::string& name, int index);
    // Refills the grid and the current layer's name.
    void FillGrid();

private:
    TQVDrawing* drawing() const;
    // The drawing's layers changed.
    void layersChanged();
    std::unique_ptr<TLayerD> form_;
    QMetaObject::Connection layersWatch_;
    bool busy_ = false;
    bool placed_ = false;
};

} // namespace orvane
