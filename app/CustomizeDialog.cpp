/*
 * Lets the user rearrange the program's tool bars and menus: commands are dragged from a
 * categorised list into a bar or menu, and the items there are moved, renamed, given pictures or
 * removed. Edits go straight into the structures held by TCadInterface, and the lists are then
 * refilled from them. List rows serve as indexes into those structures, so the two must stay in
 * the same order, and stored pointers are looked up again in the live structures before use. Drags
 * carry a per-dialog token and a row number. While the dialog is open, an event filter on the
 * program's own bars takes the same drags, and closing the dialog takes the filter off again.
 */
#include "app/CustomizeDialog.h"

#include "app/CadInterface.h"
#include "app/Commands.h"
#include "drawing/Guard.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "widgets/CommandMenu.h"
#include "widgets/MenuPaint.h"
#include "widgets/ToolButtons.h"

#include <QDrag>
#include <QEventLoop>
#include <QMenuBar>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <exception>
#include <random>

namespace orvane {

namespace {

// Runs a GUI entry point: what escapes is shown, never passed to the event loop.
template <typename F>
void guarded(F&& f)
{
    Guarded(std::forward<F>(f), "Customize");
}

// Rows are drawn without mnemonic handling, where an ampersand would appear as a character. Every
// one is removed, so "&Open" becomes "Open" and a doubled "&&" vanishes too.
QString stripAmpersands(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.remove(QLatin1Char('&'));
    return s;
}

// Which picture a row shows at its right end: a preview strip (0-5), the
// drop-down triangle, or nothing.
constexpr int NoMark = -1;
// One past the last strip number. The row painter tells a strip from the triangle by Mark <
// TriangleMark, so a further strip needs this value raised and the preview image made taller.
constexpr int TriangleMark = 6;

// The numbers 0 to 5 are positions in the image that makePreview draws: strip n starts at pixel
// row 24 * n, so the order here and there must agree. The first matching type wins, and a null
// command gets no mark.
int markOf(const TQuarvCommand* command)
{
    if (!command)
        return NoMark;
    if (dynamic_cast<const TQVBrushStyleCommand*>(command))
        return 0;
    if (dynamic_cast<const TQVPenStyleCommand*>(command))
        return 1;
    if (dynamic_cast<const TQVPenWidthCommand*>(command))
        return 2;
    if (dynamic_cast<const TQVRowStyleCommand*>(command))
        return 3;
    if (dynamic_cast<const TQVFontNameCommand*>(command))
        return 4;
    if (dynamic_cast<const TQVTextSizeCommand*>(command))
        return 5;
    if (dynamic_cast<const TQVColorCommand*>(command) || dynamic_cast<const TQVOptionsCommand*>(command)
        || dynamic_cast<const TCommandList*>(command))
        return TriangleMark;
    return NoMark;
}

// What one row shows, gathered afresh at each paint. Glyph is borrowed from the command or item.
// The callbacks fill this by position, so the order of the fields matters. Valid stays false when
// the row has nothing behind it.
struct TRowLook {
    QString Text;
    const TBitmap* Glyph = nullptr;
    int Mark = NoMark;
    bool BeginGroup = false;
    bool Valid = false;
};

// Draws the rows of the command and item lists: glyph on white, caption,
// group line, and the preview strip or triangle at the right.
class TRowDelegate : public QStyledItemDelegate {
public:
    // Only the pointer to the preview is kept, so the image must stay where it is; the dialog
    // passes its own member. A view does not own its delegate, so the list is given as parent to
    // delete it.
    TRowDelegate(std::function<TRowLook(int row)> look, const QImage* preview, bool itemList, QObject* parent)
        : QStyledItemDelegate(parent), look_(std::move(look)), preview_(preview), itemList_(itemList)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        (void)option;
        // The height equals that of a preview strip, so strips are drawn unscaled. The width is
        // nominal: paint clips each row to the viewport itself.
        return {1, 24};
    }

    // The row's content comes from the look callback and not from the list item's text. A changed
    // caption, glyph or group flag therefore shows after a plain repaint of the viewport.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TRowLook row = look_(index.row());
        // The row ends where the list's visible area does.
        QRect r = option.rect;
        if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            r.setRight(std::min(r.right(), view->viewport()->width() - 1));
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        // A row whose command or item is gone keeps just its background. The early return still
        // has to balance the save above.
        if (!row.Valid) {
            p->restore();
            return;
        }
        // Without a glyph the text starts 2 pixels in. With one it starts at 22: the margin of 2,
        // 16 for the glyph and a gap of 4.
        int textLeft = r.left() + 2;
        if (row.Glyph && !row.Glyph->Empty()) {
            p->fillRect(QRect(r.left() + 2, r.top() + 4, 16, 16), Qt::white);
            p->drawImage(QPoint(r.left() + 2, r.top() + 4), TransparentGlyph(*row.Glyph).Image());
            textLeft = r.left() + 22;
        }
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        // The text stops where the picture at the right end begins.
        const int textRight = row.Mark == NoMark ? r.right() : row.Mark == TriangleMark ? r.right() - 11
                                                                                        : r.right() - 92;
        // In a row 192 pixels wide with a strip, right() is 191 and the text ends at 191 - 92 =
        // 99; after a glyph that leaves 99 - 22 = 77 pixels. The max keeps the width from going
        // negative in a very narrow list.
        p->drawText(QRect(textLeft, r.top() + 4, std::max(0, textRight - textLeft), r.height() - 4),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, row.Text);
        if (itemList_ && row.BeginGroup) {
            p->setPen(Qt::black);
            p->drawLine(r.left(), r.top(), r.right(), r.top());
        }
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to end the strip
        // flush with the row. Mark 2, for example, copies the image rows 48 to 71.
        if (row.Mark >= 0 && row.Mark < TriangleMark && preview_) {
            p->drawImage(QRect(r.right() + 1 - 92, r.top(), 92, r.height()), *preview_,
                         QRect(0, 24 * row.Mark, 92, std::min(24, r.height())));
        } else if (row.Mark == TriangleMark) {
            // A triangle pointing right, 4 pixels wide and 8 high, around the middle of a 24-pixel
            // row. It begins 10 pixels before the row's end, just past where the text was stopped.
            const int right = r.right() + 1;
            const QPoint corners[] = {{right - 10, r.top() + 8}, {right - 6, r.top() + 12}, {right - 10, r.top() + 16}};
            p->setPen(Qt::black);
            p->setBrush(Qt::black);
            p->drawPolygon(corners, 3);
        }
        p->restore();
    }

private:
    std::function<TRowLook(int row)> look_;
    const QImage* preview_;
    bool itemList_;
};

