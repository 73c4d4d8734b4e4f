// The built-in texture tiles, drawn from seeded noise. All noise is periodic
// over the tile, and everything placed on a tile (fibres, drops, grains)
// wraps round its edges, so the tiles repeat without seams.

#include "render/Textures.h"

#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {

// Entry i names the tile drawn by entry i of kMakers, which callers ask for as number i + 1; the
// two lists must keep the same order.
const std::array<const char*, TextureCount> TextureNames = {
    "NewsPrint", "Canvas", "Denim", "Stationery", "Sand", "WhiteMarble",
    "GreenMarble", "BrownMarble", "Granite", "RecycledPaper", "Parchment", "BlueTissue",
    "PinkTissue", "PurpleMesh", "WaterDroplets", "WovenMat", "Cork", "PaperBag",
    "Slate", "Papyrus", "Burlap", "Walnut", "Oak", "MediumWood",
};

namespace {

constexpr int N = TextureTileSize;
constexpr double kPi = 3.14159265358979323846;

// Channels run on the 0..255 scale but may leave it during the work; Tile::channel clamps them
// when the tile is stored.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// t is not clamped: 0 gives a, 1 gives b, and a value above 1 goes past b, as parchment can ask
// for.
Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb shade(Rgb a, double d)
{
    return {a.r + d, a.g + d, a.b + d};
}

Rgb scale(Rgb a, double f)
{
    return {a.r * f, a.g * f, a.b * f};
}

// The % of C++ keeps the sign of v, so -1 % 128 is -1 and is lifted to 127. Without this, strokes
// and drops crossing the left or top edge would index outside the tile.
int wrap(int v, int period)
{
    const int m = v % period;
    return m < 0 ? m + period : m;
}

int floorInt(double v)
{
    return Trunc(std::floor(v));
}

// Unsigned arithmetic wraps by definition, so equal arguments give equal bits on each platform. x
// and y enter on either side of the rotation, so swapping them generally changes the result.
uint32_t hash(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// 0 <= value < 1, fixed for (x, y, seed).
double random01(int x, int y, uint32_t seed)
{
    return hash(x, y, seed) / 4294967296.0;
}

// Value noise over a lattice of cx by cy cells spread over the tile, wrapping
// at the tile's edges; 0..1.
double noise(double x, double y, int cx, int cy, uint32_t seed)
{
    // Scales the pixel into lattice cells: x = 20 with cx = 8 gives 1.25, cell 1 and tx 0.25.
    // Small counts give broad patches, and cx = 128 gives a fresh value per pixel column.
    const double fx = x * cx / N, fy = y * cy / N;
    const int ix = floorInt(fx), iy = floorInt(fy);
    double tx = fx - ix, ty = fy - iy;
    // Smoothstep: the slope is 0 at both ends of a cell, which hides the lattice lines. 0.25
    // becomes about 0.156.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The last cell takes its far corners from cell 0, and this is what makes the noise meet
    // itself at the tile's edge.
    const int x0 = wrap(ix, cx), x1 = wrap(ix + 1, cx), y0 = wrap(iy, cy), y1 = wrap(iy + 1, cy);
    const double a = random01(x0, y0, seed), b = random01(x1, y0, seed);
    const double c = random01(x0, y1, seed), d = random01(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sum of octaves, 0..1.
double fbm(double x, double y, int cx, int cy, int octaves, uint32_t seed)
{
    // Doubling the cells per octave keeps the pattern periodic over the tile, and the shifted seed
    // keeps the octaves unlike. Dividing by the summed weights, 1.875 for four octaves, holds the
    // result in 0..1.
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(x, y, cx << o, cy << o, seed + static_cast<uint32_t>(o) * 101u);
        total += amp;
        amp *= 0.5;
    }
    return sum / total;
}

// Sum of octaves of |noise - 1/2|, roughly 0..1: creases for marble veins.
double turbulence(double x, double y, int cells, int octaves, uint32_t seed)
{
    // The absolute value drops to 0 where the noise crosses 1/2 and turns there sharply, which
    // gives creases instead of soft hills.
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * std::fabs(2 * noise(x, y, cells << o, cells << o, seed + static_cast<uint32_t>(o) * 77u) - 1);
        total += amp;
        amp *= 0.5;
    }
    return sum / total;
}

// A small deterministic generator for placing things.
class Random {
public:
    // The + 1 keeps seed 0 from giving state 0, which the xorshift steps below could not leave.
    explicit Random(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return (s_ >> 11) / 9007199254740992.0;
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    uint64_t s_;
};

// One tile in work, as unrounded colours row by row. A maker first calls fill, which overwrites
// the whole tile, and may then add strokes, specks or discs that blend with what is there; store
// rounds the result and writes it out.
class Tile {
public:
    Tile() : px_(N * N) {}
    // Wrapping both coordinates lets drawing run over an edge and come in on the opposite side.
    Rgb& at(int x, int y) { return px_[static_cast<size_t>(wrap(y, N) * N + wrap(x, N))]; }
    Rgb get(int x, int y) const { return px_[static_cast<size_t>(wrap(y, N) * N + wrap(x, N))]; }

    void fill(const std::function<Rgb(int, int)>& f)
    {
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
                at(x, y) = f(x, y);
    }

    // Blends Color into the pixels along a straight stroke, wrapping.
    void stroke(double x, double y, double angle, double length, Rgb color, double strength)
    {
        const double dx = std::cos(angle), dy = std::sin(angle);
        // Half-pixel steps leave no gaps along the stroke; a pixel hit by two steps is blended
        // twice.
        for (double t = 0; t < length; t += 0.5) {
            // Fibres thin out towards their ends.
            const double fade = std::sin(kPi * t / length);
            Rgb& p = at(floorInt(x + dx * t), floorInt(y + dy * t));
            p = mix(p, color, strength * fade);
        }
    }

    // Repaints the pixels of a disc, wrapping: Paint gets each pixel with its
    // distance from the centre and its offsets, all in radii.
    void disc(double cx, double cy, double radius, const std::function<void(Rgb&, double, double, double)>& paint)
    {
        // One pixel more than the whole part of the radius, so the box holds the entire disc:
        // radius 2.5 gives 3 pixels each way from the centre pixel.
        const int r = floorInt(radius) + 1;
        for (int y = floorInt(cy) - r; y <= floorInt(cy) + r; ++y)
            for (int x = floorInt(cx) - r; x <= floorInt(cx) + r; ++x) {
                const double ox = (x + 0.5 - cx) / radius, oy = (y + 0.5 - cy) / radius;
                const double d = std::sqrt(ox * ox + oy * oy);
                if (d < 1.0)
                    paint(at(x, y), d, ox, oy);
            }
    }

    void store(TBitmap& strip, int top) const
    {
        for (int y = 0; y < N; ++y) {
            uint8_t* line = strip.ScanLine(top + y);
            for (int x = 0; x < N; ++x) {
                const Rgb& p = px_[static_cast<size_t>(y * N + x)];
                line[3 * x + 0] = channel(p.b);
                line[3 * x + 1] = channel(p.g);
                line[3 * x + 2] = channel(p.r);
            }
        }
    }

private:
    static uint8_t channel(double v) { return static_cast<uint8_t>(std::clamp(Round(v), 0, 255)); }
    std::vector<Rgb> px_;
};

// ---------------------------------------------------------------- papers

struct PaperStyle {
    // The makers fill this struct by position, so a new or moved field changes what their lists
    // mean.
    Rgb base;
    double cloud;     // amplitude of soft unevenness
    double grain;     // amplitude of per-pixel grain
    Rgb fibre;
    int fibres;
    double fibreLength;
    double fibreStrength;
    uint32_t seed;
};

void paper(Tile& t, const PaperStyle& s)
{
    t.fill([&](int x, int y) {
        // Subtracting 0.5 centres the change on the base colour: cloud 16 shifts a pixel by at
        // most 8 either way.
        const double cloud = (fbm(x, y, 8, 8, 4, s.seed) - 0.5) * s.cloud;
        const double grain = (random01(x, y, s.seed + 7) - 0.5) * s.grain;
        return shade(s.base, cloud + grain);
    });
    Random r(s.seed);
    for (int i = 0; i < s.fibres; ++i)
        t.stroke(r.range(0, N), r.range(0, N), r.range(0, 2 * kPi), r.range(0.4, 1.0) * s.fibreLength,
                 s.fibre, s.fibreStrength * r.range(0.5, 1.0));
}

void newsPrint(Tile& t)
{
    paper(t, {{203, 200, 191}, 16, 14, {150, 148, 142}, 260, 10, 0.35, 11});
    // Specks of ink left in the pulp.
    Random r(12);
    for (int i = 0; i < 90; ++i) {
        Rgb& p = t.at(floorInt(r.range(0, N)), floorInt(r.range(0, N)));
        p = mix(p, {60, 60, 60}, r.range(0.3, 0.7));
    }
}

void stationery(Tile& t)
{
    paper(t, {{247, 245, 238}, 6, 4, {226, 224, 214}, 140, 16, 0.6, 21});
}

void recycledPaper(Tile& t)
{
    paper(t, {{205, 199, 184}, 14, 12, {170, 164, 150}, 200, 9, 0.4, 31});
    // Coloured flecks of the paper it was made from.
    Random r(32);
    const Rgb flecks[] = {{90, 110, 170}, {170, 80, 70}, {80, 140, 90}, {60, 60, 60}, {230, 230, 225}};
    for (int i = 0; i < 110; ++i)
        t.stroke(r.range(0, N), r.range(0, N), r.range(0, 2 * kPi), r.range(2, 6),
                 flecks[i % 5], r.range(0.4, 0.8));
}

void parchment(Tile& t)
{
    t.fill([](int x, int y) {
        // The power below favours the pale colour: a blotch of 0.5 gives 0.33 x 1.2, about 0.4 of
        // the way to brown.
        const double blotch = fbm(x, y, 4, 4, 5, 41);
        const double grain = (random01(x, y, 42) - 0.5) * 8;
        return shade(mix({240, 226, 180}, {196, 164, 104}, std::pow(blotch, 1.6) * 1.2), grain);
    });
}

void tissue(Tile& t, Rgb base, uint32_t seed)
{
    // The fibres are the base lightened by 22, which may pass 255, as 234 + 22 = 256 does; the
    // clamp in store deals with it.
    paper(t, {base, 26, 6, shade(base, 22), 220, 22, 0.35, seed});
}

void paperBag(Tile& t)
{
    paper(t, {{186, 142, 92}, 22, 16, {146, 106, 64}, 420, 18, 0.35, 61});
}

// ---------------------------------------------------------------- weaves

// Plain weave: threads Period pixels wide; in each crossing the warp or the
// weft lies on top, alternately.
void plainWeave(Tile& t, int period, Rgb warp, Rgb weft, Rgb gap, double gapWidth, uint32_t seed)
{
    t.fill([&](int x, int y) {
        // 128 / period must be an even number, or the alternation breaks at the tile's edge;
        // periods 4 and 8 give 32 and 16 threads.
        const int cx = x / period, cy = y / period;
        const double u = (x % period + 0.5) / period, v = (y % period + 0.5) / period;
        const bool warpOnTop = ((cx + cy) & 1) == 0;
        // Distance from the thread's middle, across it.
        const double across = warpOnTop ? u : v;
        const double along = warpOnTop ? v : u;
        const double round = std::sin(kPi * across);
        Rgb c = warpOnTop ? warp : weft;
        c = scale(c, 0.72 + 0.28 * round * (0.85 + 0.15 * std::sin(kPi * along)));
        const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        // The gap colour goes to the sides of the upper thread. With period 8 the outer pixels lie
        // at 0.0625, inside burlap's 0.16, and the next at 0.1875 lie outside.
        if (edge < gapWidth && std::min(across, 1 - across) < gapWidth)
            c = mix(c, gap, 0.7);
        // Many cells across the thread and few along it stretch the noise into fibres that follow
        // the thread.
        const double fibre = (noise(x, y, warpOnTop ? 64 : 8, warpOnTop ? 8 : 64, seed) - 0.5) * 26;
        return shade(c, fibre + (random01(x, y, seed + 1) - 0.5) * 10);
    });
}

void canvas(Tile& t)
{
    plainWeave(t, 4, {226, 214, 184}, {214, 202, 170}, {160, 148, 120}, 0.12, 71);
}

void burlap(Tile& t)
{
    plainWeave(t, 8, {176, 144, 96}, {164, 132, 86}, {70, 52, 30}, 0.16, 81);
}

void denim(Tile& t)
{
    // Twill: the blue warp floats over three weft threads, stepping one
    // thread each row, which draws the diagonal ribs.
    t.fill([](int x, int y) {
        const int period = 2;
        const int cx = x / period, cy = y / period;
        // Three crossings in four show the warp, and the white one moves a thread to the left with
        // each row of threads. The 64 threads of a tile divide by 4, so the ribs meet at the
        // edges.
        const bool warpOnTop = wrap(cx + cy, 4) != 0;
        const double u = (x % period + 0.5) / period;
        const double fade = fbm(x, y, 8, 8, 3, 91);
        Rgb blue = mix({36, 58, 104}, {96, 128, 176}, fade * 0.8);
        Rgb white = {196, 200, 210};
        Rgb c = warpOnTop ? scale(blue, 0.8 + 0.2 * std::sin(kPi * u)) : white;
        return shade(c, (random01(x, y, 92) - 0.5) * 18);
    });
}

void wovenMat(Tile& t)
{
    // Basket weave: blocks of four strands, turning across every block.
    t.fill([](int x, int y) {
        const int block = 16, strands = 4;
        const int bx = x / block, by = y / block;
        const bool horizontal = ((bx + by) & 1) == 0;
        const int across = horizontal ? y % block : x % block;
        const int along = horizontal ? x % block : y % block;
        const double s = (across % strands + 0.5) / strands;
        const double round = std::sin(kPi * s);
        Rgb straw = mix({206, 180, 124}, {176, 146, 92}, noise(x, y, horizontal ? 8 : 64, horizontal ? 64 : 8, 101));
        Rgb c = scale(straw, 0.62 + 0.38 * round);
        // The strands dip where they go under the next block.
        const double dip = std::min(along, block - 1 - along) < 1 ? 0.8 : 1.0;
        c = scale(c, dip);
        const double streak = (noise(x, y, horizontal ? 32 : 128, horizontal ? 128 : 32, 102) - 0.5) * 22;
        return shade(c, streak);
    });
}

void purpleMesh(Tile& t)
{
    // A knitted mesh: round holes on an 8-pixel grid with shaded strands.
    t.fill([](int x, int y) {
        const double cell = 8;
        const double u = std::fmod(x + 0.5, cell) - cell / 2, v = std::fmod(y + 0.5, cell) - cell / 2;
        const double d = std::sqrt(u * u + v * v);
        Rgb strand = mix({118, 56, 146}, {160, 96, 186}, noise(x, y, 16, 16, 111));
        if (d < 2.3)
            return Rgb{52, 24, 66};
        // Brightness climbs from the rim of the hole at 2.3 to full at 4.0. An offset of (3.5,
        // 0.5) lies 3.54 out, so light is 0.73 and the strand is scaled by 0.92.
        const double light = std::clamp((d - 2.3) / 1.7, 0.0, 1.0);
        return shade(scale(strand, 0.7 + 0.3 * light), (random01(x, y, 112) - 0.5) * 10);
    });
}

// ---------------------------------------------------------------- stones

void sand(Tile& t)
{
    t.fill([](int x, int y) {
        const double ripple = (fbm(x, y, 16, 16, 3, 121) - 0.5) * 24;
        const double grain = (random01(x, y, 122) - 0.5) * 36;
        Rgb c = shade({214, 190, 142}, ripple + grain);
        const double r = random01(x, y, 123);
        if (r > 0.985)
            c = mix(c, {120, 96, 70}, 0.6);
        else if (r < 0.01)
            c = mix(c, {250, 244, 230}, 0.6);
        return c;
    });
}

void marble(Tile& t, Rgb base, Rgb cloud, Rgb vein, uint32_t seed)
{
    // The factors of x and y in the phase must be whole numbers, so that the phase gains whole
    // turns over a tile and the bands meet at the edges.
    t.fill([&](int x, int y) {
        // Bands running diagonally (two across, one down per tile), bent by
        // turbulence; the veins are where the band's sine crosses zero.
        const double phase = 2 * kPi * (2.0 * x + 1.0 * y) / N + 4.5 * turbulence(x, y, 4, 5, seed);
        const double s = std::fabs(std::sin(phase));
        // The seventh power draws a thin core and the square a faint halo. At s = 0 they add to
        // 1.05, hence the clamp; at s = 0.5 they give about 0.06.
        const double veinStrength = std::pow(1 - s, 7) * 0.85 + std::pow(1 - s, 2) * 0.2;
        Rgb c = mix(base, cloud, fbm(x, y, 4, 4, 4, seed + 5) * 0.8);
        c = mix(c, vein, std::clamp(veinStrength, 0.0, 1.0));
        return shade(c, (random01(x, y, seed + 9) - 0.5) * 6);
    });
}

void granite(Tile& t)
{
    t.fill([](int x, int y) {
        Rgb c = mix({150, 148, 146}, {176, 172, 168}, fbm(x, y, 16, 16, 3, 131));
        const double dark = noise(x, y, 32, 32, 132) * 0.7 + random01(x, y, 133) * 0.3;
        const double pink = noise(x, y, 32, 32, 134) * 0.7 + random01(x, y, 135) * 0.3;
        // The blend starts at 0 at the threshold and is full 0.125 above it, so patches have soft
        // borders. Pink is tried where dark did not win.
        if (dark > 0.68)
            c = mix(c, {34, 32, 34}, std::min(1.0, (dark - 0.68) * 8));
        else if (pink > 0.7)
            c = mix(c, {204, 150, 140}, std::min(1.0, (pink - 0.7) * 6));
        // Comes last and replaces the colour outright, so bright crystals lie over dark and pink
        // patches too.
        if (random01(x, y, 136) > 0.96)
            c = {238, 236, 232};
        return c;
    });
}

void slate(Tile& t)
{
    t.fill([](int x, int y) {
        const double layers = fbm(x, y, 2, 16, 4, 141);
        const double flakes = (noise(x, y, 16, 64, 142) - 0.5) * 16;
        return shade(mix({72, 78, 90}, {112, 118, 128}, layers), flakes + (random01(x, y, 143) - 0.5) * 8);
    });
}

void cork(Tile& t)
{
    t.fill([](int x, int y) {
        const double granule = noise(x, y, 32, 32, 151);
        const double granule2 = noise(x, y, 64, 64, 152);
        Rgb c = mix({206, 156, 100}, {150, 100, 56}, 0.6 * granule + 0.4 * granule2);
        if (random01(x, y, 153) > 0.93)
            c = mix(c, {90, 56, 28}, 0.6);
        return shade(c, (random01(x, y, 154) - 0.5) * 14);
    });
}

void waterDroplets(Tile& t)
{
    t.fill([](int x, int y) {
        return shade(mix({104, 128, 152}, {150, 172, 192}, fbm(x, y, 4, 4, 3, 161)), (random01(x, y, 162) - 0.5) * 6);
    });
    // Drops go on after the water, and each works on the colours it finds, so a later drop
    // repaints the part of an earlier one that it overlaps.
    Random r(163);
    for (int i = 0; i < 46; ++i) {
        const double cx = r.range(0, N), cy = r.range(0, N), radius = r.range(2.5, 9.0);
        t.disc(cx, cy, radius, [](Rgb& p, double d, double ox, double oy) {
            // Dark rim, clear body, a highlight towards the light (top left)
            // and a bright crescent on the far side.
            Rgb c = scale(p, 0.88 + 0.1 * d);
            if (d > 0.8)
                c = scale(p, 0.62);
            // The tests run in order and later ones win: the highlight, a spot of radius 0.245
            // round (-0.4, -0.4), can replace a bit of the rim.
            const double hx = ox + 0.4, hy = oy + 0.4;
            if (hx * hx + hy * hy < 0.06)
                c = {238, 244, 250};
            if (d > 0.55 && d < 0.8 && ox + oy > 0.5)
                c = mix(c, {220, 232, 242}, 0.6);
            p = c;
        });
    }
}

void papyrus(Tile& t)
{
    // Strips of pith laid across in two layers.
    t.fill([](int x, int y) {
        const int stripH = 8, stripV = 16;
        // One tone for a whole strip: y / 8 stays the same over eight rows, and the 16 strips end
        // exactly at the tile's edge.
        const double rowTone = random01(0, y / stripH, 171);
        const double colTone = random01(x / stripV, 0, 172);
        Rgb c = mix({222, 202, 152}, {190, 164, 110}, 0.5 * rowTone + 0.3 * colTone);
        const double fibres = (noise(x, y, 128, 8, 173) - 0.5) * 24 + (noise(x, y, 8, 128, 174) - 0.5) * 10;
        if (y % stripH == 0)
            c = scale(c, 0.9);
        if (x % stripV == 0)
            c = scale(c, 0.95);
        return shade(c, fibres);
    });
}

// ---------------------------------------------------------------- woods

void wood(Tile& t, Rgb light, Rgb dark, int rings, double warp, uint32_t seed)
{
    t.fill([&](int x, int y) {
        // Growth rings run along x; their spacing wobbles with low noise.
        const double bend = fbm(x, y, 2, 4, 3, seed) * warp;
        // rings must be whole: y = 128 then adds whole rings, f returns to its value at y = 0 and
        // the grain meets itself. The bend is measured in rings, up to warp of them.
        const double r = y * rings / double(N) + bend;
        const double f = r - std::floor(r);
        // 1 at f = 0, where the dark line runs, and 0 halfway to the next. The power narrows the
        // line: f = 0.25 gives 0.18, not 0.5.
        const double ring = std::pow(0.5 + 0.5 * std::cos(2 * kPi * f), 2.5);
        Rgb c = mix(light, dark, ring * 0.8);
        // Fine pores streak along the grain.
        const double streak = (noise(x, y, 4, 64, seed + 3) - 0.5) * 22 + (noise(x, y, 8, 128, seed + 4) - 0.5) * 12;
        return shade(c, streak);
    });
}

using TileMaker = void (*)(Tile&);

const std::array<TileMaker, TextureCount> kMakers = {
    newsPrint,
    canvas,
    denim,
    stationery,
    sand,
    [](Tile& t) { marble(t, {236, 236, 232}, {214, 214, 212}, {112, 114, 120}, 201); },
    [](Tile& t) { marble(t, {26, 84, 56}, {44, 116, 80}, {176, 214, 186}, 202); },
    [](Tile& t) { marble(t, {116, 66, 38}, {150, 92, 54}, {224, 196, 158}, 203); },
    granite,
    recycledPaper,
    parchment,
    [](Tile& t) { tissue(t, {168, 198, 234}, 204); },
    [](Tile& t) { tissue(t, {240, 184, 200}, 205); },
    purpleMesh,
    waterDroplets,
    wovenMat,
    cork,
    paperBag,
    slate,
    papyrus,
    burlap,
    [](Tile& t) { wood(t, {118, 76, 48}, {56, 32, 18}, 6, 2.2, 206); },
    [](Tile& t) { wood(t, {204, 164, 110}, {156, 112, 62}, 5, 1.6, 207); },
    [](Tile& t) { wood(t, {176, 114, 62}, {118, 68, 32}, 7, 2.0, 208); },
};

} // namespace

TBitmap MakeTextureStrip()
{
    TBitmap strip(N, N * TextureCount, pf24bit);
    for (int i = 0; i < TextureCount; ++i) {
        Tile tile;
        kMakers[static_cast<size_t>(i)](tile);
        tile.store(strip, i * N);
    }
    return strip;
}

const TBitmap& TextureStrip()
{
    // Drawn on first use and shared afterwards; the reference stays valid until the program's
    // statics are destroyed.
    static const TBitmap strip = MakeTextureStrip();
    return strip;
}

TBitmap GetTextureImage(int n)
{
    if (n < 1 || n > TextureCount)
        return TBitmap();
    // Tiles are stacked downwards, so number 3 starts at row 256.
    return TextureStrip().Copy(0, (n - 1) * N, N, N);
}

std::unique_ptr<TBitmap> GetTextureBitmap(int n)
{
    // Null rather than an empty bitmap, so DrawFillCode can tell by the pointer alone.
    if (n < 1 || n > TextureCount)
        return nullptr;
    return std::make_unique<TBitmap>(GetTextureImage(n));
}

} // namespace orvane
