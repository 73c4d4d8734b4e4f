#pragma once
// The arithmetic of tool bars, apart from any widget: how a dock puts its
// bars into rows (ArrangeBars), which row a point across a dock falls into
// (GetRowOf), and how a bar lays out its controls and separators
// (ArrangeControls), and the geometry of floating bars and their move and
// resize loops. The widgets in ToolBar.h only apply the results.
//
// Positions come partly from the user's settings file, so every sum is made
// in 64 bits and saturated to the 32-bit range, rows below 0 read as row 0,
// and only rows that hold a bar get a record.

#include <cstdint>
#include <functional>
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

// ---- floating bars and the drag loops

// A rectangle as the window system gives it: Right and Bottom are one past
// the last pixel.
struct TBarRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int64_t Width() const { return int64_t(Right) - Left; }
    int64_t Height() const { return int64_t(Bottom) - Top; }
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    bool Intersects(const TBarRect& o) const
    {
        return !Empty() && !o.Empty() && Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
    }
    bool operator==(const TBarRect&) const = default;
};

struct TBarSize {
    int32_t Width = 0, Height = 0;
    bool operator==(const TBarSize&) const = default;
};

// Number * Numerator / Denominator with a 64-bit product, rounded to the
// nearest (halves away from zero); -1 for a zero denominator.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// The frame of a floating bar's window: the sizing frame on every side and
// the small caption above the client area.
struct TFloatFrame {
    int32_t FrameWidth = 4;
    int32_t CaptionHeight = 16;
};
TBarRect ClientToWindowRect(const TBarRect& r, const TFloatFrame& f);
TBarRect WindowToClientRect(const TBarRect& r, const TFloatFrame& f);
TBarSize ClientToWindowSize(TBarSize client, const TFloatFrame& f);

// Where the parts of a floating bar's window are (window coordinates).
enum TFloatHit { fhClient, fhClose, fhTop, fhBottom, fhLeft, fhRight };
TBarRect FloatCaptionRect(int32_t windowWidth, const TFloatFrame& f);
TBarRect FloatCloseRect(int32_t windowWidth, const TFloatFrame& f);
TFloatHit FloatHitTest(int32_t windowWidth, int32_t windowHeight, int32_t x, int32_t y, const TFloatFrame& f,
                       bool closeButton);

// Moves Bounds into WorkArea (right, bottom, then left and top edges, so the
// top-left corner wins when the bar is larger). With OnlyIfFullyOffscreen a
// bar that shows at least one pixel of itself in the work area stays.
TBarRect MoveOnScreen(const TBarRect& bounds, const TBarRect& workArea, bool onlyIfFullyOffscreen);

// The rectangle of a bar Size big placed at Cursor, the grab point Grab
// (of Reference = the bar's size - 1) kept under the cursor.
struct TBarPoint {
    int32_t X = 0, Y = 0;
};
TBarRect PlaceAtCursor(TBarPoint cursor, TBarSize size, TBarPoint grab, TBarPoint reference);

// Whether a dock takes a bar dragged with the cursor at Cursor: DockRect is
// its rectangle on the screen (an empty dock counts one pixel thicker on
// each side), Size the bar's size in that dock. The tolerance is 32 pixels
// along x and 20 along y, shared between the two sides as the grab point
// lies in the bar.
bool DockAcceptsCursor(TBarRect dockRect, TDockPosition position, TBarSize size, TBarPoint cursor, TBarPoint grab,
                       TBarPoint reference);

// A floating outline beyond the work area is brought back until
// FrameWidth + 4 pixels of it lie inside.
TBarRect KeepReachable(const TBarRect& drag, const TBarRect& workArea, int32_t frameWidth);

// The window sizes a floating bar can take: the one-line layout first, then
// each narrower wrap width that changes the layout, the wider of two
// layouts of the same height dropped. Measure gives the client size for a
// wrap width (0 = one line). Sorted by height (top and bottom borders,
// ByHeight) or width (left and right), largest first.
std::vector<TBarSize> ResizeCandidates(const std::function<TBarSize(int32_t)>& measure, int32_t maxItemWidth,
                                       const TFloatFrame& f, bool byHeight);

// The resize loop of a floating bar: the outline jumps from one candidate
// to the next, never between, and shrinking below the smallest keeps it.
class TBarSizing {
public:
    // Border: fhLeft, fhRight, fhTop or fhBottom. Start: the window's rectangle.
    TBarSizing(std::vector<TBarSize> candidates, TFloatHit border, const TBarRect& start, const TFloatFrame& f);
    // The cursor relative to the window's top-left corner; returns the new outline.
    TBarRect Step(TBarPoint cursor);
    const TBarRect& Outline() const { return outline_; }
    int32_t NewRightX() const { return newRightX_; }
    int32_t Snap() const { return snap_; }

private:
    int32_t along(const TBarSize& s) const { return byHeight_ ? s.Height : s.Width; }
    std::vector<TBarSize> candidates_;
    TFloatHit border_;
    bool byHeight_;
    TBarRect start_, outline_;
    TFloatFrame frame_;
    int32_t snap_ = 12;
    int32_t newRightX_ = 0;
    bool growing_ = false;
    bool first_ = true;
};

} // namespace orvane
