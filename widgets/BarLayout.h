#pragma once
// The arithmetic of tool bars, apart from any widget: how a dock puts its
// bars into rows (ArrangeBars), which row a point across a dock falls into
// (GetRowOf), and how a bar lays out its controls and separators
// (ArrangeControls). The widgets in ToolBar.h only apply the results.
//
// Positions come partly from the user's settings file, so every sum is made
// in 64 bits and saturated to the 32-bit range, rows below 0 read as row 0,
// and only rows that hold a bar get a record.

#include <cstdint>
#include <vector>

namespace orvane {

enum TDockPosition { dpTop = 0, dpBottom = 1, dpLeft = 2, dpRight = 3 };

// How a bar lies: 0 floating, 1 in a top or bottom dock, 2 in a left or right dock.
constexpr int DockTypeOf(TDockPosition p) { return (p == dpLeft || p == dpRight) ? 2 : 1; }

// One row of a dock: the largest controls of its bars and the thickness it takes.
struct TRowSize {
    int32_t RowItemHeight = 8;
    int32_t RowItemWidth = 8;
    int32_t RowHeight = 12;
    int32_t RowWidth = 12;
};

// A bar as its dock sees it. Key is the caller's, carried through the sort.
struct TDockedBar {
    int Key = 0;
    int32_t DockRow = 0;
    int32_t DockPos = -1;
    int32_t Length = 0; // along the dock: width in a horizontal dock, height in a vertical one
    int32_t MaxItemHeight = 8;
    int32_t MaxItemWidth = 8;
    // Results: where the bar goes, in the dock's client pixels.
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct TDockLayout {
    int32_t Thickness = 0;        // the dock's client thickness
    std::vector<TRowSize> Rows;   // one record per row in use
};

// Lays out the bars of a dock. Bars is sorted by row, then position (equal
// ones keep their order); rows are renumbered 0, 1, ... without gaps;
// DockPos is pushed right past overlaps and pulled back into DockLength
// (never below 0); the results are filled in.
TDockLayout ArrangeBars(std::vector<TDockedBar>& bars, bool vertical, int32_t dockLength, bool fixAlign,
                        bool limitToOneRow);

// The drop row for Pos (client pixels across the dock) given the rows'
// thicknesses: Before true means a new row is to be inserted at Row.
struct TRowHit {
    int32_t Row = 0;
    bool Before = true;
};
TRowHit GetRowOf(const std::vector<int32_t>& rowThickness, int32_t pos);

// ---- controls inside a bar

struct TBarMargins {
    int32_t Top = 2, Bottom = 2, Left = 2, Right = 2;
};
// Type 0 floating, 1 horizontal dock, 2 vertical dock; Grip: the bar is
// floating or its dock allows dragging.
TBarMargins BarMarginsOf(int type, bool grip);

// One child of a bar, in layout order.
struct TBarControl {
    bool Separator = false;
    bool Visible = true;
    bool Blank = false;     // separators only: nothing drawn
    int32_t Width = 0;      // controls: their size
    int32_t Height = 0;
    int32_t SizeHorz = 6;   // separators: width in a horizontal layout
    int32_t SizeVert = 6;   // separators: height in a vertical layout
    // Results.
    int32_t X = 0, Y = 0, W = 0, H = 0;
};

struct TSeparatorLine {
    int16_t Offset = 0;
    bool Blank = false;
};

struct TControlsLayout {
    int32_t MaxItemHeight = 8, MaxItemWidth = 8;
    int32_t DockedHeight = 12, DockedWidth = 12;
    int32_t ClientWidth = 0, ClientHeight = 0;
    std::vector<TSeparatorLine> SeparatorLines;
};

// Lays out Controls for a bar of Type. WrapWidth: the floating wrap width
// (0 = one line; ignored when docked). Row: the record of the bar's row in
// its dock (controls of one row share a centre line), or null for the bar's
// own metrics; a docked bar is at least as thick as its row.
TControlsLayout ArrangeControls(std::vector<TBarControl>& controls, int type, bool grip, int32_t wrapWidth,
                                const TRowSize* row);

// The width the stretched control (the command line or the messages panel)
// gets in a bar of Width whose other controls take Others: never below 0.
int32_t StretchedWidth(int32_t width, int64_t others);

} // namespace orvane
