#pragma once
// TTextPanel: a text box. A rectangle that carries a text of several lines,
// drawn word-wrapped inside its four corners with one of nine alignments, in
// a font whose height and character spacing are world millimetres. The
// rectangle itself (frame and fill) never shows: only the text does.

#include "figures/Rectangle.h"
#include "platform/Canvas.h"

#include <memory>
#include <string>

namespace orvane {

class TTextPanel : public TRectangle {
    ORVANE_FIGURE_CLASS(TTextPanel)
public:
    TTextPanel(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // The panel between corners P1 and P3 with a clear pen and brush; the
    // text and font are the defaults (the drawing's font and text height).
    static std::unique_ptr<TTextPanel> Create(const TDoublePoint& p1, const TDoublePoint& p3, TLayer* layer,
                                              bool inDrawing, TDrawingServices* drawing);

    // Tags of the panel's own record section (after the rectangle's).
    enum TRecordTag : uint8_t {
        tagPenColor = 21,
        tagBold = 100,
        tagItalic = 101,
        tagStrikeOut = 102,
        tagUnderline = 103,
        tagAlignment = 104,
        tagText = 180,
        tagFontName = 181,
        tagHeight = 221,
        tagSpacing = 222,
    };

    // The text of a new panel.
    static constexpr const char* DefaultText = "Text...";
    // Alignment: row Alignment / 3 (top, middle, bottom), column
    // Alignment % 3 (left, centre, right).
    static constexpr uint8_t MiddleCenter = 4;
    // Heights of the "Big Text", "Medium Text" and "Small Text" items (mm).
    static constexpr double BigHeight = 8;
    static constexpr double MediumHeight = 4;
    static constexpr double SmallHeight = 2;

    std::string Text;
    uint8_t Alignment = MiddleCenter;
    // Character cell height and the extra space after every character (mm).
    double Height = 0;
    double Spacing = 0;
    // Face name, style, colour and charset; its own height is never used.
    TFont Font;

    // Only when Old occurs in Text exactly, the first occurrence of Old found
    // without regard to case is replaced by New.
    void ReplaceText(const std::string& oldText, const std::string& newText);

    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    int Edit() override;
    bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
};

} // namespace orvane
