#pragma once
// Byte streams: the abstract stream with Read, Write, Seek, Size and Position,
// a growable memory stream and a file stream. Reads past the end deliver
// fewer bytes (Read) or raise EReadError (ReadBuffer and the typed readers);
// the typed readers and writers use little-endian byte order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read that needed more bytes than the stream holds, or damaged content.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads up to Count bytes at the position and returns how many were read
    // (0 at the end of the stream or for Count <= 0).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes Count bytes at the position and returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns it. A position before the start raises
    // EStreamError; a position past the end is allowed (a later write fills the gap with zeros).
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t size) = 0;
    virtual int64_t Position() const = 0;
    // The bytes from the position to the end when the stream holds them in
    // memory, so that readers can look at them in place; empty otherwise
    // (and at the end).
    virtual std::span<const uint8_t> InPlaceBytes() const { return {}; }

    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    // Bytes between the position and the end; 0 when the position is at or past the end.
    int64_t Remaining() const;
    bool AtEnd() const { return Remaining() == 0; }

    // Read or write exactly Count bytes, else raise EReadError "Stream read error"
    // or EWriteError "Stream write error". A failed ReadBuffer may have consumed bytes.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Copies Count bytes from Source's position; Count 0 copies the whole of
    // Source from its start. Raises EReadError when Source holds fewer bytes.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian typed access.
    uint8_t ReadUInt8();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    double ReadDouble();
    void WriteUInt8(uint8_t value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
};

// A stream on a growable block of memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::span<const uint8_t> bytes);
    explicit TMemoryStream(std::vector<uint8_t> bytes);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;
    int64_t Position() const override { return position_; }

    uint8_t* Memory() { return data_.data(); }
    const uint8_t* Memory() const { return data_.data(); }
    std::span<const uint8_t> Bytes() const { return data_; }
    // The bytes from the position to the end (empty when the position is past the end).
    std::span<const uint8_t> RemainingBytes() const;
    std::span<const uint8_t> InPlaceBytes() const override { return RemainingBytes(); }

    // Empties the stream and rewinds it.
    void Clear();
    // Replaces the contents with the whole of Source (read from its start); the position is 0.
    void LoadFromStream(TStream& source);
    // Writes the whole contents to Dest at Dest's position.
    void SaveToStream(TStream& dest) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// A read-only stream over bytes it does not own: a nested block read where it
// lies. Writing and resizing raise EWriteError / EStreamError. The bytes must
// outlive the stream. Readers of records hold one per record: the members
// they call for each field are inline, so that a reader that knows it has a
// view stream calls none of them through the table.
class TViewStream final : public TStream {
public:
    explicit TViewStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // The next Count bytes of Source, whose position moves past them: a view
    // of Source's memory when it holds its bytes in memory (nothing is
    // copied), else a copy that this stream owns. Raises EReadError when
    // Source has fewer bytes left (or Count is negative), reading nothing.
    TViewStream(TStream& source, int64_t count);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        // A step from the position to a place within the bytes, as readers
        // take after what they found in place; anything else goes the long way.
        if (origin == TSeekOrigin::soCurrent && offset >= -position_ && offset <= Size() - position_) {
            position_ += offset;
            return position_;
        }
        return seekFar(offset, origin);
    }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    void SetSize(int64_t size) override;
    int64_t Position() const override { return position_; }
    std::span<const uint8_t> InPlaceBytes() const override
    {
        if (position_ >= Size())
            return {};
        return bytes_.subspan(static_cast<size_t>(position_));
    }
    // Steps over Count of the bytes InPlaceBytes gave (Count is at most their number).
    void Skip(size_t count) { position_ += static_cast<int64_t>(count); }

    // All the bytes of the stream.
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    int64_t seekFar(int64_t offset, TSeekOrigin origin);

    std::vector<uint8_t> own_;
    std::span<const uint8_t> bytes_;
    int64_t position_ = 0;
};

// A stream on a file of the file system.
class TFileStream : public TStream {
public:
    enum TMode {
        fmOpenRead,      // existing file, reading only
        fmOpenWrite,     // existing file, writing only
        fmOpenReadWrite, // existing file, reading and writing
        fmCreate,        // created or emptied, reading and writing
    };
    // Raises EFOpenError "Cannot open file" / "Cannot create file" with the name.
    TFileStream(const std::string& fileName, TMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;
    int64_t Position() const override { return position_; }

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
    int64_t position_ = 0;
};

} // namespace orvane
