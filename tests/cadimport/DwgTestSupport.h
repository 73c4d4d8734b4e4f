#pragma once
// Loading DWG bytes made by the test writers into a DWG converter.

#include "plugins/cadimport/DwgReader.h"
#include "tests/support/DwgFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvane::cad {

using TDwgConverterRef = std::unique_ptr<TDwgConverter, TConverterRelease>;

inline TDwgConverterRef LoadDwgBytes(const std::string& bytes, const TDwgLoadOptions& options = {},
                                     TDwgLoadResult* result = nullptr)
{
    TDwgConverterRef c(new TDwgConverter);
    const TDwgLoadResult r = LoadDwg(*c, bytes, options);
    if (result)
        *result = r;
    return c;
}

// The message of the DWG error Bytes raise, or "" when they load.
inline std::string DwgErrorOf(const std::string& bytes, const TDwgLoadOptions& options = {})
{
    try {
        LoadDwgBytes(bytes, options);
    } catch (const EdwgError& e) {
        return e.what();
    }
    return {};
}

inline const char* VersionName(int version)
{
    static const char* names[4] = {"R13", "R14", "R2000", "R2004"};
    return names[version];
}

// Handles the writers' drawings use.
inline constexpr uint32_t LayerZero = 0x10;

// A writer for Version holding layer "0".
inline test::DwgFileWriter DrawingWith(int version)
{
    test::DwgFileWriter w(version);
    w.AddObject(LayerZero, w.Layer(LayerZero, "0", 7));
    return w;
}

inline test::DwgEntityHead OnLayerZero()
{
    test::DwgEntityHead h;
    h.Layer = LayerZero;
    return h;
}

} // namespace orvane::cad
