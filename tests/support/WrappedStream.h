#pragma once
// A stream over bytes in memory that is not a memory stream, so that readers
// take their general path rather than the one for memory streams.

#include "platform/Stream.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orvane::test {

class WrappedStream : public TStream {
public:
    explicit WrappedStream(std::span<const uint8_t> bytes) : inner_(bytes) {}
    explicit WrappedStream(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
    int64_t Read(void* b, int64_t n) override { return inner_.Read(b, n); }
    int64_t Write(const void* b, int64_t n) override { return inner_.Write(b, n); }
    int64_t Seek(int64_t o, TSeekOrigin origin) override { return inner_.Seek(o, origin); }
    int64_t Size() const override { return inner_.Size(); }
    void SetSize(int64_t n) override { inner_.SetSize(n); }
    int64_t Position() const override { return inner_.Position(); }

private:
    TMemoryStream inner_;
};

} // namespace orvane::test
