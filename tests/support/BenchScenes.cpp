#include "tests/support/BenchScenes.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"

namespace orvane::scenes {

int64_t PixelsDiffer(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return int64_t(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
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
    : figures_(MakeLines(count))
    , path_(folder + "/records.bin")
    , rawPath_(folder + "/raw.bin")
{
    RegisterBaseFigureClasses();
    TMemoryStream out;
    for (const auto& figure : figures_)
        WriteFigureRecord(*figure, out);
    rawSource_.assign(out.Bytes().begin(), out.Bytes().end());
}

TRecordScene::~TRecordScene() = default;

void TRecordScene::SaveAndLoad()
{
    // The buffer stays for the raw side; it is freed with the loaded figures.
    saved_ = std::make_unique<TMemoryStream>();
    for (const auto& figure : figures_)
        WriteFigureRecord(*figure, *saved_);
    saved_->SaveToFile(path_);
    TMemoryStream in;
    in.LoadFromFile(path_);
    loaded_.reserve(figures_.size());
    while (!in.AtEnd()) {
        if (auto figure = ReadFigureRecord(in, nullptr, nullptr, true))
            loaded_.push_back(std::move(figure));
    }
}

std::span<const uint8_t> TRecordScene::SavedBytes() const
{
    return saved_ ? saved_->Bytes() : std::span<const uint8_t>();
}

void TRecordScene::RawWriteAndRead()
{
    {
        TFileStream out(rawPath_, TFileStream::fmCreate);
        out.WriteBuffer(rawSource_.data(), int64_t(rawSource_.size()));
    }
    TFileStream in(rawPath_, TFileStream::fmOpenRead);
    raw_.assign(size_t(in.Size()), 0);
    in.ReadBuffer(raw_.data(), int64_t(raw_.size()));
}

void TRecordScene::DropLoaded()
{
    loaded_.clear();
    loaded_.shrink_to_fit();
    saved_.reset();
}

// ---- creation --------------------------------------------------------------------

void TCreationScene::Create()
{
    made_ = MakeLines(count_);
}

} // namespace orvane::scenes
