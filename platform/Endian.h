#pragma once
// Little-endian bytes: every file format and record of the program stores its
// integers and floating-point numbers little-endian. One reader and writer for
// all of them (streams, tagged records, BMP, the embedded-object form,
// metafiles, figure records), so byte order is decided in one place.
//
//   LoadLE<T>(p)          the T stored at p (integral, float or double)
//   StoreLE(p, v)         v stored at p
//   AppendLE(bytes, v)    v appended to a byte vector
//
// None of these checks bounds: the caller has checked that the bytes are
// there (TLittleEndianCursor below does that for a run of fields).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace orvane {

namespace endian_detail {

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
             std::conditional_t<sizeof(T) == 2, uint16_t,
             std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <typename U>
constexpr U Swap(U v) noexcept
{
    if constexpr (sizeof(U) == 1) {
        return v;
    } else {
        U r = 0;
        for (size_t i = 0; i < sizeof(U); ++i)
            r = static_cast<U>((r << 8) | ((v >> (8 * i)) & 0xFF));
        return r;
    }
}

template <typename T>
constexpr bool Storable = (std::is_integral_v<T> || std::is_enum_v<T> || std::is_floating_point_v<T>)
                          && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

} // namespace endian_detail

// The T stored little-endian at P.
template <typename T>
inline T LoadLE(const void* p) noexcept
{
    static_assert(endian_detail::Storable<T>);
    using U = endian_detail::Bits<T>;
    U bits;
    std::memcpy(&bits, p, sizeof bits);
    if constexpr (std::endian::native == std::endian::big)
        bits = endian_detail::Swap(bits);
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(bits);
    else
        return std::bit_cast<T>(bits);
}

// Stores Value little-endian at P.
template <typename T>
inline void StoreLE(void* p, T value) noexcept
{
    static_assert(endian_detail::Storable<T>);
    using U = endian_detail::Bits<T>;
    U bits;
    if constexpr (std::is_enum_v<T>)
        bits = static_cast<U>(value);
    else
        bits = std::bit_cast<U>(value);
    if constexpr (std::endian::native == std::endian::big)
        bits = endian_detail::Swap(bits);
    std::memcpy(p, &bits, sizeof bits);
}

// Appends Value little-endian to Bytes.
template <typename T>
inline void AppendLE(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    StoreLE(bytes.data() + at, value);
}

// Reads fields one after the other from bytes it does not own. Each read
// checks that the field is there: Has says whether N more bytes are left,
// Read returns false (and reads nothing) when they are not, so a reader can
// raise its own error.
class TLittleEndianCursor {
public:
    explicit TLittleEndianCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    TLittleEndianCursor(const uint8_t* data, size_t size) : bytes_(data, size) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool Has(size_t count) const { return count <= Remaining(); }

    template <typename T>
    bool Read(T& value)
    {
        if (!Has(sizeof(T)))
            return false;
        value = LoadLE<T>(bytes_.data() + position_);
        position_ += sizeof(T);
        return true;
    }
    // The next Count bytes, or false (nothing read) when fewer are left.
    bool ReadBytes(size_t count, std::span<const uint8_t>& out)
    {
        if (!Has(count))
            return false;
        out = bytes_.subspan(position_, count);
        position_ += count;
        return true;
    }
    bool Skip(size_t count)
    {
        if (!Has(count))
            return false;
        position_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

} // namespace orvane
