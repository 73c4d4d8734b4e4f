/*
 * Holds the pixel work of layered pictures: it makes 24-bit images, blends and draws layers onto
 * them, and keeps the ordered list of layers with its composition. A picture enters through
 * MakeLayer, which converts it, and AddLayer puts it on top; composing starts from white and runs
 * DrawLayer from the last index down to 0, skipping hidden layers. The stack owns its layers and
 * remembers the current one and the transform target as plain pointers, so code that removes a
 * layer must also clear pointers to it. Sizes past the limits end in EPaintRefused.
 */
#include "plugins/tintory/PaintLayers.h"

#include "platform/QtRegion.h"

#include <QPolygonF>

#include <algorithm>
#include <cstring>

namespace orvane::paint {

QImage NewPaintImage(int width, int height)
{
    // The product is taken in 64 bits because two sides of 65536 would overflow an int. 65536 x
    // 1024 is exactly the pixel limit and passes; 65536 x 1025 is refused.
    if (width <= 0 || height <= 0 || width > MaxLayerSide || height > MaxLayerSide
        || int64_t(width) * height > MaxLayerPixels)
        throw EPaintRefused("The picture would be too large");
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull())
        throw EPaintRefused("Not enough memory for the picture");
    image.fill(Qt::white);
    return image;
}

QImage ToPaintImage(const QImage& image)
{
    // The returned image shares its pixels with the argument until one of them is written, so
    // callers that need separate pixels at once use copy().
    if (image.format() == QImage::Format_BGR888)
        return image;
    return image.convertToFormat(QImage::Format_BGR888);
}

uint32_t BottomLeftKey(const QImage& image)
{
    if (image.isNull())
        return 0;
    return PixelKey(image.constScanLine(image.height() - 1));
}

int TPaintLayer::Left() const
{
    return std::min({Corners[0].x(), Corners[1].x(), Corners[2].x(), Corners[3].x()});
}

int TPaintLayer::Top() const
{
    return std::min({Corners[0].y(), Corners[1].y(), Corners[2].y(), Corners[3].y()});
}

QRect TPaintLayer::Bounds() const
{
    const int right = std::max({Corners[0].x(), Corners[1].x(), Corners[2].x(), Corners[3].x()});
    const int bottom = std::max({Corners[0].y(), Corners[1].y(), Corners[2].y(), Corners[3].y()});
    // QRect counts its second point as inside, hence the - 1: corners at x 0 and 10 give columns 0
    // to 9, width 10. Corners that share one x give width 0, an empty box.
    return QRect(QPoint(Left(), Top()), QPoint(right - 1, bottom - 1));
}

void TPaintLayer::PlaceAt(int left, int top)
{
    const int w = Bitmap.width();
    const int h = Bitmap.height();
    Corners = {QPoint(left, top), QPoint(left + w, top), QPoint(left + w, top + h), QPoint(left, top + h)};
}

void TPaintLayer::Commit()
{
    // Only pixels and corners change here; the mode and the Skewed, Rotated and Scaled flags stay
    // as they are, and Bitmap is not resized to the box.
    Master = Bitmap.copy();
    const QRect box = Bounds();
    Corners = {box.topLeft(), QPoint(box.right() + 1, box.top()), QPoint(box.right() + 1, box.bottom() + 1),
               QPoint(box.left(), box.bottom() + 1)};
}

bool TPaintLayer::LocalPoint(QPoint canvas, QPoint& local) const
{
    // The test uses the bitmap's rectangle, not the corner polygon, so a point in the empty corner
    // of a rotated layer's box still counts as a hit. Local is written even when the result is
    // false.
    local = canvas - QPoint(Left(), Top());
    return local.x() >= 0 && local.y() >= 0 && local.x() < Bitmap.width() && local.y() < Bitmap.height();
}

std::unique_ptr<TPaintLayer> MakeLayer(QImage bitmap, std::string name, int left, int top)
{
    auto layer = std::make_unique<TPaintLayer>();
    layer->Name = std::move(name);
    layer->Bitmap = ToPaintImage(bitmap);
    layer->Master = layer->Bitmap.copy();
    layer->PlaceAt(left, top);
    return layer;
}

