#pragma once
// A DXF interchange for tests: records what the drawing asks of the reader
// and the writer, and lets a test make the converter throw. Register one
// with TDXFOverride.

#include "drawing/DxfInterchange.h"
#include "platform/RecordingCanvas.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::test {

class TRecordingDXF : public TDXFInterchange {
public:
    // What happened, shared with the objects the fake hands out.
    struct TLog {
        std::vector<std::string> Calls;
        int ObjectsAlive = 0;
        bool PerLayer = false;
        bool WithPoints = false;
        // The writer's settings when FinishCanvas ran.
        bool ClipUnderFills = false;
        bool RawLineweight = false;
        long double PenWidthScale = 0;
        std::string SavedTo;
        // What the drawing painted on the writer's canvas.
        std::shared_ptr<TRecordingCanvas> Canvas = std::make_shared<TRecordingCanvas>();
    };

    class TObject : public DXF_Object {
    public:
        explicit TObject(std::shared_ptr<TLog> log) : log_(std::move(log)) { ++log_->ObjectsAlive; }
        ~TObject() override { --log_->ObjectsAlive; }

    private:
        std::shared_ptr<TLog> log_;
    };

    class TExport : public TmqDXFExport {
    public:
        explicit TExport(std::shared_ptr<TLog> log) : log_(std::move(log)) {}
        void SetClipUnderFills(bool value) override
        {
            clip_ = value;
            log_->Calls.push_back("SetClipUnderFills");
        }
        void SetRawLineweight(bool value) override
        {
            raw_ = value;
            log_->Calls.push_back("SetRawLineweight");
        }
        TCanvas& GetCanvas() override
        {
            log_->Calls.push_back("GetCanvas");
            return *log_->Canvas;
        }
        void FinishCanvas() override
        {
            log_->Calls.push_back("FinishCanvas");
            log_->ClipUnderFills = clip_;
            log_->RawLineweight = raw_;
            log_->PenWidthScale = PenWidthScale;
        }
        void SaveToFile(const std::string& fileName) override
        {
            log_->Calls.push_back("SaveToFile");
            log_->SavedTo = fileName;
        }

    private:
        std::shared_ptr<TLog> log_;
        bool clip_ = false;
        bool raw_ = false;
    };

    explicit TRecordingDXF(std::shared_ptr<TLog> log) : log_(std::move(log)) {}

    // Runs inside DXFObjectToDrawing (a test adds figures or throws here).
    std::function<void(TQVDrawing&)> Convert;

    std::unique_ptr<DXF_Object> CreateDXFObject(const std::string& fileName) override
    {
        log_->Calls.push_back("Create " + fileName);
        return std::make_unique<TObject>(log_);
    }
    void DXFObjectToDrawing(DXF_Object&, TQVDrawing& drawing, bool perLayer, bool withPoints) override
    {
        log_->Calls.push_back("DXFObjectToDrawing");
        log_->PerLayer = perLayer;
        log_->WithPoints = withPoints;
        if (Convert)
            Convert(drawing);
    }
    std::unique_ptr<TmqDXFExport> CreateDXFExport() override
    {
        log_->Calls.push_back("CreateDXFExport");
        return std::make_unique<TExport>(log_);
    }

private:
    std::shared_ptr<TLog> log_;
};

// Registers an interchange for the life of this guard.
class TDXFOverride {
public:
    explicit TDXFOverride(std::unique_ptr<TDXFInterchange> dxf) : previous_(RegisterDXFInterchange(std::move(dxf))) {}
    ~TDXFOverride() { RegisterDXFInterchange(std::move(previous_)); }
    TDXFOverride(const TDXFOverride&) = delete;
    TDXFOverride& operator=(const TDXFOverride&) = delete;

private:
    std::unique_ptr<TDXFInterchange> previous_;
};

} // namespace orvane::test