// The token ties a drag to the dialog that started it. A row number from another run of the dialog
// could mean a different command, and the differing token makes draggedCommand refuse it.
uint64_t newToken()
{
    std::random_device device;
    return (uint64_t(device()) << 32) ^ uint64_t(device()) ^ 1;
}

// "<token in hex>:<row>" read back; false for anything else.
bool parsePayload(const QByteArray& bytes, uint64_t& token, int& row)
{
    // A 64-bit token has at most 16 hex digits. The row is held to 9 digits, so the largest,
    // 999999999, still fits an int.
    const int colon = bytes.indexOf(':');
    if (colon <= 0 || colon > 16 || bytes.size() - colon - 1 <= 0 || bytes.size() - colon - 1 > 9)
        return false;
    const char* begin = bytes.constData();
    // from_chars stops at the first character it cannot use, so the end pointer is checked as
    // well: "12g:3" stops at the g and is refused.
    auto first = std::from_chars(begin, begin + colon, token, 16);
    if (first.ec != std::errc() || first.ptr != begin + colon)
        return false;
    const char* rowBegin = begin + colon + 1;
    const char* end = begin + bytes.size();
    // The number must reach the end of the data, which also refuses a payload with a third part
    // such as "2f:3:1". A minus sign does parse here, so the row is tested for being negative.
    auto second = std::from_chars(rowBegin, end, row, 10);
    return second.ec == std::errc() && second.ptr == end && row >= 0;
}

// Token 0x2f and row 3 give "2f:3". Keep this in step with parsePayload, which reads it back.
QByteArray payload(uint64_t token, int row)
{
    return QByteArray::number(qulonglong(token), 16) + ':' + QByteArray::number(row);
}

// Does nothing when either index is out of range, so a list shorter than its partner is left as it
// is.
template <typename T>
void swapAt(std::vector<T>& list, size_t a, size_t b)
{
    if (a < list.size() && b < list.size())
        std::swap(list[a], list[b]);
}

} // namespace

// ---- the lists ----------------------------------------------------------------------------------

TCustomizeList::TCustomizeList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    // Allows both directions as a default; the dialog turns dropping off again for the command
    // list, which is a source only.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Replaces the view's own drag so that the data comes from MakeMime instead of the list's model.
