/*
 * Implements streams over memory, over a fixed stretch of another stream and over a POSIX file,
 * with shared helpers for exact, typed and whole-stream transfers. Read and Write return the
 * number of bytes moved, which may be short; ReadBuffer and WriteBuffer turn a short count into an
 * exception, and the typed calls and copies go through them. Each concrete stream keeps its own
 * position, and seeking checks the target in one common function. A position past the end is
 * allowed: reading there gives nothing.
 */
#include "platform/Stream.h"

#include "platform/Endian.h"
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

// Upper limit for the buffer of CopyFrom, so that a long copy does not hold all its bytes in
// memory.
constexpr int64_t CopyChunk = 64 * 1024;

// Goes through ReadBuffer, so a value cut off by the end of the stream raises EReadError instead
// of coming back half filled.
template <typename T>
T readLE(TStream& s)
{
    uint8_t b[sizeof(T)];
    s.ReadBuffer(b, sizeof(T));
    return LoadLE<T>(b);
}

template <typename T>
void writeLE(TStream& s, T value)
{
    uint8_t b[sizeof(T)];
    StoreLE(b, value);
    s.WriteBuffer(b, sizeof(T));
}

// With size 100, soEnd and -10 give 90, while soBeginning and -1 throw. There is no upper limit,
// so callers must cope with a position beyond the size.
int64_t seekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position; break;
    case TSeekOrigin::soEnd: base = size; break;
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw EStreamError("Invalid stream position");
    return target;
}

} // namespace

// TStream

int64_t TStream::Remaining() const
{
    // At position 15 of a 10-byte stream this is 0, not -5.
    return std::max<int64_t>(0, Size() - Position());
}

// A count of 0 never reaches Read, so an empty buffer may be passed as null. On a short read the
// bytes that were there have already been consumed.
void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EWriteError("Stream write error");
}

// A count of 0 means the whole source from its start, not nothing; any other count is taken from
// the source's current position.
int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Checked before the first byte is copied, so asking for too much leaves this stream
    // unchanged.
    if (count < 0 || count > source.Remaining())
        throw EReadError("Stream read error");
    // For 150000 bytes the buffer is 65536 and the loop moves 65536, 65536 and 18928.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, CopyChunk)));
    int64_t left = count;
    while (left > 0) {
        int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// The typed reads take exactly the size of their type, with no tag or padding, so values must be
// read in the order and with the types they were written.
uint8_t TStream::ReadUInt8()
{
    return readLE<uint8_t>(*this);
}
int16_t TStream::ReadInt16()
{
    return readLE<int16_t>(*this);
}
uint16_t TStream::ReadUInt16()
{
    return readLE<uint16_t>(*this);
}
int32_t TStream::ReadInt32()
{
    return readLE<int32_t>(*this);
}
uint32_t TStream::ReadUInt32()
{
    return readLE<uint32_t>(*this);
}
int64_t TStream::ReadInt64()
{
    return readLE<int64_t>(*this);
}
double TStream::ReadDouble()
{
    return readLE<double>(*this);
}
void TStream::WriteUInt8(uint8_t value)
{
    writeLE(*this, value);
}
void TStream::WriteInt16(int16_t value)
{
    writeLE(*this, value);
}
void TStream::WriteUInt16(uint16_t value)
{
    writeLE(*this, value);
}
void TStream::WriteInt32(int32_t value)
{
    writeLE(*this, value);
}
void TStream::WriteUInt32(uint32_t value)
{
    writeLE(*this, value);
}
void TStream::WriteInt64(int64_t value)
{
    writeLE(*this, value);
}
void TStream::WriteDouble(double value)
{
    writeLE(*this, value);
}

// TMemoryStream

TMemoryStream::TMemoryStream(std::span<const uint8_t> bytes) : data_(bytes.begin(), bytes.end()) {}

// Takes the vector over; a caller that moves its bytes in avoids copying them.
TMemoryStream::TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // Zero or less when count is not positive or the position is at or past the end; nothing is
    // copied then.
    int64_t n = std::min(count, Remaining());
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

// Writing 5 bytes at position 8 of 10 overwrites 2, appends 3 and ends at position 13. The source
// must not lie inside this stream's own data, which may move when the vector grows.
int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    int64_t end = 0;
    // Tested before the data is touched, so a failure here leaves the content and position alone.
    if (__builtin_add_overflow(position_, count, &end))
        throw EWriteError("Stream write error");
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (position_ > Size())
        data_.resize(static_cast<size_t>(position_)); // the gap reads as zeros
    // What lands on existing bytes is copied over them; the rest is appended
    // (no zero fill of room that is written at once).
    const int64_t over = std::min(count, Size() - position_);
    if (over > 0)
        std::memcpy(data_.data() + position_, bytes, static_cast<size_t>(over));
    data_.insert(data_.end(), bytes + over, bytes + count);
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    position_ = seekTarget(offset, origin, position_, Size());
    return position_;
}

