#pragma once
// The pixels of an ellipse, row by row: those whose centres lie inside the
// ellipse inscribed in a box, the box given by pixel edges (pixel i spans i
// to i + 1, so the box (0, 0, 10, 10) holds pixels 0 to 9). The rows through
// the centre reach both sides of the box and every row holds at least the
// pixel or two nearest the centre line, so that a narrow ellipse still
// touches all four sides of its box.
//
// The elliptic regions are these pixels, and a thin outline of an ellipse is
// the pixels of the set that have a neighbour (left, right, above or below)
// outside it: the outline then lies within half a pixel of the curve through
// the outermost pixel centres, at every angle and every size, and a fill of
// the region never reaches past the outline. A row costs the same whatever
// the size of the ellipse.

#include <cstdint>
#include <vector>

namespace orvane {

class TEllipseRaster {
public:
    TEllipseRaster(double left, double top, double right, double bottom);

    bool Empty() const { return lastRow_ < firstRow_; }
    // The rows that may hold pixels.
    int64_t FirstRow() const { return firstRow_; }
    int64_t LastRow() const { return lastRow_; }

    // The row's pixels are X0 to X1, both included; false when it has none.
    bool Row(int64_t row, int64_t& x0, int64_t& x1) const;

    // The row's pixels X0 to X1 and, of them, the ones inside the outline:
    // InnerX0 to InnerX1 (InnerX1 < InnerX0 when the whole row is outline).
    // The outline's pixels are X0 to InnerX0 - 1 and InnerX1 + 1 to X1.
    bool OutlineRow(int64_t row, int64_t& x0, int64_t& x1, int64_t& innerX0, int64_t& innerX1) const;

    // OutlineRow of each row First to Last, in order (Has false where it
    // is false), each row's pixels found once.
    struct TOutlineRow {
        bool Has;
        int64_t X0, X1, InnerX0, InnerX1;
    };
    void OutlineRows(int64_t first, int64_t last, std::vector<TOutlineRow>& rows) const;

private:
    double cx_ = 0, cy_ = 0, a_ = 0, b_ = 0;
    int64_t firstRow_ = 0, lastRow_ = -1;
    // The sum of the first and last columns of a row when the box's edges
    // are whole pixels (the rows are then mirrored exactly), else none.
    bool mirrored_ = false;
    int64_t mirror_ = 0;
};

} // namespace orvane
