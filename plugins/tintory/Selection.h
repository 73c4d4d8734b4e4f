#pragma once
// The editor's selection: an ordered list of shapes (rectangles, ellipses,
// freehand polygons in canvas pixels), each united with or cut from those
// before it, and what the editor does with the selected pixels.

#include "plugins/tintory/PaintLayers.h"

#include <QRegion>

#include <vector>

namespace orvane::paint {

enum TSelKind { skRectangle = 1, skEllipse = 2, skPolygon = 3 };
// The combine codes: the first shape of a new selection, union, difference.
enum TSelMode { smFirst = 0, smUnion = 2, smDifference = 4 };

struct TSelObject {
    int Kind = skRectangle;
    int Mode = smFirst;
    std::vector<QPoint> Points;
    void AddPoint(QPoint p) { Points.push_back(p); }
};

// The selection cursors, whose number picks how a new shape combines.
enum TSelCursor { crSelAdd = 41, crSelSubtract = 42, crSelNew = 43 };

class TSelection {
public:
    bool Empty() const { return objects_.empty(); }
    const std::vector<TSelObject>& Objects() const { return objects_; }
    void Clear() { objects_.clear(); }
    // Adds a shape combined as the cursor shown says: 41 union, 42
    // difference, any other a new selection.
    void Add(TSelObject object, int cursor);
    // Every point of every shape moved by (DX, DY).
    void Offset(int dx, int dy);
    // The region in canvas pixels (empty without shapes).
    QRegion Region() const;

private:
    std::vector<TSelObject> objects_;
};

// The selection's region in the layer's own pixels, cut to its bitmap.
QRegion LayerRegion(const QRegion& canvasRegion, const TPaintLayer& layer);

// The selected pixels of the layer: a bitmap of the region's bounding box
// holding the layer's pixels inside the region (white outside it). Null
// when the region is empty.
QImage SelectedBitmap(const TPaintLayer& layer, const QRegion& canvasRegion);

// Fills the region with the layer bitmap's bottom-left colour, commits the
// layer and makes it Transparent. False (nothing changed) for an empty region.
bool DeleteSelection(TPaintLayer& layer, const QRegion& canvasRegion);

// The selection of the layer's outline: for a Transparent layer the runs of
// pixels not of its transparent colour, else the polygon of its corners.
void SelectLayerBounds(TSelection& selection, const TPaintLayer& layer);

} // namespace orvane::paint
