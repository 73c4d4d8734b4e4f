#pragma once
// Rotate, scale and skew of a layer: the layer is rendered anew from its
// master into the quadrilateral of its four corners.

#include "plugins/tintory/PaintLayers.h"

#include <array>

namespace orvane::paint {

// The angle of the direction from A to B, 0 to 2 pi, Y growing downwards.
double PointAngle(QPoint a, QPoint b);

// Source turned by Angle (radians) into a new image, background the
// source's top-left colour.
QImage RotateBitmap(const QImage& source, double angle);

// Source warped into the quadrilateral TL, TR, BR, BL (an image of its
// bounding box's size); a plain copy when the corners form an upright rectangle.
QImage WarpBitmap(const std::array<QPoint, 4>& corners, const QImage& source);

// The four handle points of a layer: its corners, or in scale mode the
// corners of their upright bounding box.
std::array<QPoint, 4> TransformHandles(const TPaintLayer& layer, int mode);

// Moves the handles for a drag of Handle (0 top-left .. 3 bottom-right...
// in the order TL, TR, BR, BL) from Press to Current; Start are the handles as
// they were at the press, Centre the rotation centre.
std::array<QPoint, 4> DragHandles(int mode, int handle, const std::array<QPoint, 4>& start, QPoint centre,
                                  QPoint press, QPoint current);
// The rotation centre of the handles: the midpoint of the top edge's and
// the bottom edge's midpoints.
QPoint RotationCentre(const std::array<QPoint, 4>& handles);

// Ends a handle drag: the layer takes the new handles (canvas pixels)
// under Mode and is rendered anew from its master. Refuses, with
// EPaintRefused and the layer unchanged, a shape without width or height
// and a result past the pixel limit.
void ApplyTransform(TPaintLayer& layer, int mode, int handle, const std::array<QPoint, 4>& start,
                    const std::array<QPoint, 4>& current);

} // namespace orvane::paint
