/*
 * Shows the layers of a drawing in a small window with a menu and a grid of names, visible marks
 * and grayed marks. The form holds no drawing: it turns clicks and menu choices into a code, a
 * name and a row, and passes them through its FormAction callback to TQVLayerDlg, which acts on
 * the drawing and fills the grid again. The drawing's LayersChanged signal leads to a refill too,
 * while the window is visible. A row number serves directly as a layer index, so the rows must
 * follow the drawing's layers in number and order.
 */
#include "app/LayerDialog.h"

#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "platform/Dialogs.h"
#include "widgets/RollUp.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <qdrawutil.h>

#include <exception>
#include <string>

namespace orvane {

namespace {

// The visible mark: an open eye.
QPixmap visibleMark()
{
    QPixmap pixmap(16, 16);
    // A new pixmap starts with undefined pixels, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 160);
    p.setPen(QPen(ink, 1.5));
    QPainterPath lid;
    // The control points at y = 1 and y = 15 pull each curve halfway towards them, so the lids
    // reach y = 4.5 and y = 11.5 and the pupil of radius 2.5 fits between them.
    lid.moveTo(1, 8);
    lid.quadTo(8, 1, 15, 8);
    lid.quadTo(8, 15, 1, 8);
    p.drawPath(lid);
    p.setBrush(ink);
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return pixmap;
}

// The grayed mark: a grey checked square.
QPixmap grayedMark()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(QColor(160, 160, 160));
    // The one-pixel outline adds a pixel to the right and bottom, so this covers the pixels 2 to
    // 13 both ways.
    p.drawRect(2, 2, 11, 11);
    // Two light squares on the diagonal, pixels 4 to 7 and 8 to 11, leave the other two quarters
    // in the darker grey and so make the check.
    p.fillRect(4, 4, 4, 4, QColor(208, 208, 208));
    p.fillRect(8, 8, 4, 4, QColor(208, 208, 208));
    return pixmap;
}

// The grid's cells: white, the name at (2, 2), the marks at (1, 2).
class TLayerCellDelegate : public QStyledItemDelegate {
public:
    // The form becomes the delegate's parent and so owns it, which keeps the reference valid while
    // cells are painted.
    explicit TLayerCellDelegate(TLayerD& form) : QStyledItemDelegate(&form), form_(form) {}

    // Paints the whole cell without calling the base class, so no selection or focus look of the
    // style appears. The marks are not items of their own: a letter in the cell's text decides
    // whether the form's pixmap is drawn.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->fillRect(r, Qt::white);
        const QString text = index.data(Qt::DisplayRole).toString();
        switch (index.column()) {
        case 0:
            painter->setPen(Qt::black);
            painter->setFont(option.font);
            painter->drawText(QRect(r.left() + 2, r.top() + 2, r.width() - 2, r.height() - 2),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            break;
        case 1:
            // FillGrid writes the letter with a space before it, hence the trimming; other text
            // leaves the cell blank.
            if (text.trimmed() == QLatin1String("V"))
                painter->drawPixmap(r.left() + 1, r.top() + 2, form_.imgVis);
            break;
        case 2:
            if (text.trimmed() == QLatin1String("F"))
                painter->drawPixmap(r.left() + 1, r.top() + 2, form_.imgGrayed);
            break;
        default:
            break;
        }
    }

private:
    TLayerD& form_;
};

// The 16-pixel strip beside the grid with its raised vertical line.
class TSideStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // With the strip's size of 16 × 177 the line stands at x = 8 and runs from y = 2 to y =
        // 175.
        qDrawShadeLine(&p, width() / 2, 2, width() / 2, height() - 2, palette(), false, 1, 0);
    }
};

// Draws the arrow of the title button (the right-pointing triangle).
class TArrowButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The button is drawn first, since the triangle has to lie on top of its face.
        QToolButton::paintEvent(event);
        QPainter p(this);
        // The arrow moves one pixel right and down while the button is pressed.
        const int d = isDown() ? 1 : 0;
        const QPoint c = rect().center() + QPoint(d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? Qt::black : Qt::gray);
        // On the 25 × 25 button the centre is (12, 12), so the corners are (9, 6), (16, 12) and
        // (9, 18).
        p.drawPolygon(QPolygon({c + QPoint(-3, -6), c + QPoint(4, 0), c + QPoint(-3, 6)}));
    }
};

