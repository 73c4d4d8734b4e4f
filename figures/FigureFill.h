#pragma once
// TFigureFill: the extended fill of a closed figure. It keeps what the
// figure's fill fields ask for (a solid colour, a hatch built from line and
// square figures, a gradient picture, a tiled texture or picture file) and the
// built part of it, made lazily on the next Draw after a change. The figure
// draws it clipped to its hit region (TFigure::DrawFill), so the fill follows
// any outline; the solid colour, the hatch background and the pictures cover
// the figure's extent rectangle.

#include "geometry/WorldTypes.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

class TBitmap;
class TFigure;
class TQVDrawEngine;

// The most figures one hatch is built from; a hatch that would need more
// (a tiny spacing over a large figure) is not built, and the fill shows its
// background colour alone.
constexpr int MaxHatchFigures = 50000;

// The picture file of a picture fill: Name inside Folder, or an empty string
// when the name is empty, absolute, climbs out of the folder ("..") or the
// folder is not set. Windows separators in Name count as separators. The
// file need not exist.
std::string PictureFillPath(const std::string& folder, const std::string& name);

// InvalidateRegion of every figure inside Figure (its InsideObjects), once
// each even when a figure is listed inside itself, directly or not.
void InvalidateInsideRegions(TFigure& figure);

// A repaint that draws one figure on several threads at once sets its fill
// up first, on one thread: SetUpFill makes and sets it as the figure's
// drawing would, true when drawing it then only reads it (no fill, or a
// solid one built). The threads draw with a TFillsSetUp in scope each, so
// that DrawFill uses the fill as it finds it.
bool SetUpFill(TFigure& figure);
class TFillsSetUp {
public:
    TFillsSetUp();
    ~TFillsSetUp();
    TFillsSetUp(const TFillsSetUp&) = delete;
    TFillsSetUp& operator=(const TFillsSetUp&) = delete;

private:
    bool was_;
};

// A thread drawing figures that hold the "no region" request (RgnHandle
// 1) may clip their fills itself, to regions it makes of its own outside
// the handle registry: while a TFillClip is set on the thread (TScope),
// DrawFill of such a figure fills within what Clip keeps the canvas to, and
// Restore gives the canvas its clip back.
class TFillClip {
public:
    virtual ~TFillClip() = default;
    // Keeps Engine's canvas to Figure's region; false (nothing changed)
    // when the figure has none, and so no fill.
    virtual bool Clip(TFigure& figure, TQVDrawEngine& engine) = 0;
    virtual void Restore(TQVDrawEngine& engine) = 0;

    class TScope {
    public:
        explicit TScope(TFillClip& clip);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TFillClip* was_;
    };
};

class TFigureFill {
public:
    TFigureFill(TFigure* figure, double spacing, uint8_t kind, uint8_t subKind);
    ~TFigureFill();
    TFigureFill(const TFigureFill&) = delete;
    TFigureFill& operator=(const TFigureFill&) = delete;

    // ---- fields ------------------------------------------------------------
    TFigure* Figure = nullptr;       // the owner (not owned)
    double Spacing = 2.0;            // hatch spacing in mm
    int TextureScale = 2;            // the figure's texture scale (1, 2, 3)
    uint8_t Kind = 0;                // 0 none, 1 solid, 2 hatch, 3 gradient, 4 texture
    uint8_t HatchStyle = 0;
    uint8_t GradientStyle = 0;
    uint8_t TextureStyle = 0;        // 25: the picture file
    std::string PictureFile;
    TColor Color = 0;
    TColor Color2 = clNone;          // clNone: none
    std::unique_ptr<TFigure> HatchGroup;
    uint8_t LineStyle = 0;
    int LineWidth = 1;
    std::unique_ptr<TBitmap> GradientBitmap;
    std::unique_ptr<TBitmap> TextureBitmap;
    bool Dirty = true;

    // ---- operations (called by the figure) ---------------------------------
    void SetKind(uint8_t kind, uint8_t subKind);
    void SetSubKind(uint8_t subKind);
    void SetColor(TColor color);
    void SetColor2(TColor color);
    void SetSpacing(double spacing);
    void SetTextureScale(int scale);
    void SetPictureFile(const std::string& fileName);
    void SetLineStyle(uint8_t style, int width);
    void Invalidate();
    void Rebuild();
    void Draw(TQVDrawEngine& engine, bool grayed);
    // Moves the hatch (no rebuild).
    void Move(double dx, double dy);
    // Whether Move by the offset and then by its opposite leaves this fill
    // as it was, bit for bit (no hatch figures, a built extent whose sides
    // lose no bit).
    bool MovesBackExactly(double dx, double dy) const;
    // Whether a move changes nothing of this fill (no hatch figures, no
    // built extent).
    bool MovedAlike() const { return !HatchGroup && !hasBuiltExtent_; }
    // A turned or scaled figure is rebuilt at the next draw when its extent
    // changed (Draw compares), so these have nothing to do.
    void Rotate(const TDoublePoint& centre, double angle);
    void Scale(const TDoublePoint& centre, double sx, double sy);

    // Number of figures of the built hatch (0 without one).
    int HatchFigureCount() const;

private:
    void BuildHatch();
    void BuildGradient();
    void BuildTexture();
    void FreeBuilt();
    TDoubleRect Extent() const;

    // The extent the hatch or texture was built over; a draw over another
    // extent (a handle drag, a turn) builds them afresh.
    TDoubleRect builtExtent_{};
    bool hasBuiltExtent_ = false;
};

} // namespace orvane
