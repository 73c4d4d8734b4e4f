// Any bytes read as a DXF file and converted into a drawing that records
// what it is asked to make. The reading ends, every figure's coordinates are
// finite, and the import never makes more than its limits allow.

#include "formats/DxfImport.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "tests/support/DxfImportFake.h"
#include "tests/support/ScriptedDialogs.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDialogs(std::make_unique<test::TQuietDialogs>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool perLayer : {false, true}) {
        TMemoryStream stream(std::vector<uint8_t>(data, data + size));
        TDXFObject dxf(stream);
        test::TDxfFakeDrawing drawing;
        drawing.VZero = perLayer ? vzTop : vzBottom;
        try {
            DXFObjectToDrawing(dxf, drawing, perLayer, true);
        } catch (const std::runtime_error&) {
            // Refused as too large: nothing was made.
            if (!drawing.Made.empty())
                std::abort();
            continue;
        }
        if (int64_t(drawing.Made.size()) > MaxImportFigures)
            std::abort();
        for (const auto& made : drawing.Made)
            for (const TDoublePoint& p : made.Points)
                if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                    std::abort();
    }
    return 0;
}
