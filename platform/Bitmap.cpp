/*
 * Keeps a picture in a QImage, usually in one of four layouts (1-bit, 8-bit grey, 24-bit and
 * 32-bit), and lets callers resize, convert, copy and paint it. A canvas is made at the first
 * request and works on that same image, so methods that change the picture or hand out writable
 * access call settle() first to end its painting. WritePixelsWhilePainting is the exception and
 * writes beside an active painter. Copies get pixels of their own and no canvas. Coordinates
 * outside the picture are ignored or answered with -1 for single pixels, but throw for scan lines.
 */
#include "platform/Bitmap.h"

#include "platform/CanvasPath.h"
#include "platform/QtCanvas.h"

#include <cstring>
#include <stdexcept>

namespace orvane {

namespace {

// 96 pixels per inch.
constexpr int kDefaultPelsPerMeter = 3780;

QImage::Format qtFormat(TPixelFormat f)
{
    switch (f) {
    case pf1bit: return QImage::Format_Mono;
    case pf8bit: return QImage::Format_Indexed8;
    case pf32bit: return QImage::Format_RGB32;
    case pf24bit:
    default: return QImage::Format_BGR888;
    }
}

// A size of zero or less, or a failed allocation, gives a null image, so callers must test for
// one. Any other picture starts out white.
QImage blank(int width, int height, TPixelFormat format)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage img(width, height, qtFormat(format));
    if (img.isNull())
        return img;
    if (format == pf8bit) {
        // Index and grey level are the same number in this table, which is why SetPixel and Fill
        // can store a qGray result directly as the pixel.
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey << qRgb(i, i, i);
        img.setColorTable(grey);
        img.fill(255);
    } else if (format == pf1bit) {
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        img.fill(1);
    } else {
        img.fill(Qt::white);
    }
    // 96 pixels over 0.0254 m is 3779.5 pixels per metre, rounded to 3780.
    img.setDotsPerMeterX(kDefaultPelsPerMeter);
    img.setDotsPerMeterY(kDefaultPelsPerMeter);
    return img;
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : image_(blank(width, height, format))
{
}

TBitmap::TBitmap(QImage image) : image_(std::move(image))
{
    // Keep the four formats of this class; anything else becomes 24-bit.
    const QImage::Format f = image_.format();
    if (!image_.isNull() && f != QImage::Format_Mono && f != QImage::Format_Indexed8 && f != QImage::Format_RGB32
        && f != QImage::Format_BGR888)
        image_ = image_.convertToFormat(QImage::Format_BGR888);
    // Never share pixels with the caller: the canvas paints into them.
    if (!image_.isNull())
        image_.detach();
}

// The canvas is left out on purpose of the copied members: it belongs to the other bitmap's image,
// and this one makes its own when asked.
TBitmap::TBitmap(const TBitmap& other)
    : image_(other.image_.copy()), transparent_(other.transparent_), transparentColor_(other.transparentColor_)
{
    image_.setDotsPerMeterX(other.image_.dotsPerMeterX());
    image_.setDotsPerMeterY(other.image_.dotsPerMeterY());
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        settle();
        const QImage& source = other.image_;
        // Same size and layout: the pixels are copied into the buffer this
        // bitmap has (a view copies its pictures at every selection change).
        if (!image_.isNull() && !source.isNull() && image_.size() == source.size()
            && image_.format() == source.format() && image_.bytesPerLine() == source.bytesPerLine()) {
            std::memcpy(image_.bits(), source.constBits(), size_t(source.sizeInBytes()));
            // Indexed pixels mean nothing without their colours, and the table is not part of the
            // copied block.
            if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono)
                image_.setColorTable(source.colorTable());
        } else {
            image_ = source.copy();
        }
        transparent_ = other.transparent_;
        transparentColor_ = other.transparentColor_;
        image_.setDotsPerMeterX(other.image_.dotsPerMeterX());
        image_.setDotsPerMeterY(other.image_.dotsPerMeterY());
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::settle()
{
    if (canvas_)
        canvas_->EndPaint();
}

TPixelFormat TBitmap::PixelFormat() const
{
    switch (image_.format()) {
    case QImage::Format_Mono: return pf1bit;
    case QImage::Format_Indexed8: return pf8bit;
    case QImage::Format_RGB32: return pf32bit;
    default: return pf24bit;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (image_.isNull() || format == PixelFormat())
        return;
    settle();
    const int xm = image_.dotsPerMeterX(), ym = image_.dotsPerMeterY();
    if (format == pf8bit) {
        // The 8-bit picture is filled by hand to keep the table where index equals grey level; a
        // general conversion could choose another table.
        QImage grey = blank(image_.width(), image_.height(), pf8bit);
        for (int y = 0; y < image_.height(); ++y) {
            uchar* out = grey.scanLine(y);
            for (int x = 0; x < image_.width(); ++x)
                out[x] = static_cast<uchar>(qGray(image_.pixel(x, y)));
        }
        image_ = grey;
    } else {
        // Matters when going down to 1 bit: each pixel goes to black or white by its own
        // brightness, with no dither pattern spread over its neighbours.
        image_ = image_.convertToFormat(qtFormat(format), Qt::ThresholdDither);
    }
    image_.setDotsPerMeterX(xm);
    image_.setDotsPerMeterY(ym);
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    settle();
    // A null image reports pf24bit, so a bitmap that grows from nothing becomes 24-bit, and one
    // shrunk to nothing forgets its earlier layout.
    const TPixelFormat f = PixelFormat();
    QImage next = blank(width, height, f);
    if (!next.isNull() && !image_.isNull()) {
        next.setDotsPerMeterX(image_.dotsPerMeterX());
        next.setDotsPerMeterY(image_.dotsPerMeterY());
        const int rows = std::min(height, image_.height());
        const int cols = std::min(width, image_.width());
        // Eight pixels share a byte at this depth, so they are copied one at a time; a byte count
        // of the kept columns could cut through a byte.
        if (f == pf1bit) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    next.setPixel(x, y, image_.pixelIndex(x, y));
        } else {
            // Only the kept columns are copied: 10 columns take 30 bytes at 24 bits. The copy goes
            // row by row because old and new rows may differ in length, and the area beyond stays
            // white from blank().
            const int bytes = f == pf8bit ? cols : f == pf32bit ? cols * 4 : cols * 3;
            for (int y = 0; y < rows; ++y)
                std::memcpy(next.scanLine(y), image_.constScanLine(y), static_cast<size_t>(bytes));
        }
    }
    image_ = next;
}

uint8_t* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= Height())
        throw std::out_of_range("Scan line index out of range");
    settle();
    // The pointer leads straight into the pixels and goes stale once the bitmap is resized or
    // converted. Its byte layout follows PixelFormat().
    return image_.scanLine(row);
}

