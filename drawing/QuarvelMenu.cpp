// The drawing component's context menu: built afresh from the selection at
// every opening (zoom, order, grouping, rotation, locking, welding,
// dimension lines, the selected figure's own items and item list, the
// owner's items), shown through PopupHook, and run by identifier.

#include "drawing/Quarvel.h"

#include "drawing/PaintBoxExt.h"
#include "figures/Line.h"
#include "platform/Round.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <vector>

namespace orvane {

namespace {

// A caption of "-" gives a separator, and its identifier is dropped. The identifier of any other
// item is stored as the action's data, where the triggered handler of BuildPopupMenu reads it
// back.
QAction* addItem(QMenu& menu, const std::string& caption, int id)
{
    if (caption == "-") {
        QAction* separator = menu.addSeparator();
        return separator;
    }
    QAction* action = menu.addAction(QString::fromStdString(caption));
    action->setData(id);
    return action;
}

// Text split at commas; a trailing empty piece is no piece.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // Only a trailing empty piece is dropped, so "a,,b," gives "a", "" and "b", and empty
            // text gives no pieces. Inner empty pieces must stay, because callers turn a piece's
            // position into its identifier.
            if (start < text.size())
                pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

} // namespace

// The same menu object is refilled at each call and returned by reference, so a caller must not
// keep its actions past the next build.
QMenu& TQuarvel::BuildPopupMenu()
{
    QMenu& menu = *popMenu_;
    menu.clear();
    // Every item, at any depth, runs through PopupItemClick.
    QObject::disconnect(&menu, &QMenu::triggered, nullptr, nullptr);
    // The disconnect before this line matters: without it each build would add one more
    // connection, and a single click would run its command several times.
    QObject::connect(&menu, &QMenu::triggered, &menu, [this](QAction* action) {
        bool ok = false;
        // Separators carry no data, so the conversion fails for them and ok stays false. The
        // headings of sub-menus do carry data but are ruled out by the menu() test.
        const int id = action->data().toInt(&ok);
        if (ok && !action->menu())
            PopupItemClick(id);
    });

    if (PopStyle == psStandart) {
        const TFigureList& selected = Selection();
        const size_t n = selected.size();
        size_t lines = 0;
        for (const TFigure* figure : selected)
            if (std::string_view(figure->ClassName()) == "TLine")
                ++lines;
        if (DrawingPop) {
            QMenu* zoom = menu.addMenu(QStringLiteral("Zoom"));
            zoom->menuAction()->setData(0);
            addItem(*zoom, "Zoom In", 12);
            addItem(*zoom, "Zoom Out", 13);
            addItem(*zoom, "Actual Size", 14);
            addItem(*zoom, "Fit To Page", 15);
            addItem(*zoom, "Zoom 50%", 16);
            addItem(*zoom, "Zoom 200%", 17);
            // Ordering needs a selected figure and at least one other figure to be placed against.
            if (n > 0 && FigureCount() > 1) {
                QMenu* order = menu.addMenu(QStringLiteral("Order"));
                order->menuAction()->setData(2);
                addItem(*order, "Bring To Front", 3);
                addItem(*order, "Send To Back", 4);
                addItem(*order, "Bring Forward", 5);
                addItem(*order, "Send Backwards", 6);
            }
            if (n > 1)
                addItem(menu, "Group Selection", 7);
            if (n > 0) {
                addItem(menu, "Rotate Selection", 8);
                addItem(menu, "Lock Selection", 9);
                addItem(menu, "UnLock Selection", 10);
            }
            if (lines > 0)
                addItem(menu, "Weld Into Polyline", 11);
            addItem(menu, "Create Dimension Lines", 18);
            addItem(menu, "Clear Dimension Lines", 19);
        }
        // This becomes the exclusive upper end of the figure's own identifiers. Left at its first
        // value, it makes that range empty for PopupItemClick.
        int next = FigureOwnItemsFirst;
        if (n == 1) {
            TFigure* figure = selected.front();
            // The separator goes in before it is known whether the figure adds anything, and is
            // taken out again below if nothing followed it.
            QAction* separator = menu.addSeparator();
            bool added = false;
            // Style 1 shows the figure's own items, style 3 its comma list, and style 2 both.
            if (figure->PopStyle == 1 || figure->PopStyle == 2) {
                TPopupItems items;
                figure->AddPopupItems(items, next);
                QMenu* parent = &menu;
                QAction* last = nullptr;
                for (const TPopupItem& item : items) {
                    // The figure's own items stay below its list's identifiers.
                    if (item.Caption != "-" && (item.Tag < FigureOwnItemsFirst || item.Tag >= FigureListFirst))
                        continue;
                    // Level 0 goes back to the main menu. Levels 0, 1, 1, 0 give a sub-menu with
                    // two entries and then a plain item; a level of 2 or more lands in the same
                    // sub-menu as level 1.
                    if (item.Level <= 0) {
                        parent = &menu;
                    } else if (last && parent == &menu) {
                        // The last item of the figure's level becomes a sub-menu.
                        QMenu* sub = new QMenu(last->text(), &menu);
                        sub->menuAction()->setData(last->data());
                        menu.insertMenu(last, sub);
                        menu.removeAction(last);
                        // Removing an action from a menu does not destroy it, so it is deleted
                        // here, after its text and data have been carried over to the sub-menu.
                        // The pointer is then cleared so that nothing uses it again.
                        delete last;
                        last = nullptr;
                        parent = sub;
                    }
                    QAction* action = addItem(*parent, item.Caption, item.Tag);
                    if (item.Checked) {
                        action->setCheckable(true);
                        action->setChecked(true);
                    }
                    if (parent == &menu)
                        last = action;
                    added = true;
                }
                // Keeps the own items' range from running into the identifiers of the figure's
                // list.
                next = std::min(next, int(FigureListFirst));
            }
            if (figure->PopStyle == 2 || figure->PopStyle == 3) {
                const std::vector<std::string> captions = splitCommas(figure->PopItems());
                // The position in the list gives the identifier, and the loop stops before the
                // list could reach the custom items' range.
                for (size_t j = 0; j < captions.size() && FigureListFirst + int(j) < CustomItemsFirst; ++j) {
                    addItem(menu, trimmed(captions[j]), FigureListFirst + int(j));
                    added = true;
                }
            }
            if (!added) {
                menu.removeAction(separator);
                delete separator;
            }
        }
        figurePopupLimit_ = next;
    } else {
        // With the limit at zero, PopupItemClick takes no non-negative identifier for a figure's
        // own item.
        figurePopupLimit_ = 0;
    }
    // Custom items follow in every style that gets here. A "-" among them still uses up a
    // position: in "Open,-,Close" the host is told 0 for Open and 2 for Close.
    if (!CustomPopItems.empty()) {
        menu.addSeparator();
        const std::vector<std::string> captions = splitCommas(CustomPopItems);
        for (size_t j = 0; j < captions.size(); ++j)
            addItem(menu, captions[j], CustomItemsFirst + int(j));
    }
    return menu;
}

void TQuarvel::DoPopUp(double x, double y)
{
    if (PopStyle == psCancel)
        return;
    QMenu& menu = BuildPopupMenu();
    QPoint pixel;
    // A press in the detail window is already held in pixels. Any other point is in drawing
    // coordinates, and ConvertXY overwrites x and y with the device position.
    if (PressInDetail) {
        pixel = QPoint(DetailPressPoint.X, DetailPressPoint.Y);
    } else {
        double z = 0;
        ConvertXY(x, y, z);
        pixel = QPoint(Round(x), Round(y));
    }
    // A foreign window takes precedence over the component's own surface. With neither, the pixel
    // is used as the screen position unchanged.
    QWidget* origin = ForeignWindow() ? ForeignWindow() : static_cast<QWidget*>(Surface());
    const QPoint screen = origin ? origin->mapToGlobal(pixel) : pixel;
    if (PopupHook)
        PopupHook(menu, screen);
    else
        menu.popup(screen);
}

void TQuarvel::PopupItemClick(int id)
{
    const TFigureList& selected = Selection();
    // Taken before the command runs; null when nothing is selected, which the figure cases below
    // have to allow for.
    TFigure* first = selected.empty() ? nullptr : selected.front();
    switch (id) {
    case 1: break;
    case 3: OrderSelectedFigures(1); break;
    case 4: OrderSelectedFigures(0); break;
    case 5: OrderSelectedFigures(3); break;
    case 6: OrderSelectedFigures(2); break;
    case 7: GroupSelectedFigures(); break;
    case 8:
        // Only the last figure of the selection is prepared for rotation, however many are
        // selected.
        if (!selected.empty())
            selected.back()->SelectForRotation();
        break;
    case 9: LockSelectedFigures(true); break;
    case 10: LockSelectedFigures(false); break;
    case 11: WeldSelectedFigures(); break;
    case 12: ZoomIn(); break;
    case 13: ZoomOut(); break;
    case 14: ActualSize(); break;
    case 15: FitToWindow(); break;
    case 16: SetZoomScale(50); break;
    case 17: SetZoomScale(200); break;
    case 18: DimensionLinesOfSelection(true); break;
    case 19: DimensionLinesOfSelection(false); break;
    default:
        // The first eleven items of the figure's list go to the host; the
        // rest are no figure items and are told like the custom items.
        if (id >= FigureListFirst && id <= FigureListLast) {
            if (OnFigurePopMenuClicked)
                OnFigurePopMenuClicked(this, first, id - FigureListFirst);
        } else if (id >= FigureOwnItemsFirst && id < figurePopupLimit_) {
            // The click runs inside CommitModify, so that whatever the figure changes goes through
            // the model's commit. Without a selected figure the click is dropped.
            if (first)
                Model().CommitModify(first, [&] { first->PopupItemClick(id); });
        } else if (OnPopMenuClicked) {
            // The host gets the zero-based position among the custom items; an identifier below
            // CustomItemsFirst arrives as a negative number.
            OnPopMenuClicked(this, id - CustomItemsFirst);
        }
        break;
    }
    Refresh();
}

} // namespace orvane
