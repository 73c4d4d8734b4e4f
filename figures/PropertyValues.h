#pragma once
// Class-section values as SetStreamProperty receives them (the payload in
// stored, little-endian order, and its size). Each reader answers false and
// leaves Value alone when the payload has the wrong size; a double that is
// not finite is refused as well, since it would leave a figure that can be
// neither drawn nor hit.

#include "platform/Endian.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvane::record {

inline bool ReadDouble(const void* data, int64_t size, double& value)
{
    if (size != 8 || !data)
        return false;
    const double v = LoadLE<double>(static_cast<const uint8_t*>(data));
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

inline bool ReadInt(const void* data, int64_t size, int32_t& value)
{
    if (size != 4 || !data)
        return false;
    value = LoadLE<int32_t>(static_cast<const uint8_t*>(data));
    return true;
}

inline bool ReadByte(const void* data, int64_t size, uint8_t& value)
{
    if (size != 1 || !data)
        return false;
    value = *static_cast<const uint8_t*>(data);
    return true;
}

// A Boolean field: true exactly when the byte is 1.
inline bool ReadBool(const void* data, int64_t size, bool& value)
{
    uint8_t v;
    if (!ReadByte(data, size, v))
        return false;
    value = v == 1;
    return true;
}

// A string field (its payload arrives zero-terminated, size 0).
inline bool ReadString(const void* data, std::string& value)
{
    if (!data)
        return false;
    value = static_cast<const char*>(data);
    return true;
}

} // namespace orvane::record
