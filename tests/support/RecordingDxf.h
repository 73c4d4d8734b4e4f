#pragma once
// A DXF format for tests: records what the drawing asks of the import and
// the export, and lets a test make the import bring figures in or throw.
// Register one with TFormatOverride.

#include "document/FileFormats.h"
#include "platform/RecordingCanvas.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

struct TRecordingDXF {
    // What happened, shared with the format's functions.
    struct TLog {
        std::vector<std::string> Calls;
        bool PerLayer = false;
        bool WithPoints = false;
        std::string SavedTo;
        // What the drawing painted for the export.
        std::shared_ptr<TRecordingCanvas> Canvas = std::make_shared<TRecordingCanvas>();
        // Runs inside the import (a test adds figures or throws here).
        std::function<void(TDrawingModel&)> Convert;
    };

    // The ".dxf" entry: the import logs "Create <file>" and then "Import",
    // the export "Export" and paints on the log's canvas.
    static TFileFormat Format(std::shared_ptr<TLog> log)
    {
        TFileFormat format{"AutoCad DXF File", ".dxf", nullptr, nullptr};
        format.Import = [log](TDrawingModel& drawing, const std::string& fileName,
                              const TImportRequest& request) {
            log->Calls.push_back("Create " + fileName);
            log->Calls.push_back("Import");
            log->PerLayer = request.PerLayer;
            log->WithPoints = request.WithPoints;
            if (log->Convert)
                log->Convert(drawing);
            TImportResult result;
            result.Read = true;
            return result;
        };
        format.Export = [log](TDrawingModel&, const std::string& fileName, const TPaintDrawing& paint) {
            log->Calls.push_back("Export");
            paint(*log->Canvas);
            log->SavedTo = fileName;
        };
        return format;
    }
};

// Registers a format for the life of this guard, and puts back what its
// extension had before.
class TFormatOverride {
public:
    explicit TFormatOverride(TFileFormat format)
        : extension_(format.Extension), previous_(RegisterFileFormat(std::move(format)))
    {
    }
    ~TFormatOverride()
    {
        if (previous_)
            RegisterFileFormat(std::move(*previous_));
        else
            UnregisterFileFormat(extension_);
    }
    TFormatOverride(const TFormatOverride&) = delete;
    TFormatOverride& operator=(const TFormatOverride&) = delete;

private:
    std::string extension_;
    std::optional<TFileFormat> previous_;
};

} // namespace orvane::test
