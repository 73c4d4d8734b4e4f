#pragma once
// A file written safely a piece at a time, as a stream: the bytes go through
// a buffer of their own to a temporary file beside the target, and Commit
// flushes it to the disk, renames it over the target and flushes the folder
// (what SaveFileSafely does with bytes made whole in memory first). A stream
// destroyed without Commit leaves the old file as it was.
//
// Bytes already written may be written again (a length patched in once what
// it counts is written); reading is not offered.

#include "platform/Stream.h"

#include <memory>
#include <string>
#include <vector>

class QSaveFile;

namespace orvane {

class TSafeFileStream : public TStream {
public:
    // Raises EFOpenError when the temporary file cannot be made.
    explicit TSafeFileStream(const std::string& fileName);
    ~TSafeFileStream() override;

    // Writing raises EWriteError when the file takes fewer bytes.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return size_; }
    // Only to the size it has (a write-once file does not shrink).
    void SetSize(int64_t size) override;
    int64_t Position() const override { return position_; }

    // Puts the file in place (see above); EWriteError when writing, flushing
    // or renaming fails, the old file then left as it was.
    void Commit();

    // Bytes gathered before they go to the file.
    static constexpr size_t BufferSize = size_t(1) << 20;

private:
    void flush();
    void writeFile(int64_t at, const uint8_t* bytes, size_t count);
    [[noreturn]] void failed(const std::string& reason);

    std::string fileName_;
    std::unique_ptr<QSaveFile> file_;
    // Bytes gathered, the first Buffered of BufferSize.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t buffered_ = 0;
    // Where the buffer's first byte goes in the file.
    int64_t bufferAt_ = 0;
    // What the file itself holds so far.
    int64_t written_ = 0;
    int64_t position_ = 0;
    int64_t size_ = 0;
};

} // namespace orvane
