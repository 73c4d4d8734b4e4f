#pragma once
// The set-ups of the side-by-side benchmarks (bench/CompareBench.cpp), kept
// here so that the ordinary tests can check each set-up once at a small size:
// that both sides do the same work (the same bytes, the same pixels).

#include "figures/Figure.h"
#include "platform/Region.h"
#include "platform/Stream.h"

#include <QByteArray>
#include <QFont>
#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane {
class TCanvas;
class TQVDrawing;
}

namespace orvane::scenes {

// How many pixels of two images of one size differ (all of them when the
// sizes differ).
int64_t PixelsDiffer(const QImage& a, const QImage& b);

// Shape I of a mix of picture shapes at (X, Y), in the canvas's pen and
// brush: in turn a five-point polyline, an ellipse, a rectangle and a Bezier
// curve, each within 60 x 90 pixels of its point.
void DrawMixedShape(TCanvas& c, int i, int x, int y);

// Line figures as a drawing holds them: two points, pen width, colour and
// style changing from one to the next.
std::vector<std::unique_ptr<TFigure>> MakeLines(int count);

// Figure records saved to a file and loaded back, against writing and reading
// the same bytes raw. The file lives in Folder (made by the caller).
class TRecordScene {
public:
    TRecordScene(int count, const std::string& folder);
    ~TRecordScene();

    // Subject: every figure's record behind its length into one buffer, the
    // buffer to the file; then the file back into memory and every record
    // read into a figure, which is kept (Loaded).
    void SaveAndLoad();
    // Baseline: the bytes a save writes (made once, up front), written and read raw.
    void RawWriteAndRead();
    // Frees what the last save and load kept (untimed, between runs).
    void DropLoaded();

    const std::vector<std::unique_ptr<TFigure>>& Figures() const { return figures_; }
    const std::vector<std::unique_ptr<TFigure>>& Loaded() const { return loaded_; }
    // The bytes of the last save (empty after DropLoaded), the bytes the raw
    // side writes, and what it read back.
    std::span<const uint8_t> SavedBytes() const;
    const std::vector<uint8_t>& RawSource() const { return rawSource_; }
    const std::vector<uint8_t>& RawBytes() const { return raw_; }

private:
    std::vector<std::unique_ptr<TFigure>> figures_;
    std::vector<std::unique_ptr<TFigure>> loaded_;
    std::unique_ptr<TMemoryStream> saved_;
    std::vector<uint8_t> rawSource_;
    std::vector<uint8_t> raw_;
    std::string path_;
    std::string rawPath_;
};

// A drawing of Count lines saved to a file and opened again, against the
// same bytes written the way a save writes them (a temporary file renamed
// over the target) and read back whole, as opening does.
class TDrawingFileScene {
public:
    TDrawingFileScene(int count, const std::string& folder);
    ~TDrawingFileScene();

    // Subject: the drawing saved to the file (SaveToFile) and the file
    // opened (LoadFromFile) in a second drawing, which keeps the figures.
    void SaveAndLoad();
    // Baseline: the bytes a save writes (made once, up front) through
    // QSaveFile, then read whole through QFile.
    void RawWriteAndRead();
    // Empties the second drawing (untimed, between runs).
    void DropLoaded();

    TQVDrawing& Source() const { return *source_; }
    TQVDrawing& Loaded() const { return *loaded_; }
    const std::string& Path() const { return path_; }
    const std::vector<uint8_t>& RawSource() const { return rawSource_; }
    std::span<const uint8_t> RawBytes() const;

private:
    std::unique_ptr<TQVDrawing> source_;
    std::unique_ptr<TQVDrawing> loaded_;
    std::vector<uint8_t> rawSource_;
    QByteArray raw_;
    std::string path_;
    std::string rawPath_;
};

// A closed, filled polyline of Nodes nodes (10,000 in the benchmark), every third segment a curve and
// every fifth an arc, drawn onto a 1200 x 900 image as the view draws it:
// after a change its hit region is dropped and made again by the draw.
class TCurveScene {
public:
    explicit TCurveScene(int nodes = 10000);
    ~TCurveScene();