// An empty callback, no current row or null data means no drag starts.
void TCustomizeList::startDrag(Qt::DropActions)
{
    if (!MakeMime || currentRow() < 0)
        return;
    QMimeData* data = MakeMime(currentRow());
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data. The exec call below returns only when the drag
    // has ended.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// The base class is not called in the three drag handlers, so the view's own handling of dropped
// rows never runs. What happens on a drop is left to the Dropped callback.
void TCustomizeList::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts && Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCustomizeList::dragMoveEvent(QDragMoveEvent* event)
{
    if (Accepts && Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCustomizeList::dropEvent(QDropEvent* event)
{
    // Asked again at the drop, since the answer depends on the dialog's current selection and
    // command list and not on what an earlier move event was told.
    if (!Accepts || !Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted before the callback runs, because the callback may open a message box or throw into
    // the guard, and the drag's outcome should not depend on that.
    event->acceptProposedAction();
    if (Dropped)
        guarded([&] { Dropped(event->mimeData()); });
}

// ---- the dialog ---------------------------------------------------------------------------------

TfrmCustom::TfrmCustom(TCadInterface& gui, QWidget* parent) : QDialog(parent), gui_(gui), token_(newToken())
{
    setWindowTitle("Customize");
    setObjectName("frmCustom");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(368, 400);
    // The row delegates made below keep a pointer to this image, so it is drawn before any row can
    // be painted.
    makePreview();

    auto* catLabel = new QLabel("Categories", this);
    catLabel->move(13, 7);
    lbCat_ = new QListWidget(this);
    lbCat_->setObjectName("lbCat");
    lbCat_->setGeometry(12, 25, 137, 133);

    auto* comLabel = new QLabel("Commands", this);
    comLabel->move(157, 7);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setDocumentMode(true);
    pages_->setGeometry(15, 170, 340, 193);
    auto* barsPage = new QWidget;
    auto* menusPage = new QWidget;
    pages_->addTab(barsPage, "ToolBars");
    pages_->addTab(menusPage, "Menus");

    // Made after the pages so that it lies above their tab row's free end.
    lbCom_ = new TCustomizeList(this);
    lbCom_->setObjectName("lbCom");
    lbCom_->setGeometry(156, 25, 194, 166);
    // Undoes what the list's constructor allows: commands leave this list but nothing is dropped
    // into it.
    lbCom_->setAcceptDrops(false);

    auto arrow = [](QWidget* page, Qt::ArrowType type, int x, int y) {
        auto* b = new QToolButton(page);
        b->setArrowType(type);
        b->setGeometry(x, y, 20, 20);
        return b;
    };

    lbToolBars_ = new QListWidget(barsPage);
    lbToolBars_->setObjectName("lbToolBars");
    lbToolBars_->setGeometry(6, 7, 121, 120);
    lbTbCom_ = new TCustomizeList(barsPage);
    lbTbCom_->setObjectName("lbTbCom");
    lbTbCom_->setGeometry(136, 7, 161, 147);
    newTB_ = new QPushButton("New ToolBar", barsPage);
    newTB_->setGeometry(7, 133, 121, 22);
    sc1_ = arrow(barsPage, Qt::UpArrow, 304, 8);
    sc2_ = arrow(barsPage, Qt::DownArrow, 304, 136);

    lbMenus_ = new QListWidget(menusPage);
    lbMenus_->setObjectName("lbMenus");
    lbMenus_->setGeometry(6, 7, 121, 120);
    lbMnCom_ = new TCustomizeList(menusPage);
    lbMnCom_->setObjectName("lbMnCom");
    lbMnCom_->setGeometry(136, 7, 161, 147);
    newMn_ = new QPushButton("New Menu", menusPage);
    newMn_->setGeometry(6, 133, 122, 22);
    sc3_ = arrow(menusPage, Qt::UpArrow, 304, 8);
    sc4_ = arrow(menusPage, Qt::DownArrow, 304, 136);

    for (QListWidget* list : {lbCat_, lbToolBars_, lbMenus_})
        list->setSelectionMode(QAbstractItemView::SingleSelection);

    // Row drawing.
    lbCom_->setItemDelegate(new TRowDelegate(
        [this](int row) {
            // CommandAt returns null for a row whose command has been deleted. The look then keeps
            // Valid false and the row is painted blank.
            TRowLook look;
            if (TQuarvCommand* c = CommandAt(row)) {
                look = {stripAmpersands(c->Name), c->Glyph.get(), markOf(c), false, true};
            }
            return look;
        },
        &preview_, false, lbCom_));
    // Builds the callback for either item list. The selected bar or menu is looked up at each
    // paint and the row checked against its items, so a row left from an earlier selection cannot
    // index past the end.
    auto itemLook = [this](bool menus) {
        return [this, menus](int row) {
            TRowLook look;
            const std::vector<std::unique_ptr<TCommandInstance>>* items = nullptr;
            if (menus) {
                if (TCommandList* list = selectedMenu())
                    items = &list->Items;
            } else if (TToolbarDef* def = selectedToolbar()) {
                items = &def->Items;
            }
            if (items && row >= 0 && size_t(row) < items->size()) {
                const TCommandInstance& i = *(*items)[size_t(row)];
                look = {stripAmpersands(i.Caption), i.Glyph.get(), markOf(i.Command), i.BeginGroup, true};
            }
            return look;
        };
    };
    lbTbCom_->setItemDelegate(new TRowDelegate(itemLook(false), &preview_, true, lbTbCom_));
    lbMnCom_->setItemDelegate(new TRowDelegate(itemLook(true), &preview_, true, lbMnCom_));

    // Dragging: commands out of the command list; items out of the item
    // lists (refused everywhere, as their own type says).
    lbCom_->MakeMime = [this](int row) { return CommandMimeData(row); };
    auto itemMime = [this](int list) {
        return [this, list](int row) {
            auto* data = new QMimeData;
            // The extra part is 0 for the tool bar list and 1 for the menu list. With it the
            // payload has three parts, a form that parsePayload does not accept.
            data->setData(CustomizeItemMime, payload(token_, row) + ':' + QByteArray::number(list));
            return data;
        };
    };
    lbTbCom_->MakeMime = itemMime(0);
    lbMnCom_->MakeMime = itemMime(1);
    // Besides a drag of this dialog's own, there must be a selected bar or menu to receive the
    // command.
    lbTbCom_->Accepts = [this](const QMimeData* data) { return ownCommandDrag(data) && selectedToolbar(); };
    lbMnCom_->Accepts = [this](const QMimeData* data) { return ownCommandDrag(data) && selectedMenu(); };
    lbTbCom_->Dropped = [this](const QMimeData* data) { toolbarDrop(data); };
    lbMnCom_->Dropped = [this](const QMimeData* data) { menuDrop(data); };

    // Clicks.
    connect(lbCat_, &QListWidget::currentRowChanged, this, [this](int) { guarded([&] { fillCommands(); }); });
    connect(lbToolBars_, &QListWidget::currentRowChanged, this,
            [this](int) { guarded([&] { fillToolbarItems(); }); });
    connect(lbMenus_, &QListWidget::currentRowChanged, this, [this](int) { guarded([&] { fillMenuItems(); }); });
    // The signal comes for any change to a list item, not just its check box. Code that alters a
    // row's text blocks it, so that this handler runs for the user's clicks.
    connect(lbToolBars_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lbToolBars_->row(item);
        if (row >= 0 && size_t(row) < gui_.Toolbars().size())
            gui_.Toolbars()[size_t(row)]->Visible = item->checkState() == Qt::Checked;
    });
    // A press of any mouse button counts. A right click thus makes the item current before the
    // context menu opens, and popupBOpening can read its state.
    connect(lbTbCom_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        const int row = lbTbCom_->row(item);
        TToolbarDef* def = selectedToolbar();
        if (def && row >= 0 && size_t(row) < def->Items.size())
            setCurrent(def->Items[size_t(row)].get());
    });
    connect(lbMnCom_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        const int row = lbMnCom_->row(item);
        TCommandList* list = selectedMenu();
        if (list && row >= 0 && size_t(row) < list->Items.size())
            setCurrent(list->Items[size_t(row)].get());
    });
    connect(newTB_, &QPushButton::clicked, this, [this] { guarded([&] { newToolbar(); }); });
    connect(newMn_, &QPushButton::clicked, this, [this] { guarded([&] { newMenu(); }); });
    // The first argument is the page, 0 for tool bars and 1 for menus; the second is the step, -1
    // up and 1 down.
    connect(sc1_, &QToolButton::clicked, this, [this] { guarded([&] { moveItem(0, -1); }); });
    connect(sc2_, &QToolButton::clicked, this, [this] { guarded([&] { moveItem(0, 1); }); });
    connect(sc3_, &QToolButton::clicked, this, [this] { guarded([&] { moveItem(1, -1); }); });
    connect(sc4_, &QToolButton::clicked, this, [this] { guarded([&] { moveItem(1, 1); }); });

    // Pop-up menus.
    popupA_ = new QMenu(this);
    mnChangeCap_ = popupA_->addAction("Change Caption");
    popupA_->addSeparator();
    mnRemove_ = popupA_->addAction(" Delete Item");
    connect(mnChangeCap_, &QAction::triggered, this, [this] { guarded([&] { changeBarCaption(); }); });
    connect(mnRemove_, &QAction::triggered, this, [this] { guarded([&] { deleteEntry(); }); });

    popupB_ = new QMenu(this);
    mnGrp_ = popupB_->addAction("Begin Group");
    mnGrp_->setCheckable(true);
    popupB_->addSeparator();
    changeCaption1_ = popupB_->addAction("Change Caption");
    popupB_->addSeparator();
    mnBmp1_ = popupB_->addAction("Assign Image");
    mnBmp2_ = popupB_->addAction("Copy Image");
    mnBmp3_ = popupB_->addAction("Paste Image");
    mnBmp4_ = popupB_->addAction("Clear Image");
    popupB_->addSeparator();
    removeCommand1_ = popupB_->addAction("Remove Command");
    connect(mnGrp_, &QAction::triggered, this, [this] { guarded([&] { toggleGroup(); }); });
    connect(changeCaption1_, &QAction::triggered, this, [this] { guarded([&] { changeItemCaption(); }); });
    connect(mnBmp2_, &QAction::triggered, this, [this] { guarded([&] { copyImage(); }); });
    connect(mnBmp3_, &QAction::triggered, this, [this] { guarded([&] { pasteImage(); }); });
    connect(mnBmp4_, &QAction::triggered, this, [this] { guarded([&] { clearImage(); }); });
    connect(removeCommand1_, &QAction::triggered, this, [this] { guarded([&] { removeCommand(); }); });

    // The opening method runs first so that the entries are enabled and checked for the current
    // item before they are shown. The position arrives in viewport coordinates, as for any scroll
    // area, and is mapped from the viewport and not from the list.
    auto popup = [this](QListWidget* list, QMenu* menu, void (TfrmCustom::*opening)()) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list, menu, opening](const QPoint& at) {
            guarded([&] { (this->*opening)(); });
            menu->popup(list->viewport()->mapToGlobal(at));
        });
    };
    popup(lbToolBars_, popupA_, &TfrmCustom::popupAOpening);
    popup(lbMenus_, popupA_, &TfrmCustom::popupAOpening);
    popup(lbTbCom_, popupB_, &TfrmCustom::popupBOpening);
    popup(lbMnCom_, popupB_, &TfrmCustom::popupBOpening);
    lbCat_->setContextMenuPolicy(Qt::NoContextMenu);
    lbCom_->setContextMenuPolicy(Qt::NoContextMenu);
}

