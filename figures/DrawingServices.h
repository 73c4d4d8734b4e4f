#pragma once
// What figures, layers and handles need of the drawing they belong to, in
// roles: its lists and handles, the defaults and styles for new figures, its
// events, the operations the edit tools run on the selection, the state of
// the mouse press and drag, and its view (rendering engine and view scale).
// The drawing document implements them all through TDrawingServices;
// figures hold a pointer to it (null for figures of no drawing). Nothing
// here knows the drawing document itself.

#include "geometry/WorldTypes.h"
#include "platform/Canvas.h"
#include "platform/Handles.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

class TFigure;
class TLayer;
class TModPoint;
class TPattern;
class TQVDrawEngine;
class TMemoryStream;
class TMetafile;
class TBitmap;
struct TFigureStyle;

// Where the drawing puts the zero of its vertical and horizontal rulers.
enum TVertZero : uint8_t { vzBottom = 0, vzTop = 1 };
enum THorzZero : uint8_t { hzLeft = 0, hzRight = 1 };

// Units of the rulers and of dimension labels.
enum TRulerSystem : uint8_t { rsMetric = 0, rsWhitworth = 1 };

// The scale and offset the drawing's conversions apply on top of the page
// mapping: world-to-device lengths and coordinates are multiplied by
// Magnification, and the offsets (pixels) are added to points. A group drawn
// at another scale and the exports to other devices change it for a while
// (through TScopedViewScale).
struct TViewScale {
    double Magnification = 1;
    double OffsetX = 0;
    double OffsetY = 0;
    friend bool operator==(const TViewScale&, const TViewScale&) = default;
};

// ---- lists and handles -------------------------------------------------------

// A new handle in named fields: its kind (hkPoint ...), shape, colour and
// size (pixels), where it stands (mm), which of the figure's points it
// moves, and whether it starts hidden or blinking.
struct THandleSpec {
    uint8_t Kind = 0;
    uint8_t Shape = 0;
    TColor Color = 0;
    double Size = 3;
    TDoublePoint At;
    int Index = 0;
    bool Hidden = false;
    bool Blink = false;
};

class TDrawingLists {
public:
    virtual ~TDrawingLists() = default;