    // One frame onto a fresh white image; Changed drops the hit region first
    // (as every edit of the figure does).
    void Draw(bool changed);
    // A hit test's look at the region (which builds it if it is not yet).
    bool HitRegion(int x, int y) const;
    const QImage& Image() const { return image_; }
    TFigure& Figure() const;

private:
    std::unique_ptr<TFigure> figure_;
    QImage image_;
};

// Count labels drawn through the engine (as text figures draw them), against
// the same labels drawn straight with QPainter at the same pixels: the font
// the canvas makes and the device positions are found up front.
class TTextScene {
public:
    explicit TTextScene(int count);
    ~TTextScene();

    void DrawEngine();
    void DrawRaw();
    const QImage& EngineImage() const { return engineImage_; }
    const QImage& RawImage() const { return rawImage_; }

private:
    struct TLabel;
    std::vector<TLabel> labels_;
    QFont font_;
    QImage engineImage_;
    QImage rawImage_;
};

// A frame of Count filled ellipses (turned and upright) as the view draws
// them after a change: each one's hit region made afresh and kept, against
// the same frame drawn with no hit regions asked for.
class TEllipseFrameScene {
public:
    explicit TEllipseFrameScene(int count);
    ~TEllipseFrameScene();

    void DrawWithRegions();
    void DrawWithoutRegions();
    const QImage& Image() const { return image_; }
    // The hit regions of the last frame with regions.
    const std::vector<TRgnOwner>& Regions() const { return regions_; }

private:
    struct TEllipse;
    void draw(bool regions);
    std::vector<TEllipse> ellipses_;
    std::vector<TRgnOwner> regions_;
    QImage image_;
};

// Creating Count line figures (kept until Drop), for timing with and without
// the TZ variable.
class TCreationScene {
public:
    explicit TCreationScene(int count) : count_(count) {}
    void Create();
    void Drop() { made_.clear(); }
    size_t Made() const { return made_.size(); }

private:
    int count_;
    std::vector<std::unique_ptr<TFigure>> made_;
};

} // namespace orvane::scenes

namespace orvane::scenes {

// A frame of mixed figures as the view draws them after a change, through
// the engine with the hit regions of the filled shapes and labels made
// afresh and kept, against the same frame drawn straight with QPainter at
// the same pixels: thin lines and polylines, wide solid and wide dashed
// (geometric) lines, filled polygons with a thin outline, and labels. Both
// sides draw without antialiasing onto an RGB32 image, at whole device
// pixels. Qt's cosmetic lines choose other pixels than the device rule the
// canvas follows for thin lines, so the raw side lays those pixels itself
// (a plain loop) and draws them with drawPoints; wide pens, fills and
// labels are QPainter's own calls. Arrowheads are left out of both sides.
class TMixedFrameScene {
public:
    explicit TMixedFrameScene(int count);
    ~TMixedFrameScene();

    void DrawEngine();
    void DrawRaw();
    const QImage& EngineImage() const { return engineImage_; }
    const QImage& RawImage() const { return rawImage_; }
    // The hit regions of the last engine frame (filled shapes and labels).
    const std::vector<TRgnOwner>& Regions() const { return regions_; }

private:
    struct TItem;
    std::vector<TItem> items_;
    std::vector<TRgnOwner> regions_;
    std::vector<QPoint> rawPixels_;
    QFont font_;
    QImage engineImage_;
    QImage rawImage_;
};

// A picture of Count shapes (polylines, ellipses, rectangles, Beziers, with
// changing pens and brushes) recorded once as a metafile and played onto a
// QImage through the canvas, against the same shapes drawn straight onto a
// QImage through the canvas.
class TMetafilePlayScene {
public:
    explicit TMetafilePlayScene(int count);
    ~TMetafilePlayScene();

    void Play();
    void DrawStraight();
    const QImage& PlayedImage() const { return played_; }
    const QImage& StraightImage() const { return straight_; }
    size_t Records() const;

private:
    struct TPicture;
    int count_;
    std::unique_ptr<TPicture> picture_;
    QImage played_;
    QImage straight_;
};

} // namespace orvane::scenes
