#pragma once
// Helpers of the canvas tests: an image canvas on a white RGB32 image,
// pixel read-back as ASCII art, and texts as QPainter draws them.

#include "platform/QtCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <memory>
#include <string>

namespace orvane::test {

struct TImageCanvas {
    QImage image;
    std::unique_ptr<TQtCanvas> canvas;

    explicit TImageCanvas(int w, int h, QImage::Format format = QImage::Format_RGB32) : image(w, h, format)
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

// How many pixels of two images of one size differ in colour.
inline int64_t PixelsDiffer(const QImage& a, const QImage& b)
{
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

// A text as QPainter draws it at its point, the reference the canvas's texts
// are checked against: aligned by Align (TA_CENTER, TA_RIGHT, TA_BASELINE,
// TA_BOTTOM), turned by Escapement (tenths of a degree) about (X, Y), on the
// canvas tests' pale green ground when Opaque, under World.
struct TTextReference {
    std::string Text;
    uint32_t Align = 0;
    int Escapement = 0;
    bool Opaque = false;
    QColor Color = Qt::black;
    QTransform World;
};

inline QImage TextDrawnStraight(const TTextReference& t, const QFont& font, int x, int y, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(font, &image);
    const QString s = QString::fromStdString(t.Text);
    const int width = fm.horizontalAdvance(s);
    double ox = 0;
    if ((t.Align & TA_CENTER) == TA_CENTER)
        ox = -width / 2.0;
    else if (t.Align & TA_RIGHT)
        ox = -width;
    double baseline = fm.ascent();
    if ((t.Align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (t.Align & TA_BOTTOM)
        baseline = -fm.descent();
    QTransform local;
    local.translate(x, y);
    local.rotate(-t.Escapement / 10.0);
    p.setWorldTransform(local * t.World);
    if (t.Opaque)
        p.fillRect(QRectF(ox, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
                   QColor(0xC0, 0xFF, 0x80));
    p.setFont(font);
    p.setPen(t.Color);
    p.drawText(QPointF(ox, baseline), s);
    return image;
}

// A 23 × 17 picture of changing colours whose pure green (clLime) pixels
// run in diagonals: what the transparent-blit tests key out.
inline QImage KeyedTestPattern()
{
    QImage pattern(23, 17, QImage::Format_RGB32);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            pattern.setPixel(x, y, (x + y) % 5 == 0 ? qRgb(0, 255, 0) : qRgb(x * 11, y * 15, (x * y) % 256));
    return pattern;
}

} // namespace orvane::test
