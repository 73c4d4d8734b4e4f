/*
 * Measures pairs of equivalent jobs: each scene makes its input by plain index arithmetic, so runs
 * repeat exactly, and leaves its results in members where a caller can compare them. The two file
 * scenes also serialize their figures once up front, and the raw side writes those bytes to a
 * second file in the same folder. The image scenes whiten their image for every frame and paint
 * through a local canvas and engine, in the order canvas, mapping, figures, EndPaint. Results of a
 * load stay until DropLoaded, which belongs between runs.
 */
#include "tests/support/BenchScenes.h"

#include "drawing/QVDrawing.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "platform/CanvasPath.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>

#include <stdexcept>

namespace orvane::scenes {

int64_t PixelsDiffer(const QImage& a, const QImage& b)
{
    // For unequal sizes the count is the box that holds both images: 100 x 50 against 80 x 60
    // gives 100 * 60 = 6000. The first factor is widened to 64 bits before the multiplication, so
    // large images cannot overflow an int.
    if (a.size() != b.size())
        return int64_t(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    // One common 32-bit format lets each scan line be read as QRgb whatever the inputs were. The
    // mask below drops the top byte, so a difference in alpha alone is not counted.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int64_t n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += (p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF);
    }
    return n;
}

void DrawMixedShape(TCanvas& c, int i, int x, int y)
{
    switch (i % 4) {
    case 0: {
        const TPoint pts[] = {{x, y}, {x + 40, y + 10}, {x + 20, y + 50}, {x + 60, y + 70}, {x + 10, y + 90}};
        c.Polyline(pts, 5);
        break;
    }
    case 1: c.Ellipse(x, y, x + 30, y + 20); break;
    case 2: c.Rectangle(x, y, x + 25, y + 35); break;
    default: {
        // Four points make one cubic segment: both ends lie at height y, and the two control
        // points pull 20 pixels to opposite sides, which bends the curve into an S.
        const TPoint bez[] = {{x, y}, {x + 10, y - 20}, {x + 30, y + 20}, {x + 40, y}};
        c.PolyBezier(bez, 4);
        break;
    }
    }
}

// The lines belong to no drawing, hence the null pointers. For i = 8 the changing arguments are 3,
// then (4, -2) to (14, 7.5), then 1, 0x102038 and 1. Count must not be negative: as a size_t it
// would become huge and reserve would throw.
std::vector<std::unique_ptr<TFigure>> MakeLines(int count)
{
    std::vector<std::unique_ptr<TFigure>> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        lines.push_back(TLine::CreateTwoPoint(1 + i % 3, i * 0.5, -i * 0.25, i * 0.5 + 10, 7.5, i % 7,
                                              0x102030 + i, i % 7, nullptr, true, nullptr));
    return lines;
}

// ---- records ---------------------------------------------------------------------

TRecordScene::TRecordScene(int count, const std::string& folder)
    : figures_(MakeLines(count)), path_(folder + "/records.bin"), rawPath_(folder + "/raw.bin")
{
    // Comes before the first record is written, so the classes are registered by the time
    // SaveAndLoad turns records back into figures.
    RegisterBaseFigureClasses();
    TMemoryStream out;
    for (const auto& figure : figures_)
        WriteFigureRecord(*figure, out);
    // The same calls over the same figures in the same order as in SaveAndLoad, which is what
    // makes RawSource comparable with SavedBytes.
    rawSource_.assign(out.Bytes().begin(), out.Bytes().end());
}

TRecordScene::~TRecordScene() = default;

// The save replaces saved_, but loaded figures are appended to loaded_: a second call without
// DropLoaded between leaves two sets there.
void TRecordScene::SaveAndLoad()
{
    // The buffer stays for the raw side; it is freed with the loaded figures.
    // Room for the records made up front, as a save makes it.
    std::vector<uint8_t> buffer;
    buffer.reserve(FigureRecordsRoom(figures_));
    saved_ = std::make_unique<TMemoryStream>(std::move(buffer));
    for (const auto& figure : figures_)
        WriteFigureRecord(*figure, *saved_);
    saved_->SaveToFile(path_);
    TMemoryStream in;
    in.LoadFromFile(path_);
    loaded_.reserve(figures_.size());
    while (!in.AtEnd()) {
        // A record that yields no figure is skipped without an error, so a loss shows only as
        // Loaded being shorter than Figures.
        if (auto figure = ReadFigureRecord(in, nullptr, nullptr, true))
            loaded_.push_back(std::move(figure));
    }
}

// The span points into saved_ and dangles after the next SaveAndLoad or DropLoaded. It is empty
// before the first save too.
std::span<const uint8_t> TRecordScene::SavedBytes() const
{
    return saved_ ? saved_->Bytes() : std::span<const uint8_t>();
}

void TRecordScene::RawWriteAndRead()
{
    {
        // The inner block destroys the writing stream before the same file is opened for reading.
        TFileStream out(rawPath_, TFileStream::fmCreate);
        out.WriteBuffer(rawSource_.data(), int64_t(rawSource_.size()));
    }
    TFileStream in(rawPath_, TFileStream::fmOpenRead);
    raw_.assign(size_t(in.Size()), 0);
    in.ReadBuffer(raw_.data(), int64_t(raw_.size()));
}

void TRecordScene::DropLoaded()
{
    // clear alone would keep the vector's capacity; the shrink asks for that memory back too, so
    // that the next load starts from the same state as the first.
    loaded_.clear();
    loaded_.shrink_to_fit();
    saved_.reset();
}

// ---- a drawing file -----------------------------------------------------------------

TDrawingFileScene::TDrawingFileScene(int count, const std::string& folder)
    : source_(std::make_unique<TQVDrawing>()), loaded_(std::make_unique<TQVDrawing>()),
      path_(folder + "/drawing.qvd"), rawPath_(folder + "/raw.qvd")
{
    // Set on both drawings before any figure is added, so the bytes captured below and the later
    // saves are made under the same settings.
    for (TQVDrawing* drawing : {source_.get(), loaded_.get()}) {
        drawing->SetAutoRefresh(false);
        drawing->SaveWithPreview = false;
    }
    // The same numbers as in MakeLines, but each line is given the first layer and the model of
    // the drawing that holds it.
    for (int i = 0; i < count; ++i)
        source_->Model().AppendFigure(TLine::CreateTwoPoint(1 + i % 3, i * 0.5, -i * 0.25, i * 0.5 + 10, 7.5,
                                                            i % 7, 0x102030 + i, i % 7, source_->LayerAt(0),
                                                            true, &source_->Model()));
    TMemoryStream bytes;
    source_->SaveToStream(bytes);
    rawSource_.assign(bytes.Bytes().begin(), bytes.Bytes().end());
}

TDrawingFileScene::~TDrawingFileScene() = default;

void TDrawingFileScene::SaveAndLoad()
{
    source_->SaveToFile(path_);
    // A failed load throws, so it cannot pass for a very quick one.
    if (!loaded_->LoadFromFile(path_))
        throw std::runtime_error("the drawing did not read back");
}

void TDrawingFileScene::RawWriteAndRead()
{
    QSaveFile out(QString::fromStdString(rawPath_));
    // The conditions run left to right, and a short write counts as a failure. The target is
    // replaced only by commit, so a throw before it leaves an earlier file as it was.
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char*>(rawSource_.data()), qint64(rawSource_.size()))
               != qint64(rawSource_.size())
        || !out.commit())
        throw std::runtime_error("cannot write the raw file");
    QFile in(QString::fromStdString(rawPath_));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the raw file");
    raw_ = in.readAll();
}

