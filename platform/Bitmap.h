#pragma once
// Device-independent bitmap with scan-line access, 24 bits per pixel unless
// told otherwise, over a QImage. Pixel rows are top-down; a 24-bit row holds
// B, G, R bytes as in a Windows DIB.

#include "platform/Types.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace orvane {

class TCanvas;
class TQtCanvas;

enum TPixelFormat { pf1bit, pf8bit, pf24bit, pf32bit };

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf24bit);
    explicit TBitmap(QImage image);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull(); }
    TPixelFormat PixelFormat() const;
    void SetPixelFormat(TPixelFormat format);
    // Resizes, keeping the pixels that still fit; new pixels are white.
    void SetSize(int width, int height);

    // Rows 0 .. Height - 1 (std::out_of_range otherwise). Writing through a
    // row is seen by the canvas, which finishes its pending drawing first.
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    // Bytes per row (rows are padded to 4 bytes, as in a DIB).
    int BytesPerLine() const { return static_cast<int>(image_.bytesPerLine()); }

    // CLR_INVALID (-1) outside the bitmap; SetPixel ignores such points.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Every pixel in Color (1- and 8-bit bitmaps take the nearest grey).
    void Fill(TColor color);
    // The W x H pixels from (X, Y) as a new bitmap of the same format and
    // resolution; parts outside this bitmap are zero bytes (black). Empty
    // when W or H is not positive.
    TBitmap Copy(int x, int y, int w, int h) const;
    // Finishes what the canvas is drawing, so that the pixels read through a
    // const bitmap are up to date.
    void FinishDrawing() { settle(); }

    // A transparent bitmap is drawn (TCanvas::Draw, StretchDraw) without the
    // pixels of its transparent colour: by default the colour of its
    // bottom-left pixel, as read when drawing.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }
    TColor TransparentColor() const;
    // clNone goes back to the bottom-left pixel.
    void SetTransparentColor(TColor color) { transparentColor_ = color; }

    // Resolution in pixels per metre (BMP files keep it).
    int XPelsPerMeter() const { return image_.dotsPerMeterX(); }
    int YPelsPerMeter() const { return image_.dotsPerMeterY(); }
    void SetPelsPerMeter(int x, int y);

    // The canvas drawing on this bitmap, one for the bitmap's life: its pen,
    // brush, font and state stay through size and format changes. 1- and
    // 8-bit bitmaps become 24-bit when it is asked for (the painter cannot
    // draw on them; a canvas kept from before draws nothing on them).
    TCanvas& Canvas();

    // Writes pixels straight into a 24- or 32-bit picture that is not shared,
    // leaving the canvas painting on: the drawing before and after them is
    // as if they had been drawn in between. Points outside the picture are
    // skipped. False (nothing written) for any other picture.
    bool WritePixelsWhilePainting(const TPoint* points, const TColor* colors, size_t count);

    // The image (finishing the canvas's pending drawing first).
    QImage& Image();
    const QImage& Image() const { return image_; }

private:
    void settle();

    QImage image_;
    std::unique_ptr<TQtCanvas> canvas_;
    bool transparent_ = false;
    TColor transparentColor_ = clNone;
};

} // namespace orvane
