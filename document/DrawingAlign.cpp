// The drawing document's alignment: lining the selected figures up against
// a reference figure, and spreading three or more of them evenly between the
// two outermost ones.

#include "document/DrawingModel.h"

#include "platform/Round.h"

#include <cmath>
#include <limits>

namespace orvane {

namespace {

TDoubleRect extentOf(const TFigure* figure)
{
    TDoubleRect r;
    figure->GetExtentRect(r);
    return r;
}

double centreX(const TDoubleRect& r) { return r.Left + (r.Right - r.Left) / 2; }
double centreY(const TDoubleRect& r) { return r.Bottom + (r.Top - r.Bottom) / 2; }

// Spreads the figures between A (largest Key) and B (smallest Key): every
// other figure takes the nearest free slot between them. Centre gives the
// coordinate moved, Move moves a figure by a distance.
template <typename Key, typename Centre, typename Slot, typename Move>
void spread(const TFigureList& list, Key key, Centre centre, Slot slotOffset, Move move)
{
    const size_t n = list.size();
    size_t a = 0, b = 0;
    for (size_t i = 1; i < n; ++i) {
        const double k = key(extentOf(list[i]));
        if (k > key(extentOf(list[a])))
            a = i;
        if (k < key(extentOf(list[b])))
            b = i;
    }
    // With every key equal A and B are one figure, and N - 1 figures would
    // compete for N - 2 slots: nothing to spread between.
    if (a == b)
        return;
    const double base = centre(extentOf(list[b]));
    const double step = (centre(extentOf(list[a])) - base) / double(n - 1);
    std::vector<bool> taken(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (i == a || i == b)
            continue;
        const double c = centre(extentOf(list[i]));
        size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t slot = 1; slot + 1 < n; ++slot) {
            if (taken[slot])
                continue;
            const double distance = std::fabs(base + slotOffset(double(slot) * step) - c);
            if (best == 0 || distance < bestDistance) {
                best = slot;
                bestDistance = distance;
            }
        }
        if (best == 0)
            continue;
        taken[best] = true;
        move(list[i], base + slotOffset(double(best) * step) - c);
    }
}

} // namespace

void TDrawingModel::AlignSelection(int vertMode, int horzMode)
{
    TFigureList list;
    GetSelectionList(&list);
    if (list.size() < 2)
        return;
    TFigure* reference = list.front();
    for (TFigure* figure : list)
        if (figure->AlignAnchor) {
            reference = figure;
            break;
        }
    CommitModify(nullptr, [&] {
        const TDoubleRect r = extentOf(reference);

        if (horzMode == 4 && list.size() > 2)
            spread(
                list, [](const TDoubleRect& e) { return e.Top; }, centreY,
                [](double offset) { return double(Round(offset)); },
                [](TFigure* f, double d) { f->Move(0, d); });
        if (vertMode == 4 && list.size() > 2)
            spread(
                list, [](const TDoubleRect& e) { return e.Right; }, centreX,
                [](double offset) { return offset; }, [](TFigure* f, double d) { f->Move(d, 0); });

        const bool top = VerticalZero() == vzTop;
        const bool left = HorizontalZero() == hzLeft;
        for (TFigure* figure : list) {
            if (figure == reference)
                continue;
            TDoubleRect f = extentOf(figure);
            double dy = 0;
            bool moveY = true;
            switch (vertMode) {
            case 1: dy = top ? r.Top - f.Top : r.Bottom - f.Bottom; break;
            case 2: dy = top ? r.Bottom - f.Bottom : r.Top - f.Top; break;
            case 3: dy = centreY(r) - centreY(f); break;
            default: moveY = false; break;
            }
            if (moveY)
                figure->Move(0, dy);
            f = extentOf(figure);
            double dx = 0;
            bool moveX = true;
            switch (horzMode) {
            case 1: dx = left ? r.Left - f.Left : r.Right - f.Right; break;
            case 2: dx = left ? r.Right - f.Right : r.Left - f.Left; break;
            case 3: dx = centreX(r) - centreX(f); break;
            default: moveX = false; break;
            }
            if (moveX)
                figure->Move(dx, 0);
        }
    });
    Refresh();
}

} // namespace orvane