void TDrawingFileScene::DropLoaded()
{
    loaded_->Clear(0);
}

// A view into raw_, good until the next RawWriteAndRead.
std::span<const uint8_t> TDrawingFileScene::RawBytes() const
{
    return {reinterpret_cast<const uint8_t*>(raw_.constData()), size_t(raw_.size())};
}

// ---- a large curve ---------------------------------------------------------------

namespace {

constexpr int CurveImageWidth = 1200;
constexpr int CurveImageHeight = 900;
constexpr double CurveScale = 4.0;

// A zigzag across the page, row after row.
TDoublePointArr zigzag(int count)
{
    TDoublePointArr points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int row = i / 100;
        const int column = i % 100;
        // Odd rows are shifted by 0.7 and odd columns raised by 1.1. Node 203 is row 2, column 3,
        // at (8.7, 5.5). With 10,000 nodes the last one is at (287.8, 218.9), which at CurveScale
        // is about 1151 x 876 pixels and so still inside the image.
        points.push_back(DoublePoint(column * 2.9 + (row % 2) * 0.7, row * 2.2 + (column % 2) * 1.1));
    }
    return points;
}

} // namespace

TCurveScene::TCurveScene(int nodes) : image_(CurveImageWidth, CurveImageHeight, QImage::Format_RGB32)
{
    auto p = TPolyline::Create(zigzag(nodes), 1, 0, 0x000000, 1, 0xFFFFFF, 0, false, nullptr, true, nullptr);
    // Segments count from 1, and a closed polyline has as many as it has nodes, the last leading
    // back to the start. The test for 3 comes first, so segment 15 is a curve and the arcs are 5,
    // 10, 20, 25 and so on.
    for (int s = 1; s <= nodes; ++s) {
        if (s % 3 == 0)
            p->SetSegmentType(s, stCurve);
        else if (s % 5 == 0)
            p->SetSegmentType(s, stArc);
    }
    p->SetClosed(true);
    p->BrushStyle = bsSolid;
    figure_ = std::move(p);
}