TfrmCustom::~TfrmCustom()
{
    // Covers a dialog destroyed without passing through done, which would leave the bars accepting
    // drops. After a normal close the list of watched bars is empty and this does nothing.
    unwatchBars();
}

// Finds an entry by its exact text, including any leading space, as in " Delete Item". Returns
// null when there is none.
QAction* TfrmCustom::Entry(QMenu* menu, const QString& text) const
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Draws six small pictures of combo boxes below one another, each 92 by 24 pixels, which gives the
// height of 144. The item rows copy the strip that markOf names.
void TfrmCustom::makePreview()
{
    preview_ = QImage(92, 144, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    QPainter p(&preview_);
    QFont font("Arial");
    font.setPixelSize(11);
    p.setFont(font);
    // The four kinds stand in the order of the strip numbers 0 to 3 in markOf. The samples array
    // runs parallel to it.
    const TStyleKind kinds[] = {TStyleKind::BrushStyle, TStyleKind::PenStyle, TStyleKind::PenWidth,
                                TStyleKind::RowStyle};
    const int samples[] = {6, 1, 2, 3};
    for (int k = 0; k < 6; ++k) {
        // A one-pixel outline adds a pixel to each dimension, so this box covers 92 by 22 pixels.
        // One white row remains above and below it within the 24-pixel strip.
        const QRect box(0, 24 * k + 1, 91, 21);
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::white);
        p.drawRect(box);
        // The sample area spans columns 3 to 71, and the drop button begins at column 75.
        const QRect inner(box.left() + 3, box.top() + 3, box.width() - 22, box.height() - 5);
        if (k < 4) {
            // The clip keeps a sample from running into the frame or the button. The restore below
            // lifts it again for the next strip.
            p.save();
            p.setClipRect(inner);
            TStyleCombo::DrawSample(p, kinds[k], samples[k], inner);
            p.restore();
        } else {
            p.setPen(Qt::black);
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, k == 4 ? "Arial" : "80");
        }
        // The drop button.
        const QRect button(box.right() - 15, box.top() + 1, 15, box.height() - 1);
        p.fillRect(button, QColor(192, 192, 192));
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        const int cx = button.center().x() + 1, cy = button.center().y() + 1;
        const QPoint arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        p.drawPolygon(arrow, 3);
    }
}

// ---- filling --------------------------------------------------------------------------------------

void TfrmCustom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event also comes when the window is restored after being minimised. Filling the lists
    // again then would throw away the user's selections.
    if (!shown_) {
        shown_ = true;
        guarded([&] { FormShow(); });
        // Commands dragged from the list are taken by the program's own
        // bars and menus too.
        watchBars();
    }
}

void TfrmCustom::FormShow()
{
    current_ = nullptr;
    {
        // Blocked because setting the row would call fillCommands through the signal, and it is
        // called once below anyway.
        const QSignalBlocker quiet(lbCat_);
        lbCat_->clear();
        for (const std::string& name : gui_.Categories)
            lbCat_->addItem(QString::fromStdString(name));
        // This entry is recognised by being the last row. With four categories they take rows 0 to
        // 3 and this one is row 4.
        lbCat_->addItem("All Commands");
        lbCat_->setCurrentRow(0);
    }
    fillCommands();
    fillToolbars();
    fillMenus();
}

// Rebuilds shownCommands_ and the list together: row n of the list is element n of the vector.
// Categories are matched by row number, so a command whose category has no row appears just under
// the last entry.
void TfrmCustom::fillCommands()
{
    shownCommands_.clear();
    const int row = lbCat_->currentRow();
    const bool all = row == lbCat_->count() - 1;
    for (const auto& command : gui_.Commands())
        if (all || command->Category == row)
            shownCommands_.push_back(command.get());
    lbCom_->clear();
    for (TQuarvCommand* command : shownCommands_) {
        auto* item = new QListWidgetItem(QString::fromStdString(command->Name));
        item->setSizeHint(QSize(0, 24));
        lbCom_->addItem(item);
    }
}

// The stored pointer is only compared with the commands still held, never followed, so a deleted
// command gives null instead of a dangling pointer.
TQuarvCommand* TfrmCustom::CommandAt(int row) const
{
    if (row < 0 || size_t(row) >= shownCommands_.size())
        return nullptr;
    TQuarvCommand* command = shownCommands_[size_t(row)];
    // Only a command the component still holds.
    for (const auto& c : gui_.Commands())
        if (c.get() == command)
            return command;
    return nullptr;
}

