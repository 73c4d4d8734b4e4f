#pragma once
// Helpers of the metafile tests: parts of the drawing that both the recording
// and the playing tests make, and a little-endian writer for hand-made files.

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace orvane::test {

// A metafile of SIDE × SIDE pixels, 4 pixels per millimetre, holding what DRAW
// puts on its canvas.
inline TMetafile RecordMetafile(int side, const std::function<void(TCanvas&)>& draw)
{
    TMetafile mf;
    mf.Header().Device = {4000, 4000};
    mf.Header().Millimeters = {1000, 1000};
    mf.Header().Micrometers = {1000000, 1000000};
    mf.SetWidth(side);
    mf.SetHeight(side);
    TMetafileCanvas canvas(mf, 4, 4);
    draw(canvas);
    canvas.Close();
    return mf;
}

// One line per pen style, from (X0, Y) to (X1, Y), each 6 units below the last.
inline void drawPenStyleLines(TCanvas& c, int x0, int x1, int y)
{
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
    for (TPenStyle s : styles) {
        c.Pen().Style = s;
        c.Pen().Color = RGB(0x20, 0x40, 0x80);
        c.MoveTo(x0, y);
        c.LineTo(x1, y);
        y += 6;
    }
}

// One green 20-unit wide rectangle per brush style, STEP apart from X on;
// the brush is solid yellow afterwards.
inline void drawBrushStyleBoxes(TCanvas& c, int x, int top, int bottom, int step)
{
    const TBrushStyle brushes[] = {bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
    for (TBrushStyle b : brushes) {
        c.Brush().Style = b;
        c.Brush().Color = clGreen;
        c.Rectangle(x, top, x + 20, bottom);
        x += step;
    }
    c.Brush().Style = bsSolid;
    c.Brush().Color = clYellow;
}

// Between SaveDC and RestoreDC: a red rectangle of half size HALFW × HALFH
// turned by 0.5 rad about AT, then a small circle SHIFT units along its
// turned x axis.
inline void drawTurnedShapes(TCanvas& c, TPoint at, int halfW, int halfH, float shift)
{
    const int saved = c.SaveDC();
    XFORM turn;
    turn.eM11 = std::cos(0.5f);
    turn.eM12 = std::sin(0.5f);
    turn.eM21 = -std::sin(0.5f);
    turn.eM22 = std::cos(0.5f);
    turn.eDx = static_cast<float>(at.X);
    turn.eDy = static_cast<float>(at.Y);
    c.SetWorldTransform(turn);
    c.Pen().Color = clRed;
    c.Rectangle(-halfW, -halfH, halfW, halfH);
    XFORM moved;
    moved.eDx = shift;
    c.ModifyWorldTransform(moved, MWT_LEFTMULTIPLY);
    c.Ellipse(-8, -8, 8, 8);
    c.RestoreDC(saved);
}

// Little-endian byte writer for hand-made files.
struct TBytes {
    std::vector<uint8_t> b;
    TBytes& u16(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    TBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    TBytes& i16(int v) { return u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    TBytes& bytes(std::string_view s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// A Windows metafile record: size in words, function, parameters.
inline void wmfRecord(TBytes& out, uint16_t function, const std::vector<int>& params, std::string_view raw = {})
{
    const size_t rawWords = (raw.size() + 1) / 2;
    out.u32(static_cast<uint32_t>(3 + params.size() + rawWords)).u16(function);
    for (int p : params)
        out.i16(p);
    out.bytes(raw);
    if (raw.size() % 2)
        out.b.push_back(0);
}

} // namespace orvane::test