TCurveScene::~TCurveScene() = default;

TFigure& TCurveScene::Figure() const
{
    return *figure_;
}

void TCurveScene::Draw(bool changed)
{
    image_.fill(Qt::white);
    // Declared before the engine that refers to it, so it is destroyed after the engine.
    TQtCanvas canvas(image_);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    test::InstallMapping(engine, CurveScale, CurveImageHeight);
    if (changed)
        figure_->InvalidateRegion();
    figure_->Draw(engine, false);
    canvas.EndPaint();
}

bool TCurveScene::HitRegion(int x, int y) const
{
    return PtInRegion(figure_->RgnHandle, x, y);
}

// ---- labels ---------------------------------------------------------------------

namespace {

constexpr int TextImageWidth = 2000;
constexpr int TextImageHeight = 1500;
constexpr double TextScale = 4.0;
constexpr double LabelHeight = 3.0; // millimetres

TFont labelFont()
{
    TFont font;
    font.Name = "DejaVu Sans";
    font.Color = 0x203040;
    return font;
}

// The font the engine's canvas makes for a label.
QFont canvasFont(QImage& image)
{
    // A short-lived canvas makes the font, so the raw side draws with the canvas's own choice. The
    // height, Round(3.0 * 4.0) = 12, is set after the font is assigned, since the assignment would
    // overwrite it.
    TQtCanvas canvas(image);
    canvas.Font() = labelFont();
    canvas.Font().Height = Round(LabelHeight * TextScale);
    return canvas.QtFont();
}

} // namespace

struct TTextScene::TLabel {
    TDoublePoint World;
    std::string Text;
    QString QtText;
    QPointF Baseline; // where QPainter puts it
};

