#pragma once
// The metafile import: the records of a Windows or enhanced metafile turned
// into editable figures of a drawing (lines, polylines, Bezier polylines,
// ellipses, rectangles, arcs, texts and pictures), which go in as one
// selected group with one undo step.

#include "document/FileFormats.h"

#include <string>

namespace orvane {

class TDrawingModel;
class TFigure;
class TMetafile;

// Converts Metafile into figures of Drawing on layer Request.Layer (the base
// layer for an index out of range), groups them and places the group: its
// corner at (Request.X, Request.Y), or centred on the page when both are -1.
// The drawing's selection is cleared first; the group is selected. The
// group, or null when nothing was made.
TFigure* ImportMetafile(TDrawingModel& drawing, const TMetafile& metafile, const TImportRequest& request);

// The metafile import of the table of formats: Request.Metafile when given,
// else the file (read whatever its kind; EMetafileError or the platform's
// stream error when it cannot be).
TImportResult ImportMetafileFile(TDrawingModel& drawing, const std::string& fileName,
                                 const TImportRequest& request);

} // namespace orvane