void BlendBitmap(QImage& target, const QImage& source, int x, int y, bool transparent, int opacity)
{
    if (target.format() != QImage::Format_BGR888)
        target = ToPaintImage(target);
    // Holding a second reference makes target.scanLine detach if both arguments share pixels, so
    // blending an image onto itself still reads the old bytes.
    const QImage src = ToPaintImage(source);
    if (src.isNull() || target.isNull())
        return;
    const uint32_t key = BottomLeftKey(src);
    // Clips the source columns to the target. With x = -5, a source 20 wide and a target 10 wide,
    // c0 is 5 and c1 is 15, so columns 5 to 14 land on 0 to 9.
    const int c0 = std::max(0, -x);
    const int c1 = std::min(src.width(), target.width() - x);
    const int r0 = std::max(0, -y);
    const int r1 = std::min(src.height(), target.height() - y);
    // Opacity must already be 0 to 100 here, or the weighted sum can leave the byte range.
    const int keep = 100 - opacity;
    for (int r = r0; r < r1; ++r) {
        const uint8_t* s = src.constScanLine(r) + 3 * c0;
        uint8_t* t = target.scanLine(y + r) + 3 * (x + c0);
        for (int c = c0; c < c1; ++c, s += 3, t += 3) {
            if (transparent && PixelKey(s) == key)
                continue;
            // The division truncates: opacity 30 with source 200 over target 100 gives (6000 +
            // 7000) / 100 = 130.
            for (int k = 0; k < 3; ++k)
                t[k] = uint8_t((opacity * s[k] + keep * t[k]) / 100);
        }
    }
}

namespace {

bool upright(const TPaintLayer& layer)
{
    const auto& c = layer.Corners;
    return c[0].y() == c[1].y() && c[2].y() == c[3].y() && c[0].x() == c[3].x() && c[1].x() == c[2].x();
}

// The rows and column spans of Target the layer covers: the corner polygon's
// pixels (alternate rule) inside the target.
QRegion layerClip(const QImage& target, const TPaintLayer& layer)
{
    const QRect device(0, 0, target.width(), target.height());
    // For an upright layer the box and the polygon cover the same pixels, so no polygon has to be
    // rasterised.
    if (upright(layer))
        return QRegion(layer.Bounds().normalized() & device);
    QPolygonF poly;
    for (const QPoint& p : layer.Corners)
        poly << QPointF(p);
    // Cutting to the device keeps DrawLayer's direct scan line writes inside the target.
    return PolygonRegion(poly, Qt::OddEvenFill, RegionWindow(device)) & device;
}

} // namespace

void DrawLayer(QImage& target, const TPaintLayer& layer)
{
    const QRect box = layer.Bounds();
    if (box.isEmpty() || layer.Bitmap.isNull())
        return;
    // The bitmap at the box's size (it normally is; a stretched copy otherwise).
    QImage scaled;
    const QImage* src = &layer.Bitmap;
    if (layer.Bitmap.size() != box.size()) {
        const QRect device(0, 0, target.width(), target.height());
        // A mismatched layer whose box lies off the target or exceeds the pixel limit is left
        // undrawn, without an error, before any stretching is paid for.
        if (!(box & device).isEmpty() && int64_t(box.width()) * box.height() <= MaxLayerPixels) {
            // Fast scaling picks existing pixels instead of mixing them, so the transparent colour
            // still compares exactly after a stretch.
            scaled = layer.Bitmap.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            src = &scaled;
        } else {
            return;
        }
    }
    const uint32_t key = BottomLeftKey(layer.Bitmap);
    const bool transparent = layer.Transparent;
    const int opacity = std::clamp(layer.Opacity, 0, 100);
    const int keep = 100 - opacity;
    const QRegion clip = layerClip(target, layer);
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Source and box have the same size by now, so subtracting the box's origin turns a
            // canvas position into a source one. The factor 3 relies on both images being BGR888,
            // which is not checked here.
            const uint8_t* s = src->constScanLine(y - box.top()) + 3 * (r.left() - box.left());
            uint8_t* t = target.scanLine(y) + 3 * r.left();
            const int n = r.width();
            if (!transparent && opacity == 100) {
                std::memcpy(t, s, size_t(3 * n));
                continue;
            }
            for (int i = 0; i < n; ++i, s += 3, t += 3) {
                if (transparent && PixelKey(s) == key)
                    continue;
                if (opacity == 100) {
                    t[0] = s[0], t[1] = s[1], t[2] = s[2];
                } else {
                    for (int k = 0; k < 3; ++k)
                        t[k] = uint8_t((opacity * s[k] + keep * t[k]) / 100);
                }
            }
        }
    }
}

TLayerStack::TLayerStack(int width, int height) : width_(width), height_(height) {}

void TLayerStack::Resize(int width, int height)
{
    // The image itself is discarded. Since it throws before the members are set, a refused size
    // leaves the old one in place.
    NewPaintImage(width, height); // refuses sizes past the limits
    width_ = width;
    height_ = height;
}

int TLayerStack::IndexOf(const TPaintLayer* layer) const
{
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer)
            return int(i);
    return -1;
}

void TLayerStack::SetCurrentIndex(int index)
{
    // An index outside the list clears the current layer.
    current_ = index >= 0 && index < Count() ? layers_[size_t(index)].get() : nullptr;
}

TPaintLayer& TLayerStack::AddLayer(QImage bitmap, const std::string& name, int left, int top)
{
    return AddLayer(MakeLayer(std::move(bitmap), name, left, top));
}

