#pragma once
// A stream over bytes in memory that is not a memory stream, so that readers
// take their general path rather than the one for memory streams; it may
// give at most so many bytes a read, as a pipe or a slow device does.

#include "platform/Stream.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orvane::test {

class WrappedStream : public TStream {
public:
    explicit WrappedStream(std::span<const uint8_t> bytes, int64_t mostPerRead = INT64_MAX)
        : inner_(bytes), mostPerRead_(mostPerRead)
    {
    }
    explicit WrappedStream(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
    int64_t Read(void* b, int64_t n) override { return inner_.Read(b, std::min(n, mostPerRead_)); }
    int64_t Write(const void* b, int64_t n) override { return inner_.Write(b, n); }
    int64_t Seek(int64_t o, TSeekOrigin origin) override { return inner_.Seek(o, origin); }
    int64_t Size() const override { return inner_.Size(); }
    void SetSize(int64_t n) override { inner_.SetSize(n); }
    int64_t Position() const override { return inner_.Position(); }

private:
    TMemoryStream inner_;
    int64_t mostPerRead_ = INT64_MAX;
};

} // namespace orvane::test
