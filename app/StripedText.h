#pragma once
// The program's own figure class: a one-line text whose letters are not
// filled but crossed by horizontal rows 1 mm apart, drawn with the figure's
// pen inside the glyph outlines. Everything but drawing, creating and copying
// is the plain text's.

#include "figures/Text.h"

namespace orvane {

class TStripedText : public TText {
    ORVANE_FIGURE_CLASS(TStripedText)
public:
    using TText::TText;

    // Distance of the rows (mm).
    static constexpr double RowStep = 1.0;
    // More rows than this in one drawing are never drawn (a guard on top of
    // the clip).
    static constexpr int64_t MaxRows = 200000;

    // The text's defaults, drawn as an outline.
    void InitDefaults() override;
    // A striped text with the same text, font, height, points, angles and
    // style.
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    // Asks for the text ("Striped Text Tool"); null when cancelled.
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;

    // The world heights of the rows that a figure whose extent runs from
    // Low to High (either order) draws where the clip covers ClipLow to
    // ClipHigh: every Low + k mm up to High, only those inside the clip;
    // none when a bound is not finite.
    static std::vector<double> RowPositions(double low, double high, double clipLow, double clipHigh);

private:
    // Copies text, font, sizes, points and style from Source.
    void takeTextOf(const TText& source);
};

} // namespace orvane
