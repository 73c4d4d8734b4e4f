#pragma once
// The paint editor's picture: a canvas of fixed size with a stack of bitmap
// layers, composed bottom to top. Every bitmap is 24-bit, B, G, R scan lines
// (QImage::Format_BGR888). Index 0 of the stack is the topmost layer.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::paint {

// An operation refused with a message the user sees (degenerate transform,
// a result too large to hold).
class EPaintRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest bitmap a layer or a canvas may have: 64 megapixels (192 MiB).
constexpr int64_t MaxLayerPixels = int64_t(64) * 1024 * 1024;
// The longest side of a canvas or layer.
constexpr int MaxLayerSide = 1 << 16;

// A 24-bit image of W x H pixels, white; EPaintRefused past the limits.
QImage NewPaintImage(int width, int height);
// Image as a 24-bit image (a copy when it has another format).
QImage ToPaintImage(const QImage& image);

// The colour of a pixel as 0x00BBGGRR-free packed B | G << 8 | R << 16, for
// exact comparisons of three bytes.
inline uint32_t PixelKey(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
// The key of an image's bottom-left pixel: its transparent colour.
uint32_t BottomLeftKey(const QImage& image);

enum TTransformMode { tmNone = 0, tmRotate = 1, tmScale = 2, tmSkew = 3 };

struct TPaintLayer {
    std::string Name;
    QImage Master; // the last committed pixels; rotate, scale and skew render from it
    QImage Bitmap; // what is shown and edited
    // Top-left, top-right, bottom-right, bottom-left, in canvas pixels.
    std::array<QPoint, 4> Corners;
    int Opacity = 100;
    bool Transparent = false;
    bool Visible = true;
    int TransformMode = tmNone;
    bool Skewed = false;
    bool Rotated = false;
    bool Scaled = false;

    // The smallest X and Y of the corners (layer-local origin).
    int Left() const;
    int Top() const;
    // The bounding box of the corners, right and bottom edges excluded.
    QRect Bounds() const;
    // Corners of the rectangle at (Left, Top) of Bitmap's size.
    void PlaceAt(int left, int top);
    // The master takes the shown bitmap and the corners become the upright
    // rectangle of their own bounding box.
    void Commit();
    // The layer's pixel at a canvas point, or false outside its bitmap.
    bool LocalPoint(QPoint canvas, QPoint& local) const;
};

std::unique_ptr<TPaintLayer> MakeLayer(QImage bitmap, std::string name, int left, int top);

// Blends Source onto Target at (X, Y): each byte becomes
// (Opacity * source + (100 - Opacity) * target) / 100; with Transparent the
// source's bottom-left colour is left out.
void BlendBitmap(QImage& target, const QImage& source, int x, int y, bool transparent, int opacity);

// Draws Layer onto Target (canvas-sized or larger) as the composition does:
// clipped to the corner polygon, stretched to the corners' bounding box,
// with its opacity and transparency.
void DrawLayer(QImage& target, const TPaintLayer& layer);

class TLayerStack {
public:
    TLayerStack(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The canvas size; the layers keep their pixels and places.
    void Resize(int width, int height);

    int Count() const { return int(layers_.size()); }
    TPaintLayer& At(int index) { return *layers_.at(size_t(index)); }
    const TPaintLayer& At(int index) const { return *layers_.at(size_t(index)); }
    int IndexOf(const TPaintLayer* layer) const;

    // The current layer (the selected row), or null.
    TPaintLayer* Current() const { return current_; }
    int CurrentIndex() const { return IndexOf(current_); }
    void SetCurrentIndex(int index);
    // The layer being transformed, or null; it follows its layer through
    // every change of the list and ends when that layer goes.
    TPaintLayer* TransformTarget() const { return target_; }
    int TransformTargetIndex() const { return IndexOf(target_); }
    void SetTransformTarget(TPaintLayer* layer) { target_ = layer; }

    // Inserts on top (index 0) and makes it current.
    TPaintLayer& AddLayer(QImage bitmap, const std::string& name, int left, int top);
    TPaintLayer& AddLayer(std::unique_ptr<TPaintLayer> layer);
    // A copy of the current layer named "<name> Copy" directly above it, made current.
    TPaintLayer* Duplicate();
    // Removes the current layer; the row at the same index (or the last) becomes current.
    void DeleteCurrent();
    // Moves the layer at From to To (both clamped to the list).
    void Move(int from, int to);
    // All visible layers into one canvas-sized layer named after the bottom
    // layer of the list; false without layers.
    bool Flatten();
    // The visible layers into one layer on top named after the lowest
    // visible layer; false without visible layers.
    bool MergeVisible();
    void Clear();

    // The canvas: white, the optional checkerboard, then every visible layer bottom to top.
    void Compose(QImage& canvas, bool withCheckerboard) const;
    QImage Compose(bool withCheckerboard) const;

private:
    QImage composeVisible() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<TPaintLayer>> layers_;
    TPaintLayer* current_ = nullptr;
    TPaintLayer* target_ = nullptr;
};

} // namespace orvane::paint