// Growing adds zero bytes; shrinking pulls a position beyond the new end back to it.
void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(size));
    position_ = std::min(position_, size);
}

// The span points into the stream's own storage and holds only until the content is changed or the
// stream is destroyed.
std::span<const uint8_t> TMemoryStream::RemainingBytes() const
{
    if (position_ >= Size())
        return {};
    return std::span<const uint8_t>(data_).subspan(static_cast<size_t>(position_));
}

void TMemoryStream::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

// Reads into a separate vector first, so a failed read leaves the old content in place. The source
// is rewound, and is left at its end.
void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    int64_t size = source.Size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    source.ReadBuffer(bytes.data(), size);
    data_ = std::move(bytes);
    position_ = 0;
}

// Writes the whole content whatever the position, which does not move.
void TMemoryStream::SaveToStream(TStream& dest) const
{
    dest.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    TFileStream file(fileName, TFileStream::fmCreate);
    SaveToStream(file);
}

// TViewStream

TViewStream::TViewStream(TStream& source, int64_t count)
{
    if (count < 0 || count > source.Remaining())
        throw EReadError("Stream read error");
    // When the source offers enough bytes in place, the view refers to them without a copy, so
    // they must stay alive and unmoved as long as the view. Otherwise the bytes are copied into
    // own_. Either way the source advances by count.
    const std::span<const uint8_t> ahead = source.InPlaceBytes();
    if (static_cast<int64_t>(ahead.size()) >= count) {
        bytes_ = ahead.first(static_cast<size_t>(count));
        source.Seek(count, TSeekOrigin::soCurrent);
    } else {
        own_.resize(static_cast<size_t>(count));
        source.ReadBuffer(own_.data(), count);
        // bytes_ now points into own_, which must not be resized from here on.
        bytes_ = own_;
    }
}

int64_t TViewStream::Read(void* buffer, int64_t count)
{
    const int64_t n = std::min(count, Remaining());
    if (n <= 0)
        return 0;
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

// The view is read-only, yet an empty write passes, as it does in the other streams.
int64_t TViewStream::Write(const void*, int64_t count)
{
    if (count <= 0)
        return 0;
    throw EWriteError("Stream write error");
}

int64_t TViewStream::seekFar(int64_t offset, TSeekOrigin origin)
{
    position_ = seekTarget(offset, origin, position_, Size());
    return position_;
}

void TViewStream::SetSize(int64_t)
{
    throw EStreamError("Invalid stream size");
}

// TFileStream

TFileStream::TFileStream(const std::string& fileName, TMode mode) : fileName_(fileName)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // A signal can interrupt open before it finishes; that is no failure, so it is tried again.
    do {
        fd_ = ::open(fileName.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw EFOpenError((mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"") + fileName
                          + "\"");
    struct stat st {};
    // POSIX lets a directory be opened for reading, so it has to be refused here. The descriptor
    // is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\"");
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Moves count bytes through pread or pwrite at the stream's position, in
// chunks, again after EINTR, until done, end of file or an error.
template <typename Byte, typename Io>
int64_t transferAt(int fd, Byte* p, int64_t count, int64_t position, Io io)
{
    int64_t done = 0;
    while (done < count) {
        // At most 1 GiB (1 << 30) is asked for at a time, so 2.5 GiB takes at least three calls.
        size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
        ssize_t n = io(fd, p + done, chunk, position + done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error ends the loop like the end of the file: the caller sees only the bytes moved
        // before it, possibly 0.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

// pread takes the position as an argument and leaves the descriptor's own offset alone, so
// position_ is the only one that counts.
int64_t TFileStream::Read(void* buffer, int64_t count)
{
    const int64_t done = transferAt(fd_, static_cast<uint8_t*>(buffer), count, position_, ::pread);
    position_ += done;
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    const int64_t done = transferAt(fd_, static_cast<const uint8_t*>(buffer), count, position_, ::pwrite);
    position_ += done;
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // The size matters only for soEnd, so the other origins are spared the system call.
    position_ = seekTarget(offset, origin, position_, origin == TSeekOrigin::soEnd ? Size() : 0);
    return position_;
}

// Asked of the system each time, so changes made through another descriptor are seen. A failed
// query counts as size 0.
int64_t TFileStream::Size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

// ftruncate fills added room with zeros. The position is pulled back only when it lies beyond the
// new end.
void TFileStream::SetSize(int64_t size)
{
    if (size < 0 || ::ftruncate(fd_, size) != 0)
        throw EStreamError("Invalid stream size");
    position_ = std::min(position_, size);
}

} // namespace orvane
