#pragma once
// TBMPObject: a raster picture held inside the figure (24 bits per pixel)
// and drawn stretched into the four corners of its box (P1 top-left, P2
// top-right, P3 bottom-right, P4 bottom-left for a new picture on a page whose
// y axis points up). It turns, scales, mirrors (flipping its pixels), skews
// into a free quadrilateral, draws transparent, and can be clipped to another
// figure, the clip figure, which the picture then owns.
//
// With a clip figure attached, EditTarget says what the geometric edits act
// on: 0 the picture, 1 the clip figure, 2 both. The clip figure is "active"
// when it is attached and EditTarget is not 0; an active clip figure also
// gives the picture its extent, hit test and handle box.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "platform/Region.h"

#include <functional>
#include <memory>
#include <string>

namespace orvane {

// Pictures without a recorded resolution are taken at this many dots per inch.
constexpr int DefaultPictureDpi = 180;

class TBMPObject : public TFigure {
    ORVANE_FIGURE_CLASS(TBMPObject)
public:
    TBMPObject(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TBMPObject() override;

    // Tags of the figure's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagFlippedVertically = 90,
        tagFlippedHorizontally = 91,
        tagTransparent = 92,
        tagSkewed = 93,
        tagReservedFlag = 94,
        tagBitmap = 150,     // a whole BMP file
        tagClipFigure = 151, // the clip figure's whole figure record
        tagFileName = 180,
    };

    // The picture of the file FileName with its top-left corner at (X, Y),
    // as large as the picture's pixels at its recorded resolution (180 dpi
    // when it records none). In the drawing only: a file that does not exist
    // gives an empty picture with all corners at (X, Y); a file that is no
    // picture shows "Not a Valid Picture Format" and gives a blank 10 x 10
    // picture; other errors (a file that cannot be read) are raised.
    static std::unique_ptr<TBMPObject> CreateFromFile(const std::string& fileName, double x, double y,
                                                      TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    // A picture of a copy of Bitmap at 180 dpi, its top-left corner at (X, Y).
    static std::unique_ptr<TBMPObject> CreateFromBitmap(const TBitmap& bitmap, double x, double y, TLayer* layer,
                                                        bool inDrawing, TDrawingServices* drawing);

    // The picture (null for a rubber band) and the engine's cached screen
    // copy of it (rebuilt when ShapeChanged is set).
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<TBitmap> CacheBitmap;
    std::string FileName;
    bool FlippedVertically = false;
    bool FlippedHorizontally = false;
    bool Transparent = false;
    // Pixels per millimetre at the last drawing.
    double DrawScale = 0;
    // The figure the picture is clipped to, owned while attached. The
    // drawing attaches it by taking it out of its figure list and detaches it
    // with ReleaseClipFigure.
    std::unique_ptr<TFigure> ClipFigure;
    // While set, a clip figure record reloads the clip figure in place
    // (SetRestoring).
    bool Restoring = false;
    // A copy of the clip figure's hit region at its last drawing (owned).
    HRGN ClipRegion = 0;
    bool Skewed = false;
    uint8_t EditTarget = 2;
    bool ReservedFlag = false;

    // A clip figure is attached and edits reach it.
    bool ClipActive() const;
    void ForEachOwnedFigure(const std::function<void(TFigure&)>& visit) override;
    void SetRestoring(bool value) override;
    void AttachClipFigure(std::unique_ptr<TFigure> figure);
    std::unique_ptr<TFigure> ReleaseClipFigure();

    // Mirror the pixels left to right / top to bottom; the flag toggles.
    void FlipHorizontal();
    void FlipVertical();
    void SetTransparent(bool value);
    // The corners move independently from now on.
    void SetSkew();

    // The outline of the area of colour similar to the pixel at the world
    // point (X, Y), in world points (Z 0); Closed tells whether the outline
    // ends next to its start. The picture is taken as upright on the screen.
    // Nothing when the point lies outside the picture's box or the box has
    // no pixels on the screen. Beyond the picture's own pixel size the area is
    // found at that size and the outline scaled back to the box.
    void MagicWandOutline(TDoublePointArr& points, bool& closed, double x, double y, double tolerance);

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void FlipAxes(uint8_t vertZero, uint8_t horzZero) override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Move(double dx, double dy) override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void Select() override;
    void Deselect() override;
    void DrawHandles(TQVDrawEngine& engine, bool grayed) override;
    // Asks for the picture file (Dialogs().OpenPicture); metafiles become
    // metafile figures through the maker below.
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;

protected:
    // A skewed picture drags corner by corner, as a free quadrilateral.
    uint8_t DragKind() const override;

private:
    // Corners 1 to 4 from (X, Y) for a picture of Width x Height pixels at Dpi.
    void PlaceCorners(double x, double y, int width, int height, int dpi);
    // The box the handles and the clip drag work on: the clip figure's
    // extent (left-top, right-top, right-bottom, left-bottom) when the
    // figure is clipped and EditTarget is 2, else the corners.
    void HandleBox(TDoublePoint corners[4]) const;
    void SetClipRegion(HRGN region);
};

// Makes the figure of a metafile file (".WMF", ".EMF") for the picture tool,
// with the arguments of TBMPObject::CreateFromFile. Installed with the
// metafile figure class; while none is installed the tool makes no figure of
// a metafile.
using TMetafileFigureMaker = std::function<std::unique_ptr<TFigure>(
    const std::string& fileName, double x, double y, TLayer* layer, bool inDrawing, TDrawingServices* drawing)>;
void SetMetafileFigureMaker(TMetafileFigureMaker maker);
const TMetafileFigureMaker& MetafileFigureMaker();

} // namespace orvane
