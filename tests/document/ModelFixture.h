#pragma once
// A document model with no view, a host that records what the model asked
// of it, and lines that tell when they are freed.

#include "document/DrawingModel.h"
#include "figures/Layer.h"
#include "figures/Line.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

// A host that counts repaints and settings, keeps the current layer and
// the names of the figures that left, and holds deferred work until Flush.
class RecordingHost : public TDrawingHost, public TDrawingView {
public:
    TDrawingView& View() override { return *this; }
    bool& UpdatedFlag() override { return Updated; }
    TQVDrawEngine& Engine() override { return engine_; }
    const TViewScale& ViewScale() const override { return scale_; }
    void SetViewScale(const TViewScale& scale) override { scale_ = scale; }
    void Refresh() override { ++Refreshes; }
    void SettingsChanged() override { ++Settings; }
    void CancelActions() override { ++Cancels; }
    void DeselectAll(int layerIndex) override { Deselected.push_back(layerIndex); }
    void FigureLeaving(TFigure* figure) override { Leaving.push_back(figure->Name); }
    void MadeFigureSelected(TFigure* figure) override { MadeSelected.push_back(figure); }
    void DeferFlush(std::function<void()> flush) override { Deferred.push_back(std::move(flush)); }
    void Flush()
    {
        auto work = std::move(Deferred);
        Deferred.clear();
        for (auto& f : work)
            f();
    }

    bool Updated = false;
    int Refreshes = 0;
    int Settings = 0;
    int Cancels = 0;
    std::vector<int> Deselected;
    std::vector<std::string> Leaving;
    std::vector<TFigure*> MadeSelected;
    std::vector<std::function<void()>> Deferred;

private:
    TQVDrawEngine engine_;
    TViewScale scale_;
};

// A line that tells when it is freed.
class TrackedLine : public TLine {
public:
    using TLine::TLine;
    ~TrackedLine() override
    {
        if (Freed)
            ++*Freed;
    }
    std::shared_ptr<int> Freed;
};

// The making the factories take: on Layer of Model in Style, a polyline
// closed when Closed.
inline TFigureMaking MakingOf(const TDrawingModel& model, int layer, const TFigureStyle& style,
                              bool closed = false)
{
    TFigureMaking making = model.MakingOn(layer, style);
    making.Options.PLineClosed = closed;
    return making;
}

// The making of a text of this height (mm), face and colour on Layer.
inline TFigureMaking TextMaking(const TDrawingModel& model, int layer, double height, const std::string& face,
                                TColor color)
{
    TFigureMaking making = model.MakingOn(layer);
    making.Options.TextHeight = height;
    making.Options.Font = TFont();
    making.Options.Font.Name = face;
    making.Options.Font.Charset = 0;
    making.Options.Font.Color = color;
    return making;
}

// Count points from (X, Y) pairs.
inline TDoublePointArr PointsOf(const double* xy, int count)
{
    TDoublePointArr points;
    for (int i = 0; i < count; ++i)
        points.push_back(DoublePoint(xy[2 * i], xy[2 * i + 1]));
    return points;
}

class ModelTest : public ::testing::Test {
protected:
    RecordingHost host;
    TDrawingModel model{host};
    std::shared_ptr<int> freed = std::make_shared<int>(0);

    // A line from (X1, Y1) to (X2, Y2) on Layer, appended to the model.
    TrackedLine* AddLine(double x1, double y1, double x2, double y2, int layer = 0, const std::string& name = {})
    {
        auto line = TFigure::New<TrackedLine>(model.LayerAt(layer), true, nullptr);
        line->SetBasePoint(1, DoublePoint(x1, y1));
        line->SetBasePoint(2, DoublePoint(x2, y2));
        line->SetPointAt(1, DoublePoint(x1, y1));
        line->SetPointAt(2, DoublePoint(x2, y2));
        line->PenWidth = 1;
        line->PenColor = clBlack;
        line->PenStyle = 0;
        line->Name = name;
        line->Freed = freed;
        TrackedLine* raw = line.get();
        model.AppendFigure(std::move(line));
        return raw;
    }

    std::vector<TFigure*> Listed() const
    {
        std::vector<TFigure*> list;
        for (int i = 0; i < model.FigureCount(); ++i)
            list.push_back(model.FigureAt(i));
        return list;
    }
};

} // namespace orvane::test
