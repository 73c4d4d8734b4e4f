#pragma once
// TWMFObject: a metafile picture (enhanced or Windows) drawn stretched into
// its four corners, turned or mirrored as they are, with an optional frame and
// background from its pen and brush. It comes from a file (the metafile tool,
// the picture tool) or from a metafile in memory; its popup item turns the
// picture into ordinary figures of the drawing.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

#include <memory>
#include <string>

namespace orvane {

class TMetafile;

class TWMFObject : public TFigure {
    ORVANE_FIGURE_CLASS(TWMFObject)
public:
    TWMFObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TWMFObject() override;

    // The picture of the metafile file FileName with its first corner at
    // (X, Y), as large as the picture's frame says (hundredths of a
    // millimetre), growing right and down the page (left or up when the
    // drawing's zero is on the right or at the top). A file that cannot be
    // read raises the loader's error (EMetafileError, EReadError). Outside a
    // drawing (InDrawing false) no file is read and the box has no size.
    static std::unique_ptr<TWMFObject> CreateFromFile(const std::string& fileName, double x, double y,
                                                      TLayer* layer, bool inDrawing,
                                                      TDrawingServices* drawing);
    // The same with a copy of Metafile and no file name.
    static std::unique_ptr<TWMFObject> CreateFromMetafile(const TMetafile& metafile, double x, double y,
                                                          TLayer* layer, bool inDrawing,
                                                          TDrawingServices* drawing);

    // Tags of the figure's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagBrushColor = 20,
        tagBrushStyle = 90,
        tagMetafile = 150,
        tagFileName = 180,
    };

    // The filter of the metafile tool's open dialog.
    static constexpr const char* OpenFilter = "Windows Metafiles (*.emf;*.wmf)|*.emf;*.wmf";

    // Name (without folder) of the file the picture came from; empty for a
    // picture given as a metafile.
    std::string FileName;

    // The picture; never null.
    TMetafile& Metafile() { return *metafile_; }
    const TMetafile& Metafile() const { return *metafile_; }

    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    bool FinishOnFirstClick() const override;
    void InitDefaults() override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;

private:
    // A figure with all four corners at (X, Y), defaults set.
    static std::unique_ptr<TWMFObject> make(double x, double y, TLayer* layer, bool inDrawing,
                                            TDrawingServices* drawing);
    // Corners 2 to 4 (current and base) from corner 1 at (X, Y) and the
    // picture's frame.
    void placeByFrame(double x, double y);

    std::unique_ptr<TMetafile> metafile_;
};

// Lets the picture tool of the bitmap figure make metafile figures of
// ".WMF" and ".EMF" files through CreateFromFile (done by
// RegisterBaseFigureClasses).
void InstallMetafileFigureMaker();

} // namespace orvane
