#pragma once
// TOLEObject: a box holding an embedded object of another program. Such
// objects cannot be run on this system: the figure keeps the object's stored
// bytes and its last picture in an inert container, writes the bytes back
// unchanged and draws the picture (or a labelled frame) into its four
// corners, through a metafile sized from the box.

#include "figures/Rectangle.h"

#include <memory>
#include <string>

namespace orvane {

class TMetafile;
class TMFSOle;

class TOLEObject : public TRectangle {
    ORVANE_FIGURE_CLASS(TOLEObject)
public:
    TOLEObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TOLEObject() override;

    // The empty box spanned by (X1, Y1) and (X2, Y2), defaults set.
    static std::unique_ptr<TOLEObject> Create(const TDoublePoint& a, const TDoublePoint& b,
                                              const TStroke& stroke, const TFill& fill,
                                              const TCreation& creation);

    // Tags of the figure's own record section (after the rectangle's).
    enum TRecordTag : uint8_t {
        tagObject = 150,
    };

    // The container; never null (a figure outside a drawing keeps its
    // object too, so records and copies lose nothing).
    TMFSOle& Container() { return *container_; }
    const TMFSOle& Container() const { return *container_; }
    TMetafile& Metafile() { return *metafile_; }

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
    std::unique_ptr<TMFSOle> container_;
    std::unique_ptr<TMetafile> metafile_;
};

} // namespace orvane