void TfrmCustom::fillToolbars()
{
    {
        const QSignalBlocker quiet(lbToolBars_);
        lbToolBars_->clear();
        for (const auto& def : gui_.Toolbars()) {
            auto* item = new QListWidgetItem(QString::fromStdString(def->Name));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A bar that has been built answers for itself, otherwise the stored flag counts.
            // isHidden tells whether the bar itself was hidden, so a bar does not lose its tick
            // because its window is not on screen.
            const bool visible = def->ToolBar ? !def->ToolBar->isHidden() : def->Visible;
            item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
            lbToolBars_->addItem(item);
        }
        if (lbToolBars_->count() > 0)
            lbToolBars_->setCurrentRow(0);
    }
    fillToolbarItems();
}

void TfrmCustom::fillMenus()
{
    // menus_ holds the command lists in the order of Commands(), and the rows of lbMenus_ follow
    // it. Both have to change together.
    menus_.clear();
    for (const auto& command : gui_.Commands())
        if (auto* list = dynamic_cast<TCommandList*>(command.get()))
            menus_.push_back(list);
    {
        const QSignalBlocker quiet(lbMenus_);
        lbMenus_->clear();
        for (TCommandList* list : menus_)
            lbMenus_->addItem(QString::fromStdString(list->Name));
        if (lbMenus_->count() > 0)
            lbMenus_->setCurrentRow(0);
    }
    fillMenuItems();
}

namespace {

// Rows follow the order of the items, one for one. Clearing also loses the current row, so a
// caller that wants it kept must set it again afterwards. Null just empties the list.
void fillItems(QListWidget* list, const std::vector<std::unique_ptr<TCommandInstance>>* items)
{
    list->clear();
    if (!items)
        return;
    for (const auto& instance : *items) {
        auto* item = new QListWidgetItem(QString::fromStdString(instance->Caption));
        item->setSizeHint(QSize(0, 24));
        list->addItem(item);
    }
}

} // namespace

void TfrmCustom::fillToolbarItems()
{
    TToolbarDef* def = selectedToolbar();
    fillItems(lbTbCom_, def ? &def->Items : nullptr);
}

void TfrmCustom::fillMenuItems()
{
    TCommandList* list = selectedMenu();
    fillItems(lbMnCom_, list ? &list->Items : nullptr);
}

// Returns -1 when no bar is selected or when the row lies past the bars the interface holds now.
int TfrmCustom::selectedToolbarIndex() const
{
    const int row = lbToolBars_->currentRow();
    return row >= 0 && size_t(row) < gui_.Toolbars().size() ? row : -1;
}

TToolbarDef* TfrmCustom::selectedToolbar() const
{
    const int index = selectedToolbarIndex();
    return index < 0 ? nullptr : gui_.Toolbars()[size_t(index)].get();
}

TCommandList* TfrmCustom::selectedMenu() const
{
    const int row = lbMenus_->currentRow();
    if (row < 0 || size_t(row) >= menus_.size())
        return nullptr;
    // Checked against the live commands before it is returned, as in CommandAt, because menus_
    // dates from the last fill.
    TCommandList* list = menus_[size_t(row)];
    for (const auto& c : gui_.Commands())
        if (c.get() == list)
            return list;
    return nullptr;
}

// Looks through the items of all bars and all command lists, not just the selected ones, comparing
// addresses without following current_. Nested menus are covered because each is itself a command
// in the list.
TCommandInstance* TfrmCustom::CurrentItem() const
{
    if (!current_)
        return nullptr;
    // The item may have gone with its bar, its list or its command.
    for (const auto& def : gui_.Toolbars())
        for (const auto& instance : def->Items)
            if (instance.get() == current_)
                return current_;
    for (const auto& command : gui_.Commands())
        if (auto* list = dynamic_cast<TCommandList*>(command.get()))
            for (const auto& instance : list->Items)
                if (instance.get() == current_)
                    return current_;
    return nullptr;
}

// ---- dragging -------------------------------------------------------------------------------------

QMimeData* TfrmCustom::CommandMimeData(int row) const
{
    // A row with no live command yields null, and startDrag then starts no drag.
    if (!CommandAt(row))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(CustomizeCommandMime, payload(token_, row));
    return data;
}

// The drag carries a row and not a pointer, so the row is resolved against the list as it stands
// now. Wrong format, malformed data, a foreign token and a vanished command all give null.
TQuarvCommand* TfrmCustom::draggedCommand(const QMimeData* data) const
{
    if (!data || !data->hasFormat(CustomizeCommandMime))
        return nullptr;
    uint64_t token = 0;
    int row = -1;
    if (!parsePayload(data->data(CustomizeCommandMime), token, row) || token != token_)
        return nullptr;
    return CommandAt(row);
}

bool TfrmCustom::ownCommandDrag(const QMimeData* data) const
{
    return draggedCommand(data) != nullptr;
}

void TfrmCustom::refuse(const std::string& text)
{
    Dialogs().MessageBox(text, "Customize", MB_OK | MB_ICONWARNING);
}

void TfrmCustom::toolbarDrop(const QMimeData* data)
{
    // The position -1 leaves the new item at the end of the bar, which is why the last row is
    // scrolled into view.
    if (dropOnToolbar(selectedToolbarIndex(), draggedCommand(data), -1) && lbTbCom_->count() > 0)
        lbTbCom_->scrollToItem(lbTbCom_->item(lbTbCom_->count() - 1), QAbstractItemView::PositionAtTop);
}

void TfrmCustom::menuDrop(const QMimeData* data)
{
    if (dropOnMenu(selectedMenu(), draggedCommand(data)) && lbMnCom_->count() > 0)
        lbMnCom_->scrollToItem(lbMnCom_->item(lbMnCom_->count() - 1), QAbstractItemView::PositionAtTop);
}