const uint8_t* TBitmap::ScanLine(int row) const
{
    if (row < 0 || row >= Height())
        throw std::out_of_range("Scan line index out of range");
    return image_.constScanLine(row);
}

TColor TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return -1;
    return FromQRgb(image_.pixel(x, y));
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    settle();
    const QColor c = ToQColor(color);
    if (image_.format() == QImage::Format_Indexed8)
        image_.setPixel(x, y, static_cast<uint>(qGray(c.rgb())));
    else if (image_.format() == QImage::Format_Mono)
        image_.setPixel(x, y, qGray(c.rgb()) >= 128 ? 1 : 0);
    else
        image_.setPixel(x, y, c.rgb());
}

bool TBitmap::WritePixelsWhilePainting(const TPoint* points, const TColor* colors, size_t count)
{
    const QImage::Format f = image_.format();
    const bool wide = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    const bool narrow = f == QImage::Format_RGB888 || f == QImage::Format_BGR888;
    // A shared picture would be copied by the write, away from the painter.
    if ((!wide && !narrow) || !image_.isDetached())
        return false;
    const int w = image_.width(), h = image_.height();
    const qsizetype stride = image_.bytesPerLine();
    uchar* bits = image_.bits();
    // Green sits in the middle in both 24-bit orders, so only red and blue swap ends: offsets 0
    // and 2 for RGB888, 2 and 0 for BGR888.
    const int r = f == QImage::Format_RGB888 ? 0 : 2, b = 2 - r;
    for (size_t i = 0; i < count; ++i) {
        const int x = points[i].X, y = points[i].Y;
        if (x < 0 || y < 0 || x >= w || y >= h)
            continue;
        const QRgb rgb = ToQColor(colors[i]).rgb();
        uchar* row = bits + stride * y;
        if (wide) {
            // The top byte is set to fully opaque; at full alpha a premultiplied colour equals the
            // plain one, so one store serves both 32-bit layouts.
            reinterpret_cast<uint32_t*>(row)[x] = 0xFF000000u | (rgb & 0xFFFFFFu);
        } else {
            uchar* px = row + 3 * x;
            px[r] = uchar(qRed(rgb));
            px[1] = uchar(qGreen(rgb));
            px[b] = uchar(qBlue(rgb));
        }
    }
    return true;
}

void TBitmap::Fill(TColor color)
{
    if (image_.isNull())
        return;
    settle();
    const QColor c = ToQColor(color);
    if (image_.format() == QImage::Format_Indexed8)
        image_.fill(static_cast<uint>(qGray(c.rgb())));
    else if (image_.format() == QImage::Format_Mono)
        image_.fill(qGray(c.rgb()) >= 128 ? 1 : 0);
    else
        image_.fill(c);
}

TBitmap TBitmap::Copy(int x, int y, int w, int h) const
{
    TBitmap out;
    if (w <= 0 || h <= 0 || image_.isNull())
        return out;
    // The rectangle may reach past the picture; QImage fills the part outside with zero pixels.
    out.image_ = image_.copy(x, y, w, h);
    out.image_.setDotsPerMeterX(image_.dotsPerMeterX());
    out.image_.setDotsPerMeterY(image_.dotsPerMeterY());
    return out;
}

void TBitmap::SetPelsPerMeter(int x, int y)
{
    settle();
    image_.setDotsPerMeterX(x);
    image_.setDotsPerMeterY(y);
}

TColor TBitmap::TransparentColor() const
{
    // clNone means that no colour was chosen, and then the bottom left pixel decides, so the
    // answer can change as the picture is painted.
    if (transparentColor_ != clNone || Empty())
        return transparentColor_;
    return Pixel(0, Height() - 1);
}

TCanvas& TBitmap::Canvas()
{
    // Qt cannot paint into an 8-bit indexed image, so asking for the canvas turns both low depths
    // into 24-bit for good, even if nothing is drawn.
    if (PixelFormat() == pf1bit || PixelFormat() == pf8bit)
        SetPixelFormat(pf24bit);
    if (!canvas_)
        canvas_ = std::make_unique<TQtCanvas>(image_);
    return *canvas_;
}

QImage& TBitmap::Image()
{
    settle();
    return image_;
}

} // namespace orvane