TPaintLayer& TLayerStack::AddLayer(std::unique_ptr<TPaintLayer> layer)
{
    // The vector holds pointers, so shifting its elements leaves the layers at their addresses and
    // current_ and target_ stay valid.
    layers_.insert(layers_.begin(), std::move(layer));
    current_ = layers_.front().get();
    return *current_;
}

TPaintLayer* TLayerStack::Duplicate()
{
    const int index = CurrentIndex();
    if (index < 0)
        return nullptr;
    const TPaintLayer& from = *current_;
    auto copy = std::make_unique<TPaintLayer>(from);
    copy->Name = from.Name + " Copy";
    copy->Bitmap = from.Bitmap.copy();
    copy->Master = from.Master.copy();
    copy->Visible = true;
    // The transform target stays with the original, so the copy starts without a mode.
    copy->TransformMode = tmNone;
    auto it = layers_.insert(layers_.begin() + index, std::move(copy));
    current_ = it->get();
    return current_;
}

void TLayerStack::DeleteCurrent()
{
    const int index = CurrentIndex();
    if (index < 0)
        return;
    // Must come before the erase, which destroys the layer and would leave target_ dangling.
    if (target_ == current_)
        target_ = nullptr;
    layers_.erase(layers_.begin() + index);
    current_ = nullptr;
    // With three layers, deleting index 2 selects index 1, while deleting index 0 selects the new
    // index 0.
    if (!layers_.empty())
        SetCurrentIndex(std::min(index, Count() - 1));
}

void TLayerStack::Move(int from, int to)
{
    if (layers_.empty())
        return;
    from = std::clamp(from, 0, Count() - 1);
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    // To is the index in the finished list: moving 0 to 2 in A B C D first leaves B C D, then
    // gives B C A D.
    auto layer = std::move(layers_[size_t(from)]);
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, std::move(layer));
}

QImage TLayerStack::composeVisible() const
{
    QImage out = NewPaintImage(width_, height_);
    for (int i = Count() - 1; i >= 0; --i)
        if (layers_[size_t(i)]->Visible)
            DrawLayer(out, *layers_[size_t(i)]);
    return out;
}

bool TLayerStack::Flatten()
{
    if (layers_.empty())
        return false;
    // Composed before the list is cleared, so a throw leaves the layers untouched. Hidden layers
    // are not drawn and are lost with the rest.
    QImage flat = composeVisible();
    const std::string name = layers_.back()->Name;
    layers_.clear();
    current_ = target_ = nullptr;
    AddLayer(std::move(flat), name, 0, 0);
    return true;
}

bool TLayerStack::MergeVisible()
{
    int lowest = -1;
    // Runs to the end without a break, because the highest visible index is the lowest visible
    // layer.
    for (int i = 0; i < Count(); ++i)
        if (layers_[size_t(i)]->Visible)
            lowest = i;
    if (lowest < 0)
        return false;
    QImage merged = composeVisible();
    const std::string name = layers_[size_t(lowest)]->Name;
    // Hidden layers survive in their order; pointers to a visible layer are reset before it is
    // destroyed. AddLayer then makes the merged layer current.
    std::erase_if(layers_, [this](const std::unique_ptr<TPaintLayer>& l) {
        if (!l->Visible)
            return false;
        if (current_ == l.get())
            current_ = nullptr;
        if (target_ == l.get())
            target_ = nullptr;
        return true;
    });
    AddLayer(std::move(merged), name, 0, 0);
    return true;
}

void TLayerStack::Clear()
{
    layers_.clear();
    current_ = target_ = nullptr;
}

void TLayerStack::Compose(QImage& canvas, bool withCheckerboard) const
{
    // A canvas of the right size and format is reused, so repeated composing need not allocate.
    if (canvas.size() != QSize(width_, height_) || canvas.format() != QImage::Format_BGR888)
        canvas = NewPaintImage(width_, height_);
    else
        canvas.fill(Qt::white);
    if (withCheckerboard) {
        bool shifted = false;
        for (int top = 0; top < height_; top += 10, shifted = !shifted) {
            const int h = std::min(10, height_ - top);
            // Grey cells of 10 pixels alternate with white, every second row starting 10 further
            // right. Cells are cut at the edge: at width 25, the one at x = 20 is 5 wide.
            for (int x = shifted ? 10 : 0; x < width_; x += 20) {
                const int w = std::min(10, width_ - x);
                for (int y = top; y < top + h; ++y) {
                    uint8_t* p = canvas.scanLine(y) + 3 * x;
                    for (int i = 0; i < w; ++i, p += 3)
                        p[0] = p[1] = p[2] = 220;
                }
            }
        }
    }
    for (int i = Count() - 1; i >= 0; --i)
        if (layers_[size_t(i)]->Visible)
            DrawLayer(canvas, *layers_[size_t(i)]);
}

QImage TLayerStack::Compose(bool withCheckerboard) const
{
    QImage canvas;
    Compose(canvas, withCheckerboard);
    return canvas;
}

} // namespace orvane::paint
