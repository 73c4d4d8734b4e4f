#pragma once
// The file formats of this layer as entries of the drawing's table of
// formats (document/FileFormats.h): DXF in and out, Windows and enhanced
// metafiles in.

#include "document/FileFormats.h"

namespace orvane {

TFileFormat DxfFileFormat();
TFileFormat EmfFileFormat();
TFileFormat WmfFileFormat();

// Enters every format above in the table, in place of any registered for
// the same extensions (what the application does at start-up).
void RegisterFileFormats();

} // namespace orvane
