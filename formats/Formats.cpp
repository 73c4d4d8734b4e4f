/*
 * Ties each extension to its importer, one shared by both metafile kinds, and DXF alone to an
 * exporter.
 */
#include "formats/Formats.h"

#include "formats/DxfImport.h"
#include "formats/DxfWriter.h"
#include "formats/MetafileImport.h"

namespace orvane {

TFileFormat DxfFileFormat()
{
    return {"AutoCad DXF File", ".dxf", ImportDxfFile, dxf::ExportDxfFile};
}

TFileFormat EmfFileFormat()
{
    return {"Enhanced Meta File", ".emf", ImportMetafileFile, nullptr};
}

TFileFormat WmfFileFormat()
{
    return {"Windows Meta File", ".wmf", ImportMetafileFile, nullptr};
}

void RegisterFileFormats()
{
    // By value: an initializer list's elements are const, so only a copy can be moved on.
    for (TFileFormat format : {DxfFileFormat(), EmfFileFormat(), WmfFileFormat()})
        RegisterFileFormat(std::move(format));
}

} // namespace orvane