// Whether layer N goes: at once when it holds no figure (or cannot be
// deleted: the base layer), else when the user answers Yes to the question
// that names it and counts what goes with it.
bool confirmLayerDelete(TQVDrawing& drawing, int n)
{
    // Returning true here deletes nothing by itself; it passes the number on to DeleteLayerWithNbr
    // without a question.
    if (n <= 0 || n >= drawing.LayerCount())
        return true;
    const TLayer* layer = drawing.LayerAt(n);
    int figures = 0;
    // Figures are matched by the layer's pointer, not its name, so two layers with the same name
    // are not mixed up.
    for (int i = 0; i < drawing.FigureCount(); ++i)
        figures += drawing.FigureAt(i)->Layer == layer ? 1 : 0;
    if (figures == 0)
        return true;
    const std::string question = "Delete layer \"" + drawing.GetLayerName(n) + "\" and its "
                                 + std::to_string(figures) + (figures == 1 ? " figure" : " figures")
                                 + "? This cannot be undone.";
    // The second button, No, is the default, so a hasty Enter keeps the layer. Closing the
    // question any other way than with Yes counts as No.
    return Dialogs().MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

TLayerD::TLayerD(QWidget* parent) : TCaptionForm(parent)
{
    setObjectName(QStringLiteral("LayerD"));
    setWindowTitle(QStringLiteral("Layer Dialog"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu | biMinimize);
    // The parts fill this area exactly: the title's 32 and the grid's 177 make 209 in height, the
    // strip's 16 and the grid's 136 make 152 in width.
    SetClientSize(152, 209);
    imgVis = visibleMark();
    imgGrayed = grayedMark();

    QWidget* client = Client();
    Title = new QWidget(client);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setGeometry(0, 0, 152, 32);
    But = new TArrowButton(Title);
    But->setObjectName(QStringLiteral("But"));
    But->setGeometry(4, 4, 25, 25);
    ActiveLabel = new QLabel(Title);
    ActiveLabel->setObjectName(QStringLiteral("ActiveLabel"));
    ActiveLabel->setGeometry(33, 4, 115, 25);
    ActiveLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* strip = new TSideStrip(client);
    strip->setGeometry(0, 32, 16, 177);

    Grid = new QTableWidget(client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(16, 32, 136, 177);
    Grid->setColumnCount(3);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // Lowers the header's least width so that it cannot get in the way of the narrow mark columns.
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    // The columns take 76 + 18 + 18 = 112 of the grid's 136 pixels; the other 24 leave room for
    // the frame and the vertical scroll bar.
    Grid->setColumnWidth(0, 76);
    Grid->setColumnWidth(1, 18);
    Grid->setColumnWidth(2, 18);
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setShowGrid(true);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks act on layers; keyboard moves through the grid act on nothing.
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    Grid->setItemDelegate(new TLayerCellDelegate(*this));
    // The signal gives the row first, GridSelectCell takes the column first.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) { GridSelectCell(col, row); });

    pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("pMenu"));
    // Adds a menu entry that sends its tag as the action code. New Layer has a handler of its own
    // because it must ask for a name; the other entries share DeleteLayer1Click, which passes on
    // whatever tag it gets.
    auto add = [this](const char* caption, int tag) {
        QAction* action = pMenu->addAction(QString::fromLatin1(caption));
        action->setData(tag);
        if (tag == laNewLayer)
            connect(action, &QAction::triggered, this, [this] { NewLayer1Click(); });
        else
            connect(action, &QAction::triggered, this, [this, tag] { DeleteLayer1Click(tag); });
    };
    add("New Layer", laNewLayer);
    add("Delete Layer", laDeleteLayer);
    pMenu->addSeparator();
    add("Merge Visible", laMergeVisible);
    add("Merge All", laMergeAll);
    pMenu->addSeparator();
    add("Flue All Inactives", laFlueInactives);
    add("Hide All Inactives", laHideInactives);
    add("Show All", laShowAll);
    connect(But, &QToolButton::clicked, this, [this] { ButClick(); });

    Roller = new TQVRoller(this);
    Roller->SetEnabled(true);
}

TLayerD::~TLayerD() = default;

void TLayerD::ButClick()
{
    // Opens the menu at the button's top right corner, (29, 4) within the title, converted to
    // screen coordinates. The call returns at once, and the choice arrives later through the
    // actions.
    pMenu->popup(Title->mapToGlobal(QPoint(But->x() + But->width(), But->y())));
}

void TLayerD::NewLayer1Click()
{
    std::string name;
    // Cancelling the question does nothing. The 0 is a filler, as this code uses no row.
    if (Dialogs().InputQuery("New Layer", "Enter Name for The layer", name) && FormAction)
        FormAction(laNewLayer, name, 0);
}

void TLayerD::DeleteLayer1Click(int tag)
{
    // These codes work on the active layer or on several layers, so the name is empty and the row
    // 0 has no meaning.
    if (FormAction)
        FormAction(tag, std::string(), 0);
}

// The column picks the action and the row names the layer. The row is not checked here;
// TQVLayerDlg::FormAction compares it with the layer count.
void TLayerD::GridSelectCell(int col, int row)
{
    if (!FormAction)
        return;
    if (col == 0)
        FormAction(laSetCurrent, std::string(), row);
    else if (col == 1)
        FormAction(laToggleVisible, std::string(), row);
    else if (col == 2)
        FormAction(laToggleGrayed, std::string(), row);
}

// ---- the component ----------------------------------------------------------------------

TQVLayerDlg::TQVLayerDlg(QObject* owner) : TDlgBase(owner), form_(std::make_unique<TLayerD>(OwnerWindow()))
{
    form_->FormAction = [this](int code, const std::string& name, int index) {
        // Nothing escapes into the event loop.
        try {
            // Calls the method of TQVLayerDlg, not the form's callback of the same name.
            FormAction(code, name, index);
        } catch (const std::exception& e) {
            Dialogs().MessageBox(e.what(), "Layer Dialog", MB_OK | MB_ICONERROR);
        }
    };
}

TQVLayerDlg::~TQVLayerDlg()
{
    // Both ways into this object are cut before its members go. Left to the QObject base, the
    // signal would stay connected until after form_ had been destroyed.
    QObject::disconnect(layersWatch_);
    form_->FormAction = nullptr;
}

TQVDrawing* TQVLayerDlg::drawing() const
{
    // Null when there is no control or it is not a TQVDrawing; the callers test for that.
    return dynamic_cast<TQVDrawing*>(CadControl());
}

bool TQVLayerDlg::Visible() const
{
    return form_->isVisible();
}

void TQVLayerDlg::SetCadControl(TCadControl* value)
{
    // The old drawing is let go before the base class takes the new one, and drawing() is asked
    // afterwards, so the watch is on the new drawing alone.
    QObject::disconnect(layersWatch_);
    TDlgBase::SetCadControl(value);
    if (TQVDrawing* d = drawing())
        layersWatch_ = connect(d, &TQVDrawing::LayersChanged, this, [this] { layersChanged(); });
}

void TQVLayerDlg::Refresh()
{
    // A hidden window is not kept up to date, which is why Show fills the grid before the window
    // appears.
    if (form_ && form_->isVisible())
        FillGrid();
}

// Runs inside the operation that changed the layers, so that no click can
// come between the change and the new rows. Nothing escapes into that
// operation: rows that could not be read again are taken away instead.
void TQVLayerDlg::layersChanged()
{
    try {
        Refresh();
    } catch (const std::exception&) {
        // An empty grid has no cell to click, so an outdated row cannot be taken for a layer.
        form_->Grid->setRowCount(0);
    }
}

void TQVLayerDlg::Show()
{
    FillGrid();
    // Done at the first Show alone; afterwards the window stays where the user or SetPosition put
    // it.
    if (!placed_) {
        // Over the middle of the main window (not the screen's corner,
        // where it would cover the menus), else of the screen.
        QRect area;
        if (auto* owner = qobject_cast<QWidget*>(parent()))
            area = owner->window()->frameGeometry();
        if (area.isEmpty())
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                area = screen->availableGeometry();
        if (!area.isEmpty())
            form_->move(area.center() - QPoint(form_->width() / 2, form_->height() / 2));
        placed_ = true;
    }
    form_->show();
    form_->raise();
}

void TQVLayerDlg::SetPosition(int left, int top)
{
    form_->move(left, top);
    // Keeps the first Show from centring the window over the position given here.
    placed_ = true;
}

// Carries out one action on the drawing. The cases that break go on to refill the grid; those that
// return have changed nothing and leave it as it is.
void TQVLayerDlg::FormAction(int code, const std::string& name, int index)
{
    TQVDrawing* d = drawing();
    if (!d)
        return;
    const int count = d->LayerCount();
    switch (code) {
    case laNewLayer:
        d->NewLayer(name);
        break;
    case laDeleteLayer:
        // The figures go with the layer and no undo step brings them back:
        // a layer that holds any is deleted only when the user says so.
        if (!confirmLayerDelete(*d, d->ActiveLayer()))
            return;
        // The menu's entries take the active layer from the drawing, since the index they pass is
        // a filler.
        d->DeleteLayerWithNbr(d->ActiveLayer());
        break;
    case laMergeVisible:
        d->MergeVisibleLayers();
        break;
    case laMergeAll:
        d->MergeAllLayers();
        break;
    case laFlueInactives:
        d->ExGrayLayer(d->ActiveLayer());
        break;
    case laHideInactives:
        d->ExHideLayer(d->ActiveLayer());
        break;
    case laSetCurrent:
        // Valid rows run from 0 to count - 1; with 3 layers, row 3 is ignored.
        if (index < 0 || index >= count)
            return;
        d->SetCurrentLayer(index);
        break;
    case laToggleVisible:
        if (index < 0 || index >= count)
            return;
        if (d->GetLayerInfo(index).Visible)
            d->HideLayer(index);
        else
            d->ShowLayer(index);
        break;
    case laToggleGrayed: {
        if (index < 0 || index >= count)
            return;
        const TLayerInfo info = d->GetLayerInfo(index);
        // A hidden layer ignores clicks on its grayed mark, because ShowLayer or GrayLayer below
        // would otherwise be called on a layer the user has hidden.
        if (!info.Visible)
            return;
        // ShowLayer serves here to take the graying off, the same call that brings back a hidden
        // layer.
        if (info.Grayed)
            d->ShowLayer(index);
        else
            d->GrayLayer(index);
        break;
    }
    case laShowAll:
        d->ShowAllLayers();
        break;
    default:
        break;
    }
    FillGrid();
}

void TQVLayerDlg::FillGrid()
{
    // A call that arrives while the grid is being filled returns at once instead of starting a
    // second fill inside the first.
    if (busy_)
        return;
    busy_ = true;
    // Clears the flag on leaving by an exception too. Since layersChanged swallows exceptions, a
    // flag left set would silently stop later refills.
    struct TDone {
        bool& busy;
        ~TDone() { busy = false; }
    } done{busy_};
    if (TQVDrawing* d = drawing()) {
        const int count = d->LayerCount();
        QTableWidget* grid = form_->Grid;
        // Surplus rows go together with their items, and added rows start without any, which is
        // why the helper below may have to create them.
        grid->setRowCount(count);
        form_->ActiveLabel->setText(QString::fromStdString(d->GetLayerName(d->ActiveLayer())));
        auto set = [grid](int row, int col, const QString& text) {
            QTableWidgetItem* item = grid->item(row, col);
            if (!item) {
                item = new QTableWidgetItem;
                // The grid takes ownership of the item, and later fills just change its text.
                grid->setItem(row, col, item);
            }
            item->setText(text);
        };
        for (int r = 0; r < count; ++r) {
            // A visible, ungrayed layer called Walls gives the texts " Walls", " V" and an empty
            // one. The letters must match those TLayerCellDelegate looks for.
            const TLayerInfo info = d->GetLayerInfo(r);
            set(r, 0, QLatin1Char(' ') + QString::fromStdString(info.Name));
            set(r, 1, info.Visible ? QStringLiteral(" V") : QString());
            set(r, 2, info.Grayed ? QStringLiteral(" F") : QString());
        }
    }
}

} // namespace orvane