    // Creates a handle of Figure with these values, sets its Hidden and Blink
    // flags, appends it to the drawing's handle list and returns it. The
    // figure keeps the same object in its own Handles list; the drawing owns it.
    virtual TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color,
                                   double size, double x, double y, int index, double z,
                                   bool hidden, bool blink) = 0;
    TModPoint* AddModPoint(TFigure* figure, const THandleSpec& spec)
    {
        return AddModPoint(figure, spec.Kind, spec.Shape, spec.Color, spec.Size, spec.At.X, spec.At.Y,
                           spec.Index, spec.At.Z, spec.Hidden, spec.Blink);
    }
    // Removes the handle from the drawing's handle list and frees it.
    virtual void RemoveModPoint(TModPoint* handle) = 0;
    // Glues end End of Line (a line or polyline) to the figure hit at P, if
    // any; the figure hit last (lowest in the z-order) wins.
    virtual void BoundLinePoint(TFigure* line, int end, const TDoublePoint& p) = 0;

    // Figures in z-order (first drawn first). The drawing owns them.
    virtual int FigureCount() const = 0;
    virtual TFigure* FigureAt(int index) const = 0;
    // -1 when the figure is not in the list.
    virtual int IndexOfFigure(const TFigure* figure) const = 0;
    // Takes ownership and appends.
    virtual void AppendFigure(std::unique_ptr<TFigure> figure) = 0;
    // Puts Figure at Index in place of the figure there, which is returned;
    // Figure takes its place inside other figures too (FigureReplaced).
    virtual std::unique_ptr<TFigure> ReplaceFigure(int index, std::unique_ptr<TFigure> figure) = 0;
    // Now took Old's place (a circle scaled unevenly becomes an ellipse, in
    // the list or in a group): the figures drawn inside Old are drawn inside
    // Now, and a figure that had Old inside it has Now inside instead. Old
    // keeps none of them. This default knows only the two figures.
    virtual void FigureReplaced(TFigure& old, TFigure& now);
    // The figures Parts are about to take Old's place (a group ungrouped
    // by its own menu hands out its members): a line glued to Old is glued
    // to the lowest of them that its end lies on instead. This default
    // does nothing: Old lets go of its lines as it goes.
    virtual void FigureSplit(TFigure& old, const std::vector<TFigure*>& parts)
    {
        (void)old;
        (void)parts;
    }
    // Takes the figure out of the list and hands it back (null when not listed).
    virtual std::unique_ptr<TFigure> RemoveFigure(TFigure* figure) = 0;
    // A figure that another took out of the figure list and put a
    // replacement in its place for (a circle scaled unevenly becomes an
    // ellipse). The drawing drops it from its other lists (selection, undo)
    // before it frees it, or keeps it while they still refer to it.
    // Frees it at once unless the drawing overrides this.
    virtual void DiscardFigure(std::unique_ptr<TFigure> figure);
    // A member that a group replaced in its slot (a circle scaled unevenly
    // becomes an ellipse), after FigureReplaced. The drawing keeps it aside
    // while an undo step names it, so that undoing the step puts it back in
    // its slot, and frees it once none does. DiscardFigure unless the
    // drawing overrides this.
    virtual void SetFigureAside(std::unique_ptr<TFigure> figure);

    // Layers in order; a figure record stores its layer as the index here.
    virtual int LayerCount() const = 0;
    virtual TLayer* LayerAt(int index) const = 0;
    virtual int IndexOfLayer(const TLayer* layer) const = 0;
    virtual int ActiveLayer() const = 0;

    // The line patterns ("Zig Zag", "Flower", "Sinus", "Buttons", "Square",
    // "MiniSinus" and any added); null when Index is out of range. Callers
    // that keep one take a copy.
    virtual int GetPenPatternCount() const = 0;
    virtual TPattern* GetPenPattern(int index) const = 0;
    // Pattern bitmaps for brushes; null when Index is out of range.
    virtual int GetBrushPatternCount() const = 0;
    virtual std::shared_ptr<const TBitmap> GetBrushPattern(int index) const = 0;

    virtual void ClearUndoList() = 0;
};

// ---- defaults and styles -------------------------------------------------------

class TDrawingDefaults {
public:
    virtual ~TDrawingDefaults() = default;

    // The style of new figures and layers, as one value (figures/FigureStyle.h).
    virtual TFigureStyle DefaultStyle() const = 0;
    // What else a new figure takes from the drawing.
    virtual bool DefaultPLineClosed() const = 0;
    // Millimetres.
    virtual double DefaultTextHeight() const = 0;
    virtual const TFont& Font() const = 0;
    virtual std::string DefaultPictureFolder() const = 0;

    virtual TVertZero VerticalZero() const = 0;
    virtual THorzZero HorizontalZero() const = 0;
    // Page size in millimetres.
    virtual double WorkWidth() const = 0;
    virtual double WorkHeight() const = 0;
    virtual void SetWorkWidth(double value) = 0;
    virtual void SetWorkHeight(double value) = 0;
    // The map scale 1 : MapScale.
    virtual int MapScale() const = 0;
    virtual TRulerSystem RulerSystem() const = 0;
    // True: no extended fills, every figure fills with the platform brush.
    virtual bool NativeFill() const = 0;
    virtual std::string TextureFolder() const = 0;
    virtual bool MirrorStraight() const = 0;
    virtual std::string UserFigureName() const = 0;
};

// ---- events --------------------------------------------------------------------

class TDrawingEvents {
public:
    virtual ~TDrawingEvents() = default;

