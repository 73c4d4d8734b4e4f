#pragma once
// TRichText: a box of formatted text. The document (fonts, colours,
// paragraphs) lives in a windowless rich-edit object that the figure owns,
// with or without a drawing, and travels as RTF in the figure's record. At
// every drawing the document is laid out afresh into a metafile sized from
// the box (four units per millimetre), which is then drawn into the box's
// four corners, turned or mirrored as they are. A dashed red frame marks the
// box while ShowBorder is set.

#include "figures/Rectangle.h"

#include <memory>
#include <string>

namespace orvane {

class TMetafile;
class TRichEdit98;

class TRichText : public TRectangle {
    ORVANE_FIGURE_CLASS(TRichText)
public:
    TRichText(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TRichText() override;

    // The empty box spanned by (X1, Y1) and (X2, Y2), defaults set.
    static std::unique_ptr<TRichText> Create(const TDoublePoint& a, const TDoublePoint& b,
                                             const TStroke& stroke, const TFill& fill,
                                             const TCreation& creation);

    // Tags of the figure's own record section (after the rectangle's).
    enum TRecordTag : uint8_t {
        tagShowBorder = 91,
        tagDocument = 150,
    };

    // Size of the text of a document that gives none (points).
    static constexpr double DefaultFontSize = 8;

    // The document; never null.
    TRichEdit98& Editor() { return *editor_; }
    const TRichEdit98& Editor() const { return *editor_; }
    // The picture the document was last laid out in; never null.
    TMetafile& Metafile() { return *metafile_; }

    bool ShowBorder = true;

    // The document as RTF, and from RTF (or plain text). Loading a stream
    // the rich-text reader rejects raises ERichTextError and keeps the
    // document as it was.
    std::string DocumentRtf() const;
    void LoadDocument(std::string_view data);

    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    int Edit() override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawDecorations(TQVDrawEngine& engine) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;

private:
    std::unique_ptr<TRichEdit98> editor_;
    std::unique_ptr<TMetafile> metafile_;
};

} // namespace orvane
