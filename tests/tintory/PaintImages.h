#pragma once
// Small images for the paint editor's tests: solid and patterned 24-bit
// pictures and pixel read-back as (B, G, R) triples.

#include <QImage>

#include <array>
#include <cstdint>

namespace orvane::paint::test {

using Bgr = std::array<int, 3>;

inline QImage Solid(int w, int h, Bgr c)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3)
            p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
    }
    return img;
}

inline Bgr At(const QImage& img, int x, int y)
{
    const uint8_t* p = img.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

inline void Put(QImage& img, int x, int y, Bgr c)
{
    uint8_t* p = img.scanLine(y) + 3 * x;
    p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
}

// Every pixel a different colour, so that moved pixels show.
inline QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(img, x, y, {(x * 7 + y) & 255, (y * 5 + 3 * x) & 255, (x * y + 11) & 255});
    return img;
}

inline bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (At(a, x, y) != At(b, x, y))
                return false;
    return true;
}

} // namespace orvane::paint::test