TTextScene::TTextScene(int count)
    : engineImage_(TextImageWidth, TextImageHeight, QImage::Format_RGB32),
      rawImage_(TextImageWidth, TextImageHeight, QImage::Format_RGB32)
{
    font_ = canvasFont(rawImage_);
    const int ascent = QFontMetrics(font_, &rawImage_).ascent();
    labels_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TLabel l;
        // Label 25 is at (445 + 0.65, 245 + 0.84). The remainders keep every label's point inside
        // the 500 x 375 units that the image covers at TextScale.
        l.World = DoublePoint((i * 37 % 480) + (i % 10) * 0.13, (i * 53 % 360) + (i % 7) * 0.21);
        l.Text = "Label " + std::to_string(i);
        l.QtText = QString::fromStdString(l.Text);
        // World Y grows upwards and image rows downwards, hence the subtraction. Label 25 gets x =
        // Round(1782.6) = 1783 and a top of Round(516.64) = 517; the ascent is added because
        // QPainter places text by its baseline.
        l.Baseline =
            QPointF(Round(l.World.X * TextScale), Round(TextImageHeight - l.World.Y * TextScale) + ascent);
        labels_.push_back(std::move(l));
    }
}

TTextScene::~TTextScene() = default;

void TTextScene::DrawEngine()
{
    engineImage_.fill(Qt::white);
    TQtCanvas canvas(engineImage_);
    // Without this the text could fill its background, which QPainter on the raw side does not do.
    canvas.SetBkMode(TRANSPARENT);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    test::InstallMapping(engine, TextScale, TextImageHeight);
    const TFont font = labelFont();
    for (const TLabel& l : labels_) {
        int h = 0, w = 0;
        engine.DrawText(l.World, l.World, l.World, l.World, 0, l.Text, font, LabelHeight, 0, 0, h, w);
    }
    canvas.EndPaint();
}

void TTextScene::DrawRaw()
{
    rawImage_.fill(Qt::white);
    QPainter painter(&rawImage_);
    painter.setFont(font_);
    painter.setPen(ToQColor(labelFont().Color));
    for (const TLabel& l : labels_)
        painter.drawText(l.Baseline, l.QtText);
}

// ---- a frame of ellipses ---------------------------------------------------------

struct TEllipseFrameScene::TEllipse {
    double Cx, Cy, Rx, Ry, Rotation;
    TColor Pen, Brush;
};

TEllipseFrameScene::TEllipseFrameScene(int count)
    : image_(TextImageWidth, TextImageHeight, QImage::Format_RGB32)
{
    ellipses_.reserve(size_t(count));
    // For i = 9: centre (333, 102), radii 2.0 and 3.5, rotation 0.3 * 4 = 1.2, pen 0x101010, brush
    // 0x5AA0FF. Rotation is nonzero just for multiples of 3 that are not multiples of 5.
    for (int i = 0; i < count; ++i)
        ellipses_.push_back({double(i * 37 % 500), double(i * 53 % 375), 2.0 + i % 9, 1.5 + i % 7,
                             i % 3 == 0 ? 0.3 * (i % 5) : 0.0, TColor(0x101010 * (i % 8)),
                             TColor(0x00A0FF + (i % 16) * 0x0A0000)});
}

TEllipseFrameScene::~TEllipseFrameScene() = default;

void TEllipseFrameScene::draw(bool regions)
{
    image_.fill(Qt::white);
    TQtCanvas canvas(image_);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    test::InstallMapping(engine, TextScale, TextImageHeight);
    // Emptied in both modes, so Regions is empty after a frame without regions. With them, the
    // vector gets its full size before the loop, and each ellipse starts from a new element.
    regions_.clear();
    if (regions)
        regions_.resize(ellipses_.size());
    HRGN none = 1;
    for (size_t i = 0; i < ellipses_.size(); ++i) {
        const TEllipse& e = ellipses_[i];
        engine.DrawEllipse(e.Pen, 1, e.Cx, e.Cy, e.Rx, e.Ry, e.Rotation, 0, e.Brush, bsSolid,
                           regions ? regions_[i] : none, false);
    }
    canvas.EndPaint();
}

void TEllipseFrameScene::DrawWithRegions()
{
    draw(true);
}

void TEllipseFrameScene::DrawWithoutRegions()
{
    draw(false);
}

// ---- creation --------------------------------------------------------------------

void TCreationScene::Create()
{
    // The new set is built before the old one is freed. Call Drop between runs to keep that
    // freeing out of the timing.
    made_ = MakeLines(count_);
}

} // namespace orvane::scenes
