#pragma once
// Questions about files and folders by path (UTF-8).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// Puts Size bytes at Data into FileName so that a crash or power cut at any
// moment leaves either the old file or the whole new one: the bytes go to a
// temporary file beside it, which is flushed to the disk, renamed over the
// name, and then the folder's entry is flushed too. An existing file's
// permissions carry over. Raises EFOpenError when the temporary file cannot
// be made and EWriteError when writing, flushing or renaming fails (the old
// file is then left as it was).
void SaveFileSafely(const std::string& fileName, const void* data, size_t size);

// The whole content of FileName. Raises EFOpenError ("Cannot open file" or
// "Cannot read file", with the name and the reason) when it cannot be opened
// or read to the end.
std::vector<uint8_t> ReadWholeFile(const std::string& fileName);

// A file's bytes in memory that was not filled before the read put them
// there; a large file's in pages of their own, which the system is asked to
// give in large pieces (a drawing of a million figures is hundreds of
// megabytes, and every small page first touched costs a fault).
class TFileBytes {
public:
    TFileBytes() = default;
    TFileBytes(TFileBytes&& other) noexcept;
    TFileBytes& operator=(TFileBytes&& other) noexcept;
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;
    ~TFileBytes();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }

    // Room for Capacity bytes, none of them valid yet.
    explicit TFileBytes(size_t capacity);
    uint8_t* Room() { return data_; }
    size_t Capacity() const { return capacity_; }
    // The first Size bytes of the room are the content (Size <= Capacity).
    void SetSize(size_t size) { size_ = size; }

private:
    void release() noexcept;

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t mapped_ = 0; // bytes mapped for it (0: from the heap)
};

// What ReadWholeFile reads, with its errors, into a TFileBytes.
TFileBytes ReadFileBytes(const std::string& fileName);

// A file read from its start a piece at a time, with ReadWholeFile's
// errors: a large file can be read through a small buffer, never held whole.
class TFileReader {
public:
    // Raises EFOpenError "Cannot open file" when FileName cannot be opened.
    explicit TFileReader(const std::string& fileName);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The file's size when it was opened.
    int64_t Size() const { return size_; }
    // Up to Count bytes from where the last read or skip ended into Room;
    // 0 at the end of the file. Raises EFOpenError "Cannot read file".
    size_t Read(uint8_t* room, size_t count);
    // Steps over Count bytes; false when the file ends first.
    bool Skip(int64_t count);

private:
    struct TOpenFile;
    std::unique_ptr<TOpenFile> file_;
    std::string fileName_;
    int64_t size_ = 0;
};

// What SaveFileSafely flushes: the new bytes (before the rename) or the
// folder holding the name (after it).
enum class TSyncStep { FileData, Folder };
// Called after each flush with the step and the target file's name; tests
// watch the order. Returns the observer it replaces.
using TSyncObserver = std::function<void(TSyncStep step, const std::string& fileName)>;
TSyncObserver SetSyncObserver(TSyncObserver observer);

// True when Path names an existing file (not a folder).
bool IsExistingFile(const std::string& path);
// True when Path names anything that exists.
bool PathExists(const std::string& path);
// True when Path, with every link resolved, lies inside Folder, with every
// link resolved; false when either does not exist.
bool PathLiesInFolder(const std::string& path, const std::string& folder);

// True when Name is one plain file-name component: not empty, not "." or
// "..", without '/', '\\' or NUL. Names typed by users for files that go
// into one of the program's folders must be plain.
bool IsPlainFileName(const std::string& name);

// The user's own folder of Kind ("blocks", "plugins", "macros",
// "Textures") under the user's data folder, made with its parents (readable
// and writable by the user only) when missing; empty when it cannot be made.
std::string UserDataFolder(const std::string& kind);
// The read-only folder of Kind installed beside the program.
std::string InstalledDataFolder(const std::string& kind);

// The folder block files are written to: the "BlockDir" setting when it
// names an existing folder, else the user's blocks folder. Ends without '/'.
std::string BlockDirectory();
// BlockDirectory() + "/" + Name + ".qvb" when Name is plain; empty otherwise.
std::string BlockFilePath(const std::string& name);

} // namespace orvane
