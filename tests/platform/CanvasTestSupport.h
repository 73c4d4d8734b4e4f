#pragma once
// Helpers of the canvas tests: an image canvas on a white RGB32 image and
// pixel read-back as ASCII art.

#include "platform/QtCanvas.h"

#include <QImage>

#include <memory>
#include <string>

namespace orvane::test {

struct TImageCanvas {
    QImage image;
    std::unique_ptr<TQtCanvas> canvas;

    explicit TImageCanvas(int w, int h, QImage::Format format = QImage::Format_RGB32)
        : image(w, h, format)
    {
        image.fill(Qt::white);
        canvas = std::make_unique<TQtCanvas>(image);
    }
    TQtCanvas* operator->() { return canvas.get(); }
    TQtCanvas& operator*() { return *canvas; }

    // The colour at (x, y) as $00BBGGRR.
    TColor At(int x, int y) const { return FromQRgb(image.pixel(x, y)); }
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }

    // Rows of the area (x, y, w, h): '#' dark, '.' light.
    std::string Art(int x, int y, int w, int h) const
    {
        std::string s;
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col)
                s += Dark(col, row) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    int CountDark(int x, int y, int w, int h) const
    {
        int n = 0;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                n += Dark(col, row);
        return n;
    }
    int CountNotWhite(int x, int y, int w, int h) const
    {
        int n = 0;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                n += (image.pixel(col, row) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

} // namespace orvane::test
