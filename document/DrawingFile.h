#pragma once
// What the native drawing file keeps beside the layers and figures: the
// page and view settings of its "Document" section and the guide lines. The
// model reads and writes the file (DrawingFile.cpp); the settings belong to
// the view that shows the drawing, which hands them over on save and takes
// them back, one by one in file order, on load (TDrawingHost).

#include "figures/DrawingServices.h"
#include "platform/Stream.h"

#include <cstdint>
#include <vector>

namespace orvane {

// A drawing file that cannot be read as it stands.
class EDrawingFileError : public EReadError {
public:
    using EReadError::EReadError;
};
inline constexpr const char* SNotValidStream = "Not a Valid Stream Format";

// A guide line: Orientation 1 is horizontal (a line of constant Y), 0
// vertical; Position is the world coordinate in millimetres.
struct TGuideLine {
    TGuideLine(uint8_t orientation, double position) : Orientation(orientation), Position(position) {}
    uint8_t Orientation = 0;
    double Position = 0;
};

// The tags of the "Document" section. The Old ones hold tenths of a
// millimetre in an integer; files write the double forms.
enum TPageSettingTag : uint8_t {
    dtBackGround = 21,
    dtGridColor = 22,
    dtOldGridStep = 23,
    dtGuideColor = 24,
    dtOldWorkWidth = 25,
    dtOldWorkHeight = 26,
    dtZoomScale = 27,
    dtMapScale = 28,
    dtPageColor = 29,
    dtPageLayout = 90,
    dtPageOrient = 91,
    dtVerticalZero = 92,
    dtHorizontalZero = 93,
    dtRulerSystem = 94,
    dtOldGuides = 150,
    dtGuides = 151,
    dtGridStep = 220,
    dtWorkWidth = 221,
    dtWorkHeight = 222,
};

// One setting read from a file: Int for the integer and byte tags, Double
// for the double ones. The reader has already left out zeros, rulers, sizes,
// steps and map scales no setter can take; the view checks its own values
// (layouts, orientations, zooms) as it applies them.
struct TPageSetting {
    uint8_t Tag = 0;
    int32_t Int = 0;
    double Double = 0;
};

// The settings a file is written with (the map scale is the model's own).
struct TPageSettings {
    int32_t BackGround = 0;
    int32_t GridColor = 0;
    double GridStep = 10;
    int32_t GuideColor = 0;
    double WorkWidth = 210;
    double WorkHeight = 297;
    int32_t ZoomScale = 100;
    int32_t PageColor = 0;
    uint8_t PageLayout = 0;
    uint8_t PageOrient = 0;
    TVertZero VerticalZero = vzBottom;
    THorzZero HorizontalZero = hzLeft;
    TRulerSystem RulerSystem = rsMetric;
    std::vector<TGuideLine> Guides;
};

} // namespace orvane
