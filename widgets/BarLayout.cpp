/*
 * Computes pixel positions and sizes for tool bars without touching any window, with inputs and
 * results passed as plain structs and vectors. ArrangeBars reduces a dock's bars to row records,
 * and ArrangeControls can take such a record so that bars in one row share a centre line and a
 * thickness. The floating part converts between client and window geometry, and ResizeCandidates
 * builds on that to list the window sizes a bar can take. TBarSizing then picks from such a list
 * while a border is dragged, and it is the one piece here that keeps state between calls. Sums are
 * mostly carried in 64 bits and narrowed through sat at the end.
 */
#include "widgets/BarLayout.h"

#include <algorithm>
#include <climits>

namespace orvane {

namespace {

// Narrows a 64-bit sum to 32 bits by pinning it to the nearest limit, so an extreme position stays
// at the far end instead of wrapping to the opposite sign.
int32_t sat(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Works in two passes over each row: the first finds how far the row runs past the dock and shifts
// it back, the second repairs what the shift pushed below 0 or into a neighbour and writes the
// rectangles. Both DockRow and DockPos are overwritten, so the caller gets the normalised values
// back in sorted order.
TDockLayout ArrangeBars(std::vector<TDockedBar>& bars, bool vertical, int32_t dockLength, bool fixAlign,
                        bool limitToOneRow)
{
    TDockLayout layout;
    if (bars.empty()) {
        // With fixAlign an empty dock keeps one pixel of thickness instead of collapsing to
        // nothing.
        layout.Thickness = fixAlign ? 1 : 0;
        return layout;
    }
    for (TDockedBar& bar : bars) {
        if (bar.DockRow < 0 || limitToOneRow)
            bar.DockRow = 0;
        // A negative length would move the running position backwards and let later bars overlap
        // earlier ones.
        bar.Length = std::max(bar.Length, 0);
    }
    // Everything below treats a row as a run of neighbouring bars with the same DockRow, so this
    // sort has to come before the renumbering and both placing passes.
    std::stable_sort(bars.begin(), bars.end(), [](const TDockedBar& a, const TDockedBar& b) {
        return a.DockRow != b.DockRow ? a.DockRow < b.DockRow : a.DockPos < b.DockPos;
    });
    // Rows in use only, numbered from 0 without gaps.
    int32_t row = -1, last = INT32_MIN;
    // Stored rows 3, 3, 7 become 0, 0, 1. Rows are at least 0 by now, so the first bar always
    // differs from the INT32_MIN start value and opens row 0.
    for (TDockedBar& bar : bars) {
        if (bar.DockRow != last) {
            last = bar.DockRow;
            ++row;
        }
        bar.DockRow = row;
    }
    layout.Rows.resize(size_t(row) + 1);
    for (TRowSize& r : layout.Rows)
        r = TRowSize{8, 8, 0, 0};
    // A row takes the largest item size of its bars, with 8 as the floor; the 4 added below turns
    // that item size into the row's thickness.
    for (const TDockedBar& bar : bars) {
        TRowSize& r = layout.Rows[size_t(bar.DockRow)];
        r.RowItemHeight = std::max(r.RowItemHeight, bar.MaxItemHeight);
        r.RowItemWidth = std::max(r.RowItemWidth, bar.MaxItemWidth);
    }
    for (TRowSize& r : layout.Rows) {
        r.RowHeight = r.RowItemHeight + 4;
        r.RowWidth = r.RowItemWidth + 4;
    }
    // Per row: no overlap, then pull back into the dock.
    size_t begin = 0;
    while (begin < bars.size()) {
        size_t end = begin;
        while (end < bars.size() && bars[end].DockRow == bars[begin].DockRow)
            ++end;
        // pos is the end of the previous bar. A bar that starts before it is moved up to it, while
        // a bar that starts later keeps its gap.
        int64_t pos = 0;
        for (size_t i = begin; i < end; ++i) {
            if (bars[i].DockPos <= pos)
                bars[i].DockPos = sat(pos);
            else
                pos = bars[i].DockPos;
            pos += bars[i].Length;
        }
        const int64_t excess = pos - int64_t(dockLength);
        // The whole row shifts by the same amount, which may leave the leading bars negative. Bars
        // at 0 and 100 with lengths 40 and 60 end at 160; in a dock of 140 they shift to -20 and
        // 80, and the placing pass puts the first back at 0. The gap has absorbed the excess. If
        // the bars together are longer than the dock, the row still runs past its end.
        if (excess > 0)
            for (size_t i = begin; i < end; ++i)
                bars[i].DockPos = sat(int64_t(bars[i].DockPos) - excess);
        begin = end;
    }
    // Place.
    int64_t offset = 0;
    begin = 0;
    while (begin < bars.size()) {
        size_t end = begin;
        while (end < bars.size() && bars[end].DockRow == bars[begin].DockRow)
            ++end;
        const TRowSize& r = layout.Rows[size_t(bars[begin].DockRow)];
        const int32_t thick = std::max(8, vertical ? r.RowWidth : r.RowHeight);
        // Repeats the overlap rule from 0, because the shift may have left bars below 0. This is
        // what gives the start of the dock priority over its end.
        int64_t pos = 0;
        for (size_t i = begin; i < end; ++i) {
            TDockedBar& bar = bars[i];
            if (bar.DockPos <= pos)
                bar.DockPos = sat(pos);
            else
                pos = bar.DockPos;
            if (vertical) {
                bar.X = sat(offset);
                bar.Y = sat(pos);
                bar.Width = thick;
                bar.Height = bar.Length;
            } else {
                bar.X = sat(pos);
                bar.Y = sat(offset);
                bar.Width = bar.Length;
                bar.Height = thick;
            }
            pos += bar.Length;
        }
        // Rows stack in order, so the sum of their thicknesses is both the next row's offset and,
        // after the last row, the dock's thickness.
        offset += thick;
        begin = end;
    }
    layout.Thickness = sat(offset);
    return layout;
}

// The 5 pixels on either side of a row boundary mean insertion, the rest of a row means dropping
// into it. With thicknesses 28 and 28, position 10 gives row 0 with Before false, and 25 gives row
// 1 with Before true. A row of 10 pixels or less has no interior and yields only insertions.
TRowHit GetRowOf(const std::vector<int32_t>& rowThickness, int32_t pos)
{
    int64_t start = 0;
    const size_t rows = rowThickness.size();
    // The extra turn with row equal to rows covers the space past the last row. In the example
    // above, 60 gives row 2 with Before true and 70 gives row 2 with Before false, so callers must
    // accept an index one past the end.
    for (size_t row = 0; row <= rows; ++row) {
        const int64_t end = row < rows ? start + std::max(rowThickness[row], 0) : int64_t(INT32_MAX);
        if (pos <= start + 5)
            return {int32_t(row), true};
        if (start + 5 <= pos && pos <= end - 5)
            return {int32_t(row), false};
        start = end;
    }
    return {int32_t(rows), true};
}

// The values are in the order Top, Bottom, Left, Right. ArrangeControls applies Left and Right
// along the bar and Top and Bottom across it, so in a vertical dock the 11 pixels for a grip lie
// above the first control.
TBarMargins BarMarginsOf(int type, bool grip)
{
    if (type == 0)
        return {2, 1, 4, 4};
    return {2, 2, grip ? 11 : 2, 2};
}

// Places controls group by group, with pos running along the bar and offset across it. A group
// moves to a new line as a whole if it does not fit, and is broken inside only when a single line
// cannot hold it. Type 2 swaps the axes at the point where coordinates are written.
TControlsLayout ArrangeControls(std::vector<TBarControl>& controls, int type, bool grip, int32_t wrapWidth,
                                const TRowSize* row)
{
    TControlsLayout out;
    const TBarMargins m = BarMarginsOf(type, grip);
    // Docked bars get a practically unlimited wrap, so the line-breaking code below has an effect
    // only for floating bars with a wrap width.
    const int64_t wrap = (type != 0 || wrapWidth == 0) ? int64_t(INT32_MAX) : int64_t(wrapWidth);
    bool any = false;
    for (const TBarControl& c : controls) {
        if (!c.Visible || c.Separator)
            continue;
        any = true;
        out.MaxItemHeight = std::max(out.MaxItemHeight, c.Height);
        out.MaxItemWidth = std::max(out.MaxItemWidth, c.Width);
    }
    out.DockedHeight = out.MaxItemHeight + 4;
    out.DockedWidth = out.MaxItemWidth + 4;
    const int32_t lineHeight = row ? row->RowItemHeight : out.MaxItemHeight;
    const int32_t columnWidth = row ? row->RowItemWidth : out.MaxItemWidth;
    const int32_t rowThickH = row ? row->RowHeight : out.DockedHeight;
    const int32_t rowThickV = row ? row->RowWidth : out.DockedWidth;

    // Groups: a separator ends its group.
    std::vector<std::vector<size_t>> groups;
    std::vector<int64_t> groupLength;
    // Hidden controls get a zero size and join no group. The separator belongs to the group it
    // ends, but its size is left out of groupLength, so a group may fit even where its separator
    // would stick out.
    for (size_t i = 0; i < controls.size(); ++i) {
        TBarControl& c = controls[i];
        c.W = c.H = 0;
        if (!c.Visible)
            continue;
        if (groups.empty() || (!groups.back().empty() && controls[groups.back().back()].Separator)) {
            groups.emplace_back();
            groupLength.push_back(0);
        }
        groups.back().push_back(i);
        if (!c.Separator)
            groupLength.back() += type == 2 ? c.Height : c.Width;
    }

    int64_t pos = 0, extent = 0, offset = m.Top;
    int64_t thick = type == 2 ? out.MaxItemWidth : out.MaxItemHeight;
    bool first = true, sameLine = true;
    int lastSep = -1;
    int64_t extentBeforeSep = 0;
    // Example: floating, wrap 100, two groups of two 23 by 22 controls with a 6 pixel separator
    // between them. The first group ends at 50 and the separator at 56; the second needs 46 + 56 +
    // 4 = 106, so it starts a new line at offset 2 + 22 + 6 = 30. The client size becomes 54 by
    // 53.
    for (size_t g = 0; g < groups.size(); ++g) {
        const int64_t len = groupLength[g];
        bool newLine = false;
        if (type != 0 || sameLine) {
            if (first) {
                first = false;
                pos += m.Left;
            }
            if (len + pos + m.Right > wrap)
                newLine = true;
            else
                extent = std::max(extent, pos);
        } else {
            newLine = true;
        }
        if (newLine) {
            pos = m.Left;
            extent = std::max(extent, pos);
            if (g != 0) {
                offset += thick + 6;
                // The separator at the break turns from an upright one into a line across the bar.
                // Its width is set to 0, and extent returns to its value before the separator, so
                // the bar is not widened by something no longer shown there.
                if (lastSep >= 0) {
                    extent = extentBeforeSep;
                    controls[size_t(lastSep)].W = 0;
                    out.SeparatorLines.push_back({int16_t(std::clamp<int64_t>(offset, INT16_MIN, INT16_MAX)),
                                                  controls[size_t(lastSep)].Blank});
                }
            }
        }
        sameLine = true;
        for (size_t i : groups[g]) {
            TBarControl& c = controls[i];
            const int64_t size = c.Separator ? (type == 2 ? c.SizeVert : c.SizeHorz) : (type == 2 ? c.Height : c.Width);
            // A break inside a group adds only the item height, without the 6 pixel separator gap.
            // Clearing sameLine makes the next group of a floating bar start on its own line
            // instead of following the broken one.
            if (!c.Separator && size + pos + m.Right > wrap) {
                pos = m.Left;
                extent = std::max(extent, pos);
                offset += out.MaxItemHeight;
                sameLine = false;
            }
            if (type != 2) {
                if (c.Separator) {
                    c.X = sat(pos), c.Y = sat(offset), c.W = c.SizeHorz, c.H = lineHeight;
                } else {
                    // Centres the control in the line: a control 20 high in a row whose items
                    // reach 24 sits 2 pixels down.
                    c.X = sat(pos), c.Y = sat(offset + (lineHeight - c.Height) / 2), c.W = c.Width, c.H = c.Height;
                }
            } else {
                if (c.Separator) {
                    c.X = sat(offset), c.Y = sat(pos), c.W = columnWidth, c.H = c.SizeVert;
                } else {
                    c.X = sat(offset + (columnWidth - c.Width) / 2), c.Y = sat(pos), c.W = c.Width, c.H = c.Height;
                }
            }
            pos += size;
            // Taken before extent grows by this item, so that a break right after a separator can
            // undo the separator's share. lastSep is reset by an ordinary control for the same
            // reason.
            extentBeforeSep = extent;
            lastSep = c.Separator ? int(i) : -1;
            extent = std::max(extent, pos);
        }
    }
    // A bar with nothing visible still gets room for an 8 pixel item, or its row's item size
    // across when docked with a row record. A floating one comes out at 16 by 11.
    if (!any && groups.empty()) {
        extent = m.Left + 8;
        offset = m.Top;
        thick = type == 0 ? 8 : (row ? (type == 2 ? row->RowItemWidth : row->RowItemHeight) : 8);
    }
    const int32_t along = sat(extent + m.Right);
    const int32_t across = sat(offset + thick + m.Bottom);
    out.ClientWidth = type == 2 ? across : along;
    out.ClientHeight = type == 2 ? along : across;
    // A bar with small controls is stretched to its row's thickness, so bars sharing a row have
    // equal edges.
    if (type == 1)
        out.ClientHeight = std::max(out.ClientHeight, rowThickH);
    else if (type == 2)
        out.ClientWidth = std::max(out.ClientWidth, rowThickV);
    return out;
}

// The fixed 14 pixels come off besides the other controls: a width of 300 with others taking 100
// leaves 186.
int32_t StretchedWidth(int32_t width, int64_t others)
{
    return sat(std::max<int64_t>(0, int64_t(width) - others - 14));
}


// ---- floating bars and the drag loops

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t(number) * numerator;
    int64_t q = product / denominator;
    const int64_t r = product % denominator;
    // Halves away from zero.
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (denominator < 0 ? -int64_t(denominator) : int64_t(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (q < INT32_MIN || q > INT32_MAX)
        return -1;
    return int32_t(q);
}

// Top is kept and all added height goes to the bottom. With a frame of 4 and a caption of 16,
// (100, 50, 200, 80) becomes (96, 50, 204, 104). WindowToClientRect undoes exactly this unless a
// value was saturated, so the two must change together.
TBarRect ClientToWindowRect(const TBarRect& r, const TFloatFrame& f)
{
    return {sat(int64_t(r.Left) - f.FrameWidth), r.Top, sat(int64_t(r.Right) + f.FrameWidth),
            sat(int64_t(r.Bottom) + 2 * int64_t(f.FrameWidth) + f.CaptionHeight)};
}

TBarRect WindowToClientRect(const TBarRect& r, const TFloatFrame& f)
{
    return {sat(int64_t(r.Left) + f.FrameWidth), r.Top, sat(int64_t(r.Right) - f.FrameWidth),
            sat(int64_t(r.Bottom) - 2 * int64_t(f.FrameWidth) - f.CaptionHeight)};
}

TBarSize ClientToWindowSize(TBarSize client, const TFloatFrame& f)
{
    return {sat(int64_t(client.Width) + 2 * int64_t(f.FrameWidth)),
            sat(int64_t(client.Height) + 2 * int64_t(f.FrameWidth) + f.CaptionHeight)};
}

// With a frame of 4, a caption of 16 and a window 108 wide this is (4, 4, 104, 19): the caption is
// one pixel lower in height than CaptionHeight. FloatCloseRect takes the right end of it as a
// square, here from 89 to 104.
TBarRect FloatCaptionRect(int32_t windowWidth, const TFloatFrame& f)
{
    const int32_t clientWidth = sat(int64_t(windowWidth) - 2 * int64_t(f.FrameWidth));
    return {f.FrameWidth, f.FrameWidth, sat(int64_t(f.FrameWidth) + clientWidth),
            sat(int64_t(f.FrameWidth) + f.CaptionHeight - 1)};
}

TBarRect FloatCloseRect(int32_t windowWidth, const TFloatFrame& f)
{
    TBarRect r = FloatCaptionRect(windowWidth, f);
    r.Left = sat(int64_t(r.Right) - f.CaptionHeight + 1);
    return r;
}

// The order of the tests decides shared pixels. The caption comes first, because the border bands
// are F + 1 pixels deep and overlap its edge; top and bottom come before left and right, so
// corners resize by height. The caption outside the close button reports fhClient.
TFloatHit FloatHitTest(int32_t w, int32_t h, int32_t x, int32_t y, const TFloatFrame& f, bool closeButton)
{
    auto inside = [x, y](const TBarRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
    if (inside(FloatCaptionRect(w, f)))
        return closeButton && inside(FloatCloseRect(w, f)) ? fhClose : fhClient;
    const int64_t F = f.FrameWidth;
    if (y >= 0 && y <= F)
        return fhTop;
    if (y >= int64_t(h) - F - 1 && y <= int64_t(h) - 1)
        return fhBottom;
    if (x >= 0 && x <= F)
        return fhLeft;
    if (x >= int64_t(w) - F - 1 && x <= int64_t(w) - 1)
        return fhRight;
    return fhClient;
}

// An empty rectangle intersects nothing, so it is moved even with onlyIfFullyOffscreen. A negative
// width or height counts as 0.
TBarRect MoveOnScreen(const TBarRect& bounds, const TBarRect& w, bool onlyIfFullyOffscreen)
{
    if (onlyIfFullyOffscreen && bounds.Intersects(w))
        return bounds;
    int64_t left = bounds.Left, top = bounds.Top;
    const int64_t width = std::max<int64_t>(0, bounds.Width()), height = std::max<int64_t>(0, bounds.Height());
    if (left + width > w.Right)
        left = int64_t(w.Right) - width;
    if (top + height > w.Bottom)
        top = int64_t(w.Bottom) - height;
    if (left < w.Left)
        left = w.Left;
    if (top < w.Top)
        top = w.Top;
    return {sat(left), sat(top), sat(left + width), sat(top + height)};
}

// Scales the grab point to the new size, so a bar that changes shape during the drag stays under
// the cursor. A grab at 30 of reference 200 becomes 15 in a bar 101 wide, and the left edge lands
// 15 pixels left of the cursor.
TBarRect PlaceAtCursor(TBarPoint cursor, TBarSize size, TBarPoint grab, TBarPoint reference)
{
    const int64_t left = int64_t(cursor.X) - MulDiv(size.Width - 1, grab.X, reference.X);
    const int64_t top = int64_t(cursor.Y) - MulDiv(size.Height - 1, grab.Y, reference.Y);
    return {sat(left), sat(top), sat(left + size.Width), sat(top + size.Height)};
}

// The cursor must be near the dock and the bar's placed rectangle must also overlap it. A vertical
// dock further requires the cursor to be within its height, so the tolerance along y matters only
// for top and bottom docks.
bool DockAcceptsCursor(TBarRect dr, TDockPosition position, TBarSize size, TBarPoint cursor, TBarPoint grab,
                       TBarPoint reference)
{
    const bool vertical = position == dpLeft || position == dpRight;
    // Intersects is false for an empty rectangle, so a dock of zero thickness could not accept a
    // bar without this widening.
    if (dr.Width() <= 0 || dr.Height() <= 0) {
        if (vertical)
            dr.Left = sat(int64_t(dr.Left) - 1), dr.Right = sat(int64_t(dr.Right) + 1);
        else
            dr.Top = sat(int64_t(dr.Top) - 1), dr.Bottom = sat(int64_t(dr.Bottom) + 1);
    }
    const TBarRect cr = PlaceAtCursor(cursor, size, grab, reference);
    // a is the part of the 32 pixels allowed on the right, the rest goes to the left. A grab at 50
    // of 200 gives 8, so the cursor may be up to 24 pixels left of the dock or 8 past its last
    // pixel.
    const int64_t a = MulDiv(32, grab.X, reference.X);
    const int64_t x = cursor.X, y = cursor.Y;
    if (x < int64_t(dr.Left) - (32 - a) || x > int64_t(dr.Right) - 1 + a)
        return false;
    if (vertical && (y < dr.Top || y > int64_t(dr.Bottom) - 1))
        return false;
    const int64_t c = MulDiv(20, grab.Y, reference.Y);
    if (y < int64_t(dr.Top) - (20 - c) || y > int64_t(dr.Bottom) - 1 + c)
        return false;
    return cr.Intersects(dr);
}

// Moves the outline without resizing it, and only on an axis where too little shows. With a frame
// of 4 the inset is 8: a bar 100 wide at -150 beside a work area starting at 0 moves to -92, so
// its right edge is at 8.
TBarRect KeepReachable(const TBarRect& drag, const TBarRect& w, int32_t frameWidth)
{
    const int64_t inset = int64_t(frameWidth) + 4;
    const int64_t aLeft = w.Left + inset, aTop = w.Top + inset, aRight = w.Right - inset, aBottom = w.Bottom - inset;
    int64_t left = drag.Left, top = drag.Top;
    const int64_t width = drag.Width(), height = drag.Height();
    if (top + height <= aTop)
        top = aTop - height;
    else if (top >= aBottom)
        top = aBottom;
    if (left + width <= aLeft)
        left = aLeft - width;
    else if (left >= aRight)
        left = aRight;
    return {sat(left), sat(top), sat(left + width), sat(top + height)};
}

std::vector<TBarSize> ResizeCandidates(const std::function<TBarSize(int32_t)>& measure, int32_t maxItemWidth,
                                       const TFloatFrame& f, bool byHeight)
{
    std::vector<TBarSize> list;
    const TBarSize one = measure(0);
    list.push_back(ClientToWindowSize(one, f));
    int32_t last = one.Height;
    int64_t skip = INT32_MAX;
    const int64_t lowest = int64_t(maxItemWidth) + 8;
    for (int64_t i = int64_t(one.Width) - 1; i >= lowest; --i) {
        // Widths between the measured one and the one tried would give the same layout, so they
        // are jumped over. If measuring 199 returns 150, i is set to 151 here and the loop's
        // decrement makes 150 the next width measured.
        if (i > skip) {
            i = skip + 1;
            continue;
        }
        const TBarSize s = measure(int32_t(i));
        if (s.Width != i) {
            skip = s.Width;
            continue;
        }
        // The previous entry has the same height but is wider, so it only holds empty space and
        // gives way to this one. This can also remove the one-line entry.
        if (s.Height == last && !list.empty())
            list.pop_back();
        const TBarSize window = ClientToWindowSize(s, f);
        if (std::find(list.begin(), list.end(), window) == list.end())
            list.push_back(window);
        last = s.Height;
    }
    std::stable_sort(list.begin(), list.end(), [byHeight](const TBarSize& a, const TBarSize& b) {
        return byHeight ? a.Height > b.Height : a.Width > b.Width;
    });
    return list;
}

// Expects the candidates sorted largest first along the dragged axis, as ResizeCandidates returns
// them when byHeight matches the border; the list is not sorted again here.
TBarSizing::TBarSizing(std::vector<TBarSize> candidates, TFloatHit border, const TBarRect& start,
                       const TFloatFrame& f)
    : candidates_(std::move(candidates)), border_(border), byHeight_(border == fhTop || border == fhBottom),
      start_(start), outline_(start), frame_(f)
{
    const TBarSize current{sat(start.Width()), sat(start.Height())};
    // Narrows the snap zone so that it stops short of the neighbouring sizes. From 100 with
    // neighbours 108 and 95 the limits are 7 and 4, so the zone shrinks from 12 to 4. A start size
    // that is not a candidate keeps 12.
    if (std::find(candidates_.begin(), candidates_.end(), current) != candidates_.end()) {
        const int32_t s = along(current);
        int64_t larger = INT64_MAX, smaller = INT64_MIN;
        for (const TBarSize& c : candidates_) {
            if (along(c) > s)
                larger = std::min<int64_t>(larger, along(c));
            if (along(c) < s)
                smaller = std::max<int64_t>(smaller, along(c));
        }
        int64_t snap = snap_;
        if (larger != INT64_MAX)
            snap = std::min(snap, larger - s - 1);
        if (smaller != INT64_MIN)
            snap = std::min(snap, s - smaller - 1);
        snap_ = int32_t(std::max<int64_t>(snap, 0));
    }
    newRightX_ = sat(start.Width() - f.FrameWidth);
}

// Turns the cursor into a wanted size, snaps it to the start size where allowed, and picks a
// candidate. The outline is rebuilt from start_ each time, so cursor positions must stay relative
// to the starting window and not to the last outline.
TBarRect TBarSizing::Step(TBarPoint cursor)
{
    if (candidates_.empty())
        return outline_;
    int64_t x = cursor.X, y = cursor.Y;
    // For the left and top borders the size grows as the cursor goes negative: at x = -20 a window
    // 100 wide is wanted at 120.
    if (border_ == fhLeft)
        x = start_.Width() - x;
    if (border_ == fhTop)
        y = start_.Height() - y;
    int64_t p = byHeight_ ? y : x;
    const int64_t s = byHeight_ ? start_.Height() : start_.Width();
    const bool growing = s < p;
    // Snapping applies on the first step, while the outline is still at its start, or when the
    // direction turns. Once the outline has moved, a steady drag is not pulled back.
    if ((outline_ == start_ || first_ || growing != growing_) && p >= s - snap_ && p <= s + snap_ - 1)
        p = s;
    first_ = false;
    growing_ = growing;
    // The candidates run from the largest to the smallest.
    const TBarSize* chosen = nullptr;
    // Growing takes the smallest candidate above p, shrinking the largest one not above it. With
    // widths 200, 150 and 100 and a start of 150, p = 170 gives 200 and p = 130 gives 100. Past
    // either end the outermost candidate is used. Both searches stop at the first match and so
    // depend on the sort order.
    if (s < p) {
        for (auto it = candidates_.rbegin(); it != candidates_.rend(); ++it)
            if (along(*it) > p) {
                chosen = &*it;
                break;
            }
        if (!chosen)
            chosen = &candidates_.front();
    } else {
        for (const TBarSize& c : candidates_)
            if (along(c) <= p) {
                chosen = &c;
                break;
            }
        if (!chosen)
            chosen = &candidates_.back();
    }
    newRightX_ = sat(int64_t(chosen->Width) - frame_.FrameWidth);
    TBarRect r = start_;
    // The edge opposite the dragged one stays where it was. The other dimension follows the
    // candidate too, growing or shrinking at the bottom or the right.
    switch (border_) {
    case fhRight:
        r.Right = sat(int64_t(r.Left) + chosen->Width);
        r.Bottom = sat(int64_t(r.Top) + chosen->Height);
        break;
    case fhLeft:
        r.Left = sat(int64_t(r.Right) - chosen->Width);
        r.Bottom = sat(int64_t(r.Top) + chosen->Height);
        break;
    case fhBottom:
        r.Bottom = sat(int64_t(r.Top) + chosen->Height);
        r.Right = sat(int64_t(r.Left) + chosen->Width);
        break;
    case fhTop:
        r.Top = sat(int64_t(r.Bottom) - chosen->Height);
        r.Right = sat(int64_t(r.Left) + chosen->Width);
        break;
    default:
        break;
    }
    outline_ = r;
    return r;
}

} // namespace orvane
