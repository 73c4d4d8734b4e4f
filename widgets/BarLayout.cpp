#include "widgets/BarLayout.h"

#include <algorithm>
#include <climits>

namespace orvane {

namespace {

int32_t sat(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

TDockLayout ArrangeBars(std::vector<TDockedBar>& bars, bool vertical, int32_t dockLength, bool fixAlign,
                        bool limitToOneRow)
{
    TDockLayout layout;
    if (bars.empty()) {
        layout.Thickness = fixAlign ? 1 : 0;
        return layout;
    }
    for (TDockedBar& bar : bars) {
        if (bar.DockRow < 0 || limitToOneRow)
            bar.DockRow = 0;
        bar.Length = std::max(bar.Length, 0);
    }
    std::stable_sort(bars.begin(), bars.end(), [](const TDockedBar& a, const TDockedBar& b) {
        return a.DockRow != b.DockRow ? a.DockRow < b.DockRow : a.DockPos < b.DockPos;
    });
    // Rows in use only, numbered from 0 without gaps.
    int32_t row = -1, last = INT32_MIN;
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
        int64_t pos = 0;
        for (size_t i = begin; i < end; ++i) {
            if (bars[i].DockPos <= pos)
                bars[i].DockPos = sat(pos);
            else
                pos = bars[i].DockPos;
            pos += bars[i].Length;
        }
        const int64_t excess = pos - int64_t(dockLength);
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
        offset += thick;
        begin = end;
    }
    layout.Thickness = sat(offset);
    return layout;
}

TRowHit GetRowOf(const std::vector<int32_t>& rowThickness, int32_t pos)
{
    int64_t start = 0;
    const size_t rows = rowThickness.size();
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

TBarMargins BarMarginsOf(int type, bool grip)
{
    if (type == 0)
        return {2, 1, 4, 4};
    return {2, 2, grip ? 11 : 2, 2};
}

TControlsLayout ArrangeControls(std::vector<TBarControl>& controls, int type, bool grip, int32_t wrapWidth,
                                const TRowSize* row)
{
    TControlsLayout out;
    const TBarMargins m = BarMarginsOf(type, grip);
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
            extentBeforeSep = extent;
            lastSep = c.Separator ? int(i) : -1;
            extent = std::max(extent, pos);
        }
    }
    if (!any && groups.empty()) {
        extent = m.Left + 8;
        offset = m.Top;
        thick = type == 0 ? 8 : (row ? (type == 2 ? row->RowItemWidth : row->RowItemHeight) : 8);
    }
    const int32_t along = sat(extent + m.Right);
    const int32_t across = sat(offset + thick + m.Bottom);
    out.ClientWidth = type == 2 ? across : along;
    out.ClientHeight = type == 2 ? along : across;
    if (type == 1)
        out.ClientHeight = std::max(out.ClientHeight, rowThickH);
    else if (type == 2)
        out.ClientWidth = std::max(out.ClientWidth, rowThickV);
    return out;
}

int32_t StretchedWidth(int32_t width, int64_t others)
{
    return sat(std::max<int64_t>(0, int64_t(width) - others - 14));
}

} // namespace orvane
