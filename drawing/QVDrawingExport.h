#pragma once
// Helpers of the drawing's exports.

#include "render/DrawEngine.h"

namespace orvane {

// Keeps the engine's target, conversions and modes and puts them back when
// it goes (also when an exception leaves the scope): an export binds the
// engine to its own canvas, which it frees afterwards.
class TEngineBindingKeeper {
public:
    explicit TEngineBindingKeeper(TQVDrawEngine& engine);
    ~TEngineBindingKeeper();
    TEngineBindingKeeper(const TEngineBindingKeeper&) = delete;
    TEngineBindingKeeper& operator=(const TEngineBindingKeeper&) = delete;

private:
    TQVDrawEngine& engine_;
    TCanvas* canvas_;
    TQVDrawEngine::TPointConverter convertPoint_;
    TQVDrawEngine::TDimConverter convertDim_;
    TQVDrawEngine::TPointConverter deConvertPoint_;
    TQVDrawEngine::TDimConverter deConvertDim_;
    TBitmap* viewBitmap_;
    bool printing_;
    bool isometric_;
};

} // namespace orvane
