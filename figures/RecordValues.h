#pragma once
// Decoding the payloads that SetStreamProperty hands a figure class: each
// reader checks the size the tag's range promises and answers false (leaving
// Value alone) when the payload is not there or has another size.

#include "platform/Types.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace orvane::record {

inline bool Int(const void* data, int64_t size, int32_t& value)
{
    if (!data || size != 4)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    value = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
    return true;
}

inline bool Byte(const void* data, int64_t size, uint8_t& value)
{
    if (!data || size != 1)
        return false;
    value = *static_cast<const uint8_t*>(data);
    return true;
}

inline bool Double(const void* data, int64_t size, double& value)
{
    if (!data || size != 8)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    std::memcpy(&value, &v, 8);
    return true;
}

// String payloads arrive zero-terminated with size 0.
inline bool String(const void* data, std::string& value)
{
    if (!data)
        return false;
    value = static_cast<const char*>(data);
    return true;
}

} // namespace orvane::record