// Shared by the dialog's list and the program's own bars. At is the index the new item should get,
// or -1 for the end. False means the bar was left unchanged.
bool TfrmCustom::dropOnToolbar(int index, TQuarvCommand* command, int at)
{
    if (!command || index < 0 || size_t(index) >= gui_.Toolbars().size())
        return false;
    TToolbarDef* def = gui_.Toolbars()[size_t(index)].get();
    // The interface file holds at most 255 items a bar.
    if (def->Items.size() >= MaxGuiBarItems) {
        refuse("The tool bar \"" + def->Name + "\" already holds 255 items, as many as a tool bar can hold.");
        return false;
    }
    if (!gui_.AddInstance(index, command, false))
        return false;
    // The new item is last at this point, and the rotation brings it to At while the others keep
    // their order. With A, B, C, the new D and At = 1, the range B, C, D turns into D, B, C,
    // giving A, D, B, C. If At is already the last index nothing moves.
    if (at >= 0 && size_t(at) + 1 < def->Items.size())
        std::rotate(def->Items.begin() + at, def->Items.end() - 1, def->Items.end());
    // The bar shows the command at once.
    if (def->ToolBar)
        gui_.BuildToolbar(*def, index);
    // A drop on the program's own bars may go to a bar other than the one selected here, and then
    // the item list need not change.
    if (selectedToolbar() == def)
        fillToolbarItems();
    return true;
}

bool TfrmCustom::dropOnMenu(TCommandList* list, TQuarvCommand* command)
{
    if (!command || !list)
        return false;
    // A menu put into itself, or a command not allowed in menus, is refused without a message.
    if (command == list || !command->AllowInMenu)
        return false;
    // Keeps the menus free of cycles. If File holds Recent, dropping File into Recent would make
    // each contain the other and the nesting would have no end.
    if (auto* member = dynamic_cast<TCommandList*>(command); member && member->Reaches(list)) {
        refuse("The menu \"" + command->Name + "\" holds \"" + list->Name
               + "\" already: it cannot become one of its items.");
        return false;
    }
    if (!list->AddCommand(command, false))
        return false;
    // The menus show the entry at once (once the drop that may have come
    // through the menu bar itself is over).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This runs later from the event loop, outside the guard around the drop, and so needs
            // its own. Since the call is queued on the dialog, it is discarded if the dialog is
            // destroyed first.
            guarded([&] {
                const auto& bars = gui_.Toolbars();
                for (size_t i = 0; i < bars.size(); ++i)
                    if (bars[i]->IsMenu && bars[i]->Bar)
                        gui_.BuildMenu(*bars[i], int(i));
            });
        },
        Qt::QueuedConnection);
    if (selectedMenu() == list)
        fillMenuItems();
    return true;
}

// ---- drops on the program's own bars and menus ---------------------------------------------------

void TfrmCustom::watchBars()
{
    // Without this a second call would record the accepting state set by the first one as the
    // bars' original state.
    unwatchBars();
    for (const auto& def : gui_.Toolbars()) {
        QWidget* bar = def->IsMenu ? static_cast<QWidget*>(def->Bar.data()) : def->ToolBar.data();
        if (!bar)
            continue;
        // The earlier setting is saved before it is overwritten, so that unwatchBars can put it
        // back.
        watched_.emplace_back(bar, bar->acceptDrops());
        bar->setAcceptDrops(true);
        bar->installEventFilter(this);
    }
}

void TfrmCustom::unwatchBars()
{
    // The bar pointers become null when a bar is destroyed while the dialog is open, and such bars
    // are passed over.
    for (const auto& [bar, accepted] : watched_)
        if (QWidget* w = bar.data()) {
            w->removeEventFilter(this);
            w->setAcceptDrops(accepted);
        }
    watched_.clear();
}

// Searches by widget each time because deleting a bar shifts the indexes of those after it. Bar
// must not be null: it would match a definition that has no widget.
int TfrmCustom::definitionOf(const QWidget* bar) const
{
    const auto& bars = gui_.Toolbars();
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i]->Bar.data() == bar || bars[i]->ToolBar.data() == bar)
            return int(i);
    return -1;
}

// Goes from the menu bar's action under the pointer to the item that made it and on to its
// command. Empty space, or an entry whose command is not a command list, gives null and the drop
// is refused.
TCommandList* TfrmCustom::menuAt(QMenuBar* bar, const QPoint& pos) const
{
    const int index = definitionOf(bar);
    QAction* action = index < 0 ? nullptr : bar->actionAt(pos);
    if (!action)
        return nullptr;
    for (const auto& instance : gui_.Toolbars()[size_t(index)]->Items)
        if (instance->MenuItem() == action)
            return dynamic_cast<TCommandList*>(instance->Command);
    return nullptr;
}

int TfrmCustom::insertionAt(const TToolbarDef& def, const QWidget* bar, const QPoint& pos) const
{
    // Before the first control whose middle lies past the drop point (along
    // the bar, and in its row), else at the end.
    const bool vertical = bar->height() > bar->width();
    // Returns an index into Items, as dropOnToolbar expects. With two buttons centred at x = 12
    // and x = 36, a drop at 20 gives 1 and a drop at 40 gives -1, the end.
    for (size_t i = 0; i < def.Items.size(); ++i) {
        const QWidget* control = def.Items[i]->Control();
        // An item without a visible control on this very bar has no position to compare with.
        if (!control || !control->isVisible() || control->parentWidget() != bar)
            continue;
        const QRect r = control->geometry();
        // On a bar wrapped into several rows, a control in another row must not decide the place,
        // though it may lie further along.
        const bool sameRow = vertical ? pos.x() >= r.left() && pos.x() <= r.right()
                                      : pos.y() >= r.top() && pos.y() <= r.bottom();
        if (!sameRow)
            continue;
        const bool past = vertical ? r.center().y() > pos.y() : r.center().x() > pos.x();
        if (past)
            return int(i);
    }
    return -1;
}

bool TfrmCustom::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees every event of the watched bars; all but these three go on as usual.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QDialog::eventFilter(watched, event);
    auto* bar = qobject_cast<QWidget*>(watched);
    const int index = bar ? definitionOf(bar) : -1;
    if (index < 0)
        return QDialog::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent in Qt, so one cast serves all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint pos = drop->position().toPoint();
    TQuarvCommand* command = draggedCommand(drop->mimeData());
    auto* menuBar = qobject_cast<QMenuBar*>(bar);
    TCommandList* menu = menuBar ? menuAt(menuBar, pos) : nullptr;
    // A tool bar takes a command anywhere on it, but a menu bar needs a menu under the pointer.
    const bool takes = command && (menuBar ? menu != nullptr : true);
    if (!takes) {
        // Returning true with the event ignored shows the refusal to the drag and keeps the bar
        // from handling the event itself.
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move events just announce that the drop is possible; the change is made at the
    // drop.
    if (type == QEvent::Drop)
        guarded([&] {
            if (menuBar)
                dropOnMenu(menu, command);
            else
                dropOnToolbar(index, command, insertionAt(*gui_.Toolbars()[size_t(index)], bar, pos));
        });
    return true;
}

