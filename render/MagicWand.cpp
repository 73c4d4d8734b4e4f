/*
 * Floods outwards from a seed pixel to mark pixels of similar colour in a mask, and walks the
 * border of a marked area to list its points. The two steps share no state but the mask, which is
 * indexed column first, [x][y]. The flood may write into a mask that already has marks; the walk
 * works on a private edge map and leaves the mask as it is.
 */
#include "render/MagicWand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace orvane {

void MagicWand(TBitmap& bitmap, int X, int Y, tbool2darray& Mask, double Tolerance,
               TColor SeedColor)
{
    bitmap.FinishDrawing();
    // The cast selects the const overload; without it this function would call itself without end.
    MagicWand(static_cast<const TBitmap&>(bitmap), X, Y, Mask, Tolerance, SeedColor);
}

void MagicWand(const TBitmap& bitmap, int X, int Y, tbool2darray& Mask, double Tolerance,
               TColor SeedColor)
{
    if (bitmap.Empty())
        return;
    // Read every format as 24-bit RGB.
    std::optional<TBitmap> converted;
    if (bitmap.PixelFormat() != pf24bit) {
        converted.emplace(bitmap);
        converted->SetPixelFormat(pf24bit);
    }
    const TBitmap& image = converted ? *converted : bitmap;

    // Only the part that both the bitmap and the mask cover.
    const int width = static_cast<int>(std::min<size_t>(static_cast<size_t>(image.Width()), Mask.size()));
    // The columns may differ in length, so the shortest one sets the height.
    size_t rows = static_cast<size_t>(image.Height());
    for (int x = 0; x < width; ++x)
        rows = std::min(rows, Mask[x].size());
    const int height = static_cast<int>(rows);
    if (X < 0 || Y < 0 || X >= width || Y >= height)
        return;

    std::vector<const uint8_t*> lines(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        lines[static_cast<size_t>(y)] = image.ScanLine(y);
    // Tolerance 0.5 gives 75: a seed channel of 100 then accepts 25..175. A negative tolerance
    // accepts nothing.
    const double limit = Tolerance * MagicWandToleranceScale;
    const int rs = GetRValue(SeedColor), gs = GetGValue(SeedColor), bs = GetBValue(SeedColor);
    auto accepts = [&](int x, int y) {
        const uint8_t* c = lines[static_cast<size_t>(y)] + 3 * x; // B, G, R
        return std::fabs(double(c[2] - rs)) <= limit && std::fabs(double(c[1] - gs)) <= limit
            && std::fabs(double(c[0] - bs)) <= limit;
    };

    // Breadth-first from the seed. Every pixel enters the queue at most once
    // (when it is marked), so the queue grows as far as the flood needs.
    std::deque<TPoint> queue;
    auto visit = [&](int x, int y) {
        // Marked pixels count as visited, so marks present before the call act as walls to the
        // flood.
        if (Mask[x][y] || !accepts(x, y))
            return;
        Mask[x][y] = true;
        queue.push_back({x, y});
    };
    // Queued without a mark or a colour test. If a neighbour later accepts the seed, it is marked
    // and queued a second time, which finds nothing new.
    queue.push_back({X, Y});
    while (!queue.empty()) {
        const TPoint p = queue.front();
        queue.pop_front();
        if (p.X + 1 < width)
            visit(p.X + 1, p.Y);
        if (p.X - 1 >= 0)
            visit(p.X - 1, p.Y);
        if (p.Y + 1 < height)
            visit(p.X, p.Y + 1);
        if (p.Y - 1 >= 0)
            visit(p.X, p.Y - 1);
    }
}

void TraceMaskOutline(const tbool2darray& Mask, TPointArray& Outline, bool& Closed)
{
    Closed = false;
    Outline.clear();
    const size_t w = Mask.size();
    if (w < 3)
        return;
    size_t h = Mask[0].size();
    for (const auto& column : Mask)
        h = std::min(h, column.size());
    if (h < 3)
        return;
    const int W = static_cast<int>(w), H = static_cast<int>(h);

    std::vector<uint8_t> edge(w * h, 0);
    auto at = [&](int x, int y) -> uint8_t& { return edge[static_cast<size_t>(y) * w + static_cast<size_t>(x)]; };
    bool found = false;
    TPoint start;
    for (int y = 1; y <= H - 2; ++y) {
        for (int x = 1; x <= W - 2; ++x) {
            if (!Mask[x][y])
                continue;
            if (!Mask[x - 1][y] || !Mask[x + 1][y] || !Mask[x][y - 1] || !Mask[x][y + 1]) {
                at(x, y) = 1;
                if (!found) {
                    found = true;
                    start = {x, y};
                }
            }
        }
    }
    if (!found)
        return;

    // Order of preference: right, up, down, left, then the diagonals. Trying straight steps first
    // keeps the walk from cutting across a corner pixel.
    static constexpr int dx[8] = {1, 0, 0, -1, -1, 1, -1, 1};
    static constexpr int dy[8] = {0, -1, 1, 0, 1, 1, -1, -1};
    Outline.push_back(start);
    TPoint current = start;
    // Ends because a step to a pixel other than the start clears it. A marked 3 x 3 block gives
    // nine points: its eight border pixels clockwise, then the start again.
    for (;;) {
        bool moved = false;
        for (int k = 0; k < 8; ++k) {
            const int x = current.X + dx[k], y = current.Y + dy[k];
            if (x < 0 || y < 0 || x >= W || y >= H || !at(x, y))
                continue;
            const TPoint next{x, y};
            Outline.push_back(next);
            // The start stays available, so the walk may close through it.
            if (!(next == start))
                at(x, y) = 0;
            current = next;
            moved = true;
            break;
        }
        if (!moved)
            break;
    }
    // A single edge pixel also counts as closed, since the walk never leaves the start.
    Closed = std::abs(current.X - start.X) < 2 && std::abs(current.Y - start.Y) < 2;
}

} // namespace orvane