    // OnFigureModify (when assigned).
    virtual void FireFigureModify(TFigure* figure) = 0;
    // OnLayerInitData, OnLayerSaveData, OnLayerLoadData (when assigned). The
    // owner writes a layer's data into Stream on save and reads it from
    // Stream (positioned at 0) on load.
    virtual void FireLayerInitData(TLayer* layer) = 0;
    virtual void FireLayerSaveData(TLayer* layer, TMemoryStream& stream) = 0;
    virtual void FireLayerLoadData(TLayer* layer, TMemoryStream& stream) = 0;
    // OnUserDraw: true when the owner drew the figure. Figure is the figure's
    // handle-registry id; Mode's low byte is the grayed flag.
    virtual bool DrawUserFigureEvent(const std::string& cname, TCanvas* canvas, int mode,
                                     THandle figure) = 0;
    // OnUserHitTest: true when the owner tested; Test then holds its verdict.
    virtual bool PointInUserFigureEvent(const std::string& cname, THandle figure, bool& test,
                                        double x, double y) = 0;
};

// ---- selection and edit operations ----------------------------------------------

class TDrawingOperations {
public:
    virtual ~TDrawingOperations() = default;

    // Set by figures when their selection display changes; the drawing reads
    // and clears it.
    virtual bool SelectionChangedMark() const = 0;
    virtual void SetSelectionChangedMark(bool changed) = 0;

    virtual void MoveSelection(double dx, double dy) = 0;
    virtual void RotateSelection(const TDoublePoint& centre, double angle) = 0;
    virtual void MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy) = 0;
    virtual void DuplicateSelection(double dx, double dy) = 0;
    virtual void DuplicateSelectionAsBezier(double dx, double dy) = 0;
    virtual void ArrayPolarSelection(const TDoublePoint& centre, double angle) = 0;
    virtual void ArrayRectSelection(int columns, int rows, double dx, double dy) = 0;
    virtual void KnifeSelection(const TDoublePoint& p1, const TDoublePoint& p2) = 0;
    virtual void CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit) = 0;
    // Makes figures of the metafile's records, groups and places them (X = Y
    // = -1 centres on the page); returns the group or null.
    virtual TFigure* ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x,
                                       double y) = 0;
};

// ---- the mouse press and drag ----------------------------------------------------

class TDrawingPointer {
public:
    virtual ~TDrawingPointer() = default;

    // The world position of the last press.
    virtual T2DPoint PressPoint() const = 0;
    virtual void SetPressPoint(const T2DPoint& p) = 0;
    // The offset a drag adds to the pointer's travel.
    virtual T2DPoint DragOffset() const = 0;
    virtual void SetDragOffset(const T2DPoint& offset) = 0;
    // Shift state (bit 0 Shift) of the last mouse press or move on the surface.
    virtual uint8_t LastShiftState() const = 0;
};

// ---- the view: rendering engine and view scale ----------------------------------

class TDrawingView {
public:
    virtual ~TDrawingView() = default;

    // The drawing's engine, with the conversions of its view installed;
    // figures use it to convert between world and device pixels outside of
    // drawing too.
    virtual TQVDrawEngine& Engine() = 0;

    // The scale the conversions apply now (1, 0, 0 unless changed).
    virtual const TViewScale& ViewScale() const = 0;
    // Changes it for good; a change for a while goes through TScopedViewScale.
    virtual void SetViewScale(const TViewScale& scale) = 0;
};

// Sets a drawing's view scale for the life of this object, then puts the
// one before back (also when an exception leaves the scope).
class TScopedViewScale {
public:
    TScopedViewScale(TDrawingView& view, const TViewScale& scale)
        : view_(view), previous_(view.ViewScale())
    {
        view_.SetViewScale(scale);
    }
    ~TScopedViewScale() { view_.SetViewScale(previous_); }
    TScopedViewScale(const TScopedViewScale&) = delete;
    TScopedViewScale& operator=(const TScopedViewScale&) = delete;

private:
    TDrawingView& view_;
    TViewScale previous_;
};

// All the roles together: what a figure's Drawing is. Figure code calls
// Drawing->X() whatever role X belongs to; a test fake derives from a null
// implementation and overrides only what its test needs.
class TDrawingServices : public TDrawingLists,
                         public TDrawingDefaults,
                         public TDrawingEvents,
                         public TDrawingOperations,
                         public TDrawingPointer,
                         public TDrawingView {
public:
    ~TDrawingServices() override = default;
};

} // namespace orvane