// ---- buttons --------------------------------------------------------------------------------------

void TfrmCustom::newToolbar()
{
    std::string name;
    // Cancelling and giving an empty name both leave everything as it was.
    if (!Dialogs().InputQuery("New Toolbar", "Enter the name for the Toolbar", name) || name.empty())
        return;
    if (gui_.Toolbars().size() >= MaxGuiBars) {
        refuse("There are 255 tool bars already, as many as the interface can hold.");
        return;
    }
    gui_.NewToolbarDef(name);
    {
        const QSignalBlocker quiet(lbToolBars_);
        auto* item = new QListWidgetItem(QString::fromStdString(name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        lbToolBars_->addItem(item);
        // The new bar becomes the selected one, so the next drop into the item list goes to it.
        // With the signal blocked, its items are filled by the call below.
        lbToolBars_->setCurrentRow(lbToolBars_->count() - 1);
    }
    fillToolbarItems();
}

void TfrmCustom::newMenu()
{
    std::string name;
    if (!Dialogs().InputQuery("New Menu", "Enter the name for the Menu", name) || name.empty())
        return;
    if (gui_.Commands().size() >= MaxGuiCommands) {
        refuse("There are 65535 commands already, as many as the interface can hold.");
        return;
    }
    TCommandList* list = gui_.NewCommandList(name, 13, CommandNumber(TCommandId::cmNone), nullptr);
    if (!list)
        return;
    // Extended together with the rows of lbMenus_ below, since selectedMenu finds the list by row
    // number.
    menus_.push_back(list);
    {
        const QSignalBlocker quiet(lbMenus_);
        lbMenus_->addItem(QString::fromStdString(name));
        lbMenus_->setCurrentRow(lbMenus_->count() - 1);
    }
    fillMenuItems();
    // The new list is a command too: the command list shows it.
    fillCommands();
}

void TfrmCustom::moveItem(int page, int step)
{
    QListWidget* view = page == 0 ? lbTbCom_ : lbMnCom_;
    const int row = view->currentRow();
    // Moving the first row up gives -1 and ends here. Moving the last row down is caught by the
    // size checks below.
    const int to = row + step;
    if (row < 0 || to < 0)
        return;
    if (page == 0) {
        TToolbarDef* def = selectedToolbar();
        if (!def || size_t(row) >= def->Items.size() || size_t(to) >= def->Items.size())
            return;
        swapAt(def->Items, size_t(row), size_t(to));
        fillToolbarItems();
        // The swap exchanges owning pointers, so the item itself stays at its address and now
        // stands at index To. It remains the current item.
        setCurrent(def->Items[size_t(to)].get());
    } else {
        TCommandList* list = selectedMenu();
        if (!list || size_t(row) >= list->Items.size() || size_t(to) >= list->Items.size())
            return;
        swapAt(list->Items, size_t(row), size_t(to));
        // A command list keeps its items and its commands in two parallel vectors, and both need
        // the same swap.
        swapAt(list->Commands, size_t(row), size_t(to));
        fillMenuItems();
        setCurrent(list->Items[size_t(to)].get());
    }
    // Set last, because refilling the list cleared the selection. The moved item stays selected,
    // so pressing the arrow again moves it on.
    view->setCurrentRow(to);
}

// ---- pop-up menu A ----------------------------------------------------------------------------

void TfrmCustom::popupAOpening()
{
    // One menu serves both lists, so whatever the previous opening disabled is enabled first.
    mnChangeCap_->setEnabled(true);
    mnRemove_->setEnabled(true);
    // Captions can be changed for tool bars only. On the tool bar page deleting is disabled for
    // the first three rows, and also when no row is selected, as the row is then -1.
    if (pages_->currentIndex() == 1)
        mnChangeCap_->setEnabled(false);
    else if (lbToolBars_->currentRow() < 3)
        mnRemove_->setEnabled(false);
}

void TfrmCustom::changeBarCaption()
{
    if (pages_->currentIndex() != 0)
        return;
    TToolbarDef* def = selectedToolbar();
    if (!def)
        return;
    std::string name = def->Name;
    if (!Dialogs().InputQuery("New Caption", "Enter the New Caption for the Toolbar", name))
        return;
    def->Name = name;
    if (QListWidgetItem* item = lbToolBars_->item(selectedToolbarIndex())) {
        // Changing the text would also fire itemChanged, whose handler writes the bar's
        // visibility.
        const QSignalBlocker quiet(lbToolBars_);
        item->setText(QString::fromStdString(name));
    }
}

void TfrmCustom::deleteEntry()
{
    if (pages_->currentIndex() == 0) {
        const int index = selectedToolbarIndex();
        // The first three bars stay (the main menu among them).
        if (index < 3)
            return;
        // The bar and its row are removed at the same index, so the rows below still match their
        // bars.
        gui_.DeleteToolbar(gui_.Toolbars()[size_t(index)].get());
        {
            const QSignalBlocker quiet(lbToolBars_);
            // takeItem hands the row over to the caller, who must delete it. The row that moves up
            // is selected next; after removing the last of six, index 5, that is min(5, 4) = 4.
            delete lbToolBars_->takeItem(index);
            lbToolBars_->setCurrentRow(std::min(index, lbToolBars_->count() - 1));
        }
    } else {
        TCommandList* list = selectedMenu();
        if (!list)
            return;
        gui_.DeleteCommand(list);
        // Lists, items and commands that showed it are filled again.
        const int row = lbMenus_->currentRow();
        // Drops the pointer to the deleted list from menus_. The refill selects the first row,
        // which is why the old row was read beforehand.
        fillMenus();
        if (row >= 0 && lbMenus_->count() > 0) {
            const QSignalBlocker quiet(lbMenus_);
            lbMenus_->setCurrentRow(std::min(row, lbMenus_->count() - 1));
        }
        fillMenuItems();
        fillCommands();
    }
    fillToolbarItems();
    // The deletion may have taken the current item with it. CurrentItem compares addresses only,
    // so it can be asked about an item that no longer exists.
    if (!CurrentItem())
        current_ = nullptr;
}

// ---- pop-up menu B ----------------------------------------------------------------------------

void TfrmCustom::popupBOpening()
{
    TCommandInstance* item = CurrentItem();
    if (!item)
        return;
    mnGrp_->setChecked(item->BeginGroup);
    // Options commands get no image entries. For the others, copying and clearing need a glyph,
    // while pasting needs an image on the clipboard.
    const bool images = !dynamic_cast<TQVOptionsCommand*>(item->Command);
    const bool glyph = item->Glyph && !item->Glyph->Empty();
    mnBmp1_->setEnabled(images);
    mnBmp2_->setEnabled(images && glyph);
    mnBmp4_->setEnabled(images && glyph);
    mnBmp3_->setEnabled(images && TClipboard::HasImage());
}

// A repaint is enough, because the row delegates read the items afresh.
void TfrmCustom::repaintItems()
{
    lbTbCom_->viewport()->update();
    lbMnCom_->viewport()->update();
}

void TfrmCustom::toggleGroup()
{
    TCommandInstance* item = CurrentItem();
    if (!item)
        return;
    item->BeginGroup = !item->BeginGroup;
    repaintItems();
}

void TfrmCustom::changeItemCaption()
{
    TCommandInstance* item = CurrentItem();
    if (!item)
        return;
    // The query edits a copy, so a cancelled dialog leaves the caption alone.
    std::string caption = item->Caption;
    if (Dialogs().InputQuery("New Caption", "Enter the New Caption for the Button", caption)) {
        item->Caption = caption;
        // The rows keep the captions as their text too.
        auto retext = [](QListWidget* view, const std::vector<std::unique_ptr<TCommandInstance>>* items) {
            // Both lists are updated because the current item need not belong to the page in view.
            // A missing bar or menu passes null and the loop does not start.
            for (int row = 0; items && row < view->count() && size_t(row) < items->size(); ++row)
                view->item(row)->setText(QString::fromStdString((*items)[size_t(row)]->Caption));
        };
        TToolbarDef* def = selectedToolbar();
        TCommandList* list = selectedMenu();
        retext(lbTbCom_, def ? &def->Items : nullptr);
        retext(lbMnCom_, list ? &list->Items : nullptr);
    }
    repaintItems();
}

void TfrmCustom::copyImage()
{
    TCommandInstance* item = CurrentItem();
    if (!item || !item->Glyph || item->Glyph->Empty())
        return;
    TClipboard::SetImage(item->Glyph->Image());
}

void TfrmCustom::pasteImage()
{
    TCommandInstance* item = CurrentItem();
    if (!item || dynamic_cast<TQVOptionsCommand*>(item->Command))
        return;
    const QImage picture = TClipboard::Image();
    if (picture.isNull())
        return;
    // An item without a picture gets a white 16 by 16 one to draw on. An existing glyph keeps its
    // size.
    if (!item->Glyph || item->Glyph->Empty()) {
        item->Glyph = std::make_unique<TBitmap>(16, 16);
        item->Glyph->Fill(clWhite);
    }
    {
        // Drawn at (0, 0): a larger picture is cut, a smaller one leaves
        // the rest of the old glyph.
        QPainter p(&item->Glyph->Image());
        // Nothing is scaled: of a 32 by 32 picture on a 16 by 16 glyph, the top left quarter is
        // shown. The enclosing block ends the painter before the glyph's image is used elsewhere.
        p.drawImage(QPoint(0, 0), picture, QRect(0, 0, std::min(picture.width(), item->Glyph->Width()),
                                                 std::min(picture.height(), item->Glyph->Height())));
    }
    item->CustomGlyph = true;
    repaintItems();
}

void TfrmCustom::clearImage()
{
    TCommandInstance* item = CurrentItem();
    if (!item || !item->Glyph)
        return;
    item->Glyph.reset();
    item->CustomGlyph = true;
    repaintItems();
}

void TfrmCustom::removeCommand()
{
    TCommandInstance* item = CurrentItem();
    if (!item)
        return;
    if (pages_->currentIndex() == 0) {
        const int index = selectedToolbarIndex();
        if (index < 0)
            return;
        gui_.RemoveInstance(index, item);
        // The item has been removed, so the pointer to it is dropped before the list is refilled.
        current_ = nullptr;
        fillToolbarItems();
    } else {
        TCommandList* list = selectedMenu();
        if (!list)
            return;
        // A menu's entry is removed by its command, whereas a tool bar's is removed by the item
        // itself.
        list->RemoveMember(item->Command);
        current_ = nullptr;
        fillMenuItems();
    }
}

// ---- closing --------------------------------------------------------------------------------------

void TfrmCustom::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

// Closing the window ends up here as well, since QDialog's close event rejects the dialog. closed_
// makes FormClose run once, however often this is called.
void TfrmCustom::done(int result)
{
    unwatchBars();
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    // Comes last because it emits finished, which ends the waiting loop in ShowCustomizeDialog.
    QDialog::done(result);
}

// Stores the ticks row by row in the bars' Visible flags. This includes bars never clicked, whose
// tick was read from the bar's widget when the list was filled.
void TfrmCustom::FormClose()
{
    const auto& bars = gui_.Toolbars();
    for (int row = 0; row < lbToolBars_->count() && size_t(row) < bars.size(); ++row)
        bars[size_t(row)]->Visible = lbToolBars_->item(row)->checkState() == Qt::Checked;
}

void ShowCustomizeDialog(TCadInterface& gui)
{
    // One at a time: asked again while it is open, it comes to the front.
    static QPointer<TfrmCustom> open;
    if (TfrmCustom* shown = open.data()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    TfrmCustom dialog(gui, gui.Form());
    // The guarded pointer becomes null when the dialog is destroyed at the end of this function,
    // so the next call opens a new one.
    open = &dialog;
    // Not modal: a modal dialog would keep the drags from the program's bars
    // and menus. The caller waits all the same until it is closed.
    QEventLoop loop;
    // Connected before the dialog is shown, so that no close can go unnoticed and leave the loop
    // running.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
}

} // namespace orvane
