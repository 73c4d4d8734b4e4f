// Figures embedded in old line pattern records: the pattern reads them
// through the figure-record reader and takes their outline as its motif.

#include "figures/FigureRecord.h"
#include "figures/LinePattern.h"

namespace orvane {

namespace {

class TEmbeddedFigure : public TPatternFigure {
public:
    explicit TEmbeddedFigure(std::unique_ptr<TFigure> figure) : figure_(std::move(figure)) {}

    TDoubleRect ExtentRect() const override
    {
        TDoubleRect r;
        figure_->GetExtentRect(r);
        return r;
    }
    bool OriginRight() const override { return figure_->HorzZero == hzRight; }
    bool OriginTop() const override { return figure_->VertZero == vzTop; }
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override
    {
        figure_->AddToVector(list, origin);
    }

private:
    std::unique_ptr<TFigure> figure_;
};

} // namespace

void InstallPatternFigureReader()
{
    SetPatternFigureReader([](TStream& stream, int depth) -> std::unique_ptr<TPatternFigure> {
        if (depth > MaxFigureNesting)
            throw EFigureRecordError(SFigureNestingTooDeep);
        auto figure = ReadFigure(stream, nullptr, nullptr, false);
        if (!figure)
            return nullptr;
        return std::make_unique<TEmbeddedFigure>(std::move(figure));
    });
}

} // namespace orvane
