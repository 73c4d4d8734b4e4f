#pragma once
// One layer of a drawing: its name, display mode, page size and default
// colours, and an optional object of the host application whose data travels
// in the drawing file through the drawing's layer events.
//
// The layer record is a tagged property stream (geometry/TaggedStream.h) that
// fills the stream holding it. The reader treats it as hostile: every tag it
// does not use is stepped over by the size its range gives, and a block whose
// length runs past the end of the stream is refused.

#include "platform/Handles.h"
#include "platform/Stream.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class TDrawingServices;
class TQVDrawEngine;

// Base of the host objects a layer may own.
class TLayerObject {
public:
    virtual ~TLayerObject() = default;
};

// Display modes of a layer.
enum TLayerMode : uint8_t { lmVisible = 0, lmHidden = 1, lmGrayed = 2 };

// Tags of the layer record.
enum : uint8_t {
    ltLayerParam = 21,
    ltWorkWidth = 22,
    ltWorkHeight = 23,
    ltMode = 90,
    ltUserData = 151,
    ltName = 180,
    ltLayerText = 181,
};

constexpr size_t MaxLayerNameLength = 20; // characters

// A layer's handle (its id in the handle registry) is what the host API passes.
class TLayer : public Registered<TLayer> {
public:
    explicit TLayer(std::string_view name = {});
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    std::string Name; // at most 20 characters
    // Objects the layer frees with itself; the figure model does not fill it.
    std::vector<std::unique_ptr<TLayerObject>> Objects;
    uint8_t Mode = lmVisible;
    TQVDrawEngine* Engine = nullptr; // the drawing's engine; not owned
    // The host's object; its presence makes the writer ask the drawing for data to store.
    std::unique_ptr<TLayerObject> UserData;
    int VertZero = 0;
    int HorzZero = 0;
    TColor DefaultPenColor = 0;      // for figures whose pen colour is -255
    TColor DefaultBrushColor = 255;  // for figures whose brush colour is -255
    TColor DefaultTextColor = 0;     // for text figures whose pen colour is -255; not stored
    std::string LayerText;
    int32_t LayerParam = 0;
    int32_t WorkWidth = 0;  // page size in millimetres when not 0
    int32_t WorkHeight = 0;

    // Name := the first 20 characters of Name (whole UTF-8 characters).
    void SetName(std::string_view name);

    // 21 LayerParam, 22 WorkWidth, 23 WorkHeight, 90 Mode; other tags are ignored.
    void SetIntProperty(uint8_t tag, int32_t value);
    // 180 Name (cut to 20 characters), 181 LayerText; other tags are ignored.
    void SetTextProperty(uint8_t tag, std::string_view text);

    // The layer record: name, text and mode always, the integers when not 0,
    // and the host's data under tag 151 when the layer has UserData and the
    // drawing's OnLayerSaveData wrote at least one byte.
    static void WriteLayer(TLayer& layer, TStream& stream, TDrawingServices* drawing);
    // A layer made from the record that fills Stream from its position to its
    // end. OnLayerInitData fires before any property is read, OnLayerLoadData
    // for each tag 151 block. Raises ETaggedStreamError when the record is
    // damaged.
    static std::unique_ptr<TLayer> ReadLayer(TStream& stream, TQVDrawEngine* engine, TDrawingServices* drawing);
    // Hands the bytes of a tag 151 block to the drawing's OnLayerLoadData.
    static void LoadLayerData(TLayer& layer, uint8_t tag, TMemoryStream& stream, TDrawingServices* drawing);
};

} // namespace orvane
