#pragma once
// The Customize dialog: which tool bars exist and show, which commands each
// tool bar and each menu (command list) holds, in which order, with which
// captions, group marks and glyphs. It changes the GUI component's lists
// directly; the component rebuilds its menus and bars again after the
// dialog has closed (TCadInterface::Customize).
//
// Commands are dragged from the command list onto the item lists, onto the
// program's own tool bars (the command goes where it is dropped) and onto
// the titles of the main menu (the command ends that menu) with the
// dialog's own MIME type; a bar or menu shows a dropped command at once. The payload names this dialog (a random token) and
// a row; anything else, and items dragged out of the item lists, is refused.

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QMimeData;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace orvane {

class TCadInterface;
class TCommandInstance;
class TCommandList;
class TQuarvCommand;
class TToolbarDef;

// A command dragged out of the command list.
inline constexpr char CustomizeCommandMime[] = "application/x-orvane-customize-command";
// An item dragged out of a tool bar or menu item list (never accepted).
inline constexpr char CustomizeItemMime[] = "application/x-orvane-customize-item";

// A list of the dialog: drag source and target through callbacks.
class TCustomizeList : public QListWidget {
    Q_OBJECT
public:
    explicit TCustomizeList(QWidget* parent = nullptr);
    // The data a drag of Row carries (null: no drag).
    std::function<QMimeData*(int row)> MakeMime;
    // Whether a drop of Data is taken here.
    std::function<bool(const QMimeData* data)> Accepts;
    std::function<void(const QMimeData* data)> Dropped;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TfrmCustom : public QDialog {
    Q_OBJECT
public:
    TfrmCustom(TCadInterface& gui, QWidget* parent = nullptr);
    ~TfrmCustom() override;

    // ---- the parts, for the program's tests
    QListWidget* Categories() const { return lbCat_; }
    TCustomizeList* CommandList() const { return lbCom_; }
    QTabWidget* Pages() const { return pages_; }
    QListWidget* ToolbarList() const { return lbToolBars_; }
    TCustomizeList* ToolbarItems() const { return lbTbCom_; }
    QListWidget* MenuList() const { return lbMenus_; }
    TCustomizeList* MenuItems() const { return lbMnCom_; }
    QPushButton* NewToolbarButton() const { return newTB_; }
    QPushButton* NewMenuButton() const { return newMn_; }
    QToolButton* UpButton(int page) const { return page == 0 ? sc1_ : sc3_; }
    QToolButton* DownButton(int page) const { return page == 0 ? sc2_ : sc4_; }
    // Pop-up A (tool bar and menu lists) and B (item lists), and entries by text.
    QMenu* PopupA() const { return popupA_; }
    QMenu* PopupB() const { return popupB_; }
    QAction* Entry(QMenu* menu, const QString& text) const;

    // The instance the item-list pop-up acts on (null: none), and the
    // command shown in a command row.
    TCommandInstance* CurrentItem() const;
    TQuarvCommand* CommandAt(int row) const;
    // What a drag of the command row Row carries (the caller owns it).
    QMimeData* CommandMimeData(int row) const;
    // The preview strips of the drop-down controls (92 × 144).
    const QImage& PreviewPicture() const { return preview_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void fillCommands();
    void fillToolbars();
    void fillMenus();
    void fillToolbarItems();
    void fillMenuItems();
    TToolbarDef* selectedToolbar() const;
    int selectedToolbarIndex() const;
    TCommandList* selectedMenu() const;
    bool ownCommandDrag(const QMimeData* data) const;
    TQuarvCommand* draggedCommand(const QMimeData* data) const;
    void toolbarDrop(const QMimeData* data);
    void menuDrop(const QMimeData* data);
    // Command onto tool bar Index before item At (-1: at the end), or onto
    // the menu List; the bar or menu is rebuilt at once. False when refused.
    bool dropOnToolbar(int index, TQuarvCommand* command, int at);
    bool dropOnMenu(TCommandList* list, TQuarvCommand* command);
    // The program's own bars and menu bar take the dialog's drags while it
    // is open.
    void watchBars();
    void unwatchBars();
    int definitionOf(const QWidget* bar) const;
    TCommandList* menuAt(QMenuBar* bar, const QPoint& pos) const;
    int insertionAt(const TToolbarDef& def, const QWidget* bar, const QPoint& pos) const;
    void newToolbar();
    void newMenu();
    void moveItem(int page, int step);
    void popupAOpening();
    void changeBarCaption();
    void deleteEntry();
    void popupBOpening();
    void toggleGroup();
    void changeItemCaption();
    void copyImage();
    void pasteImage();
    void clearImage();
    void removeCommand();
    void repaintItems();
    void refuse(const std::string& text);
    void setCurrent(TCommandInstance* instance) { current_ = instance; }
    void makePreview();

    TCadInterface& gui_;
    uint64_t token_ = 0;
    bool shown_ = false;
    bool closed_ = false;
    TCommandInstance* current_ = nullptr; // checked against the lists before use
    std::vector<TQuarvCommand*> shownCommands_;
    std::vector<TCommandList*> menus_;
    QImage preview_;
    // The bars watched for drops, with whether each took drops before.
    std::vector<std::pair<QPointer<QWidget>, bool>> watched_;

    QListWidget* lbCat_ = nullptr;
    TCustomizeList* lbCom_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QListWidget* lbToolBars_ = nullptr;
    TCustomizeList* lbTbCom_ = nullptr;
    QPushButton* newTB_ = nullptr;
    QToolButton* sc1_ = nullptr;
    QToolButton* sc2_ = nullptr;
    QListWidget* lbMenus_ = nullptr;
    TCustomizeList* lbMnCom_ = nullptr;
    QPushButton* newMn_ = nullptr;
    QToolButton* sc3_ = nullptr;
    QToolButton* sc4_ = nullptr;
    QMenu* popupA_ = nullptr;
    QMenu* popupB_ = nullptr;
    QAction* mnChangeCap_ = nullptr;
    QAction* mnRemove_ = nullptr;
    QAction* mnGrp_ = nullptr;
    QAction* changeCaption1_ = nullptr;
    QAction* mnBmp1_ = nullptr;
    QAction* mnBmp2_ = nullptr;
    QAction* mnBmp3_ = nullptr;
    QAction* mnBmp4_ = nullptr;
    QAction* removeCommand1_ = nullptr;
};

// Shows the dialog on Gui modally (what the program hands to
// TCadInterface::CustomizeDialog).
void ShowCustomizeDialog(TCadInterface& gui);

} // namespace orvane
