/*
 * Saves, reads and locates files. A save stream gathers writes in one buffer and sends them to a
 * temporary file, which Commit flushes, renames over the target name and follows with a flush of
 * the folder; a stream destroyed before that leaves the target untouched. Reading is either whole,
 * into a vector or an unfilled block, or piece by piece, and copes with a file whose size changes
 * meanwhile. The path helpers check names and choose data folders, reporting failure as false or
 * an empty string, whereas the reads and saves throw. The sync observer is shared by the whole
 * process and has no lock.
 */
#include "platform/Files.h"
#include "platform/SafeFile.h"

#include "platform/Settings.h"
#include "platform/Stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace orvane {

namespace {

// Built on first use, so it can be set or called from other static constructors whatever their
// order.
TSyncObserver& syncObserver()
{
    static TSyncObserver observer;
    return observer;
}

void told(TSyncStep step, const std::string& fileName)
{
    if (syncObserver())
        syncObserver()(step, fileName);
}

// Flushes the folder's entries (the rename) to the disk. File systems that
// cannot flush a folder say so with EINVAL; there is nothing more to do then.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    // A signal can interrupt fsync without the flush having failed, so EINTR means try again.
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // Worked out before close, which may overwrite errno.
    const bool ok = result == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

} // namespace

TSafeFileStream::TSafeFileStream(const std::string& fileName)
    : fileName_(fileName), file_(std::make_unique<QSaveFile>(QString::fromStdString(fileName)))
{
    // QSaveFile opens a temporary file here; the target keeps its old content until commit.
    if (!file_->open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file \"" + fileName + "\". " + file_->errorString().toStdString());
    // Left unfilled: bytes at or past buffered_ hold nothing meaningful and are never sent to the
    // file.
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(BufferSize);
}

TSafeFileStream::~TSafeFileStream()
{
    // Uncommitted: the temporary file goes, the old one stays.
    if (file_)
        file_->cancelWriting();
}

void TSafeFileStream::failed(const std::string& reason)
{
    // Cancelling makes a later commit discard the temporary file, so a half-written one cannot
    // replace the target.
    file_->cancelWriting();
    throw EWriteError("Cannot write file \"" + fileName_ + "\". " + reason);
}

int64_t TSafeFileStream::Read(void*, int64_t)
{
    return 0;
}

void TSafeFileStream::writeFile(int64_t at, const uint8_t* bytes, size_t count)
{
    if (count == 0)
        return;
    // An overwrite of earlier bytes leaves the file position in the middle, so the next flush has
    // to seek back to its own place.
    if (file_->pos() != at && !file_->seek(at))
        failed(file_->errorString().toStdString());
    if (file_->write(reinterpret_cast<const char*>(bytes), qint64(count)) != qint64(count))
        failed(file_->errorString().toStdString());
    // The furthest end reached: rewriting bytes 0 to 3 of 100 written leaves it at 100.
    written_ = std::max(written_, at + int64_t(count));
}

void TSafeFileStream::flush()
{
    // Should this throw, bufferAt_ and buffered_ still describe the unsent bytes.
    writeFile(bufferAt_, buffer_.get(), buffered_);
    bufferAt_ += int64_t(buffered_);
    buffered_ = 0;
}

// Handles the data in up to three parts: zeros for a gap, bytes before bufferAt_, then bytes in or
// after the buffer. On return bufferAt_ + buffered_ equals size_, and the buffer code relies on
// that to have no holes.
int64_t TSafeFileStream::Write(const void* data, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t total = count;
    int64_t end = 0;
    // Checked before any state changes; the sums further down then cannot overflow.
    if (__builtin_add_overflow(position_, count, &end))
        throw EWriteError("Stream write error");
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A gap left by a seek past the end reads as zeros.
    if (position_ > size_) {
        const int64_t gap = position_ - size_;
        // Going back to the end first means the nested Write calls see no gap and recurse no
        // further. With size_ 10 and position_ 15, they write 5 zeros and bring position_ back to
        // 15.
        position_ = size_;
        const std::vector<uint8_t> zeros(size_t(std::min<int64_t>(gap, int64_t(BufferSize))), 0);
        for (int64_t left = gap; left > 0; left -= int64_t(zeros.size()))
            Write(zeros.data(), std::min<int64_t>(left, int64_t(zeros.size())));
    }
    // Over bytes that have gone to the file already: straight there.
    if (position_ < bufferAt_) {
        // With bufferAt_ 100, position_ 90 and count 25, 10 bytes go to the file and the other 15
        // go on at the buffer's start.
        const size_t before = size_t(std::min(count, bufferAt_ - position_));
        writeFile(position_, bytes, before);
        position_ += int64_t(before);
        bytes += before;
        count -= int64_t(before);
    }
    // Over the buffered bytes and beyond them.
    while (count > 0) {
        const size_t offset = size_t(position_ - bufferAt_);
        // A full buffer is flushed only when writing goes on past its end; an overwrite inside it
        // still fits.
        if (offset == buffered_ && buffered_ == BufferSize)
            flush();
        // Worked out again because flush moves bufferAt_; after a flush it is 0.
        const size_t at = size_t(position_ - bufferAt_);
        if (at == 0 && buffered_ == 0 && size_t(count) >= BufferSize) {
            // A large piece at the end goes to the file whole.
            writeFile(position_, bytes, size_t(count));
            bufferAt_ = position_ + count;
            position_ += count;
            break;
        }
        const size_t take = std::min(size_t(count), BufferSize - at);
        // The larger value keeps the bytes behind an overwrite: 10 bytes put at 5 into 50 buffered
        // ones leave 50.
        buffered_ = std::max(buffered_, at + take);
        std::memcpy(buffer_.get() + at, bytes, take);
        position_ += int64_t(take);
        bytes += take;
        count -= int64_t(take);
    }
    size_ = std::max(size_, position_);
    return total;
}

int64_t TSafeFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position_; break;
    case TSeekOrigin::soEnd: base = size_; break;
    }
    int64_t target = 0;
    // A target past the end is allowed. The size does not change until a Write there fills the
    // gap.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw EStreamError("Stream seek error");
    position_ = target;
    return position_;
}

void TSafeFileStream::SetSize(int64_t size)
{
    // The size grows by writing alone; asking for the present size is accepted and does nothing.
    if (size != size_)
        throw EWriteError("Stream write error");
}

void TSafeFileStream::Commit()
{
    // Two buffers have to be emptied before fsync: this stream's own, then QSaveFile's. fsync sees
    // only what the system has been given.
    flush();
    if (!file_->flush())
        failed(file_->errorString().toStdString());
    // The bytes reach the disk before the name points at them.
    int result;
    do {
        result = ::fsync(file_->handle());
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        failed(std::strerror(errno));
    told(TSyncStep::FileData, fileName_);
    const bool committed = file_->commit();
    // Copied now, since the reset below destroys the object that holds the text.
    const std::string error = file_->errorString().toStdString();
    // Tells the destructor there is nothing left to cancel. The stream has no file from here on,
    // so it must not be written or committed again.
    file_.reset();
    if (!committed)
        throw EWriteError("Cannot write file \"" + fileName_ + "\". " + error);
    // The absolute path gives a bare relative name a folder to open as well.
    if (!syncFolder(QFileInfo(QString::fromStdString(fileName_)).absolutePath()))
        throw EWriteError("Cannot write file \"" + fileName_ + "\". The folder could not be flushed to the disk.");
    told(TSyncStep::Folder, fileName_);
}

void SaveFileSafely(const std::string& fileName, const void* data, size_t size)
{
    TSafeFileStream file(fileName);
    // If this throws, Commit is not reached and the destructor drops the temporary file.
    file.WriteBuffer(data, int64_t(size));
    file.Commit();
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + file.errorString().toStdString());
    auto failed = [&] {
        return EFOpenError("Cannot read file \"" + fileName + "\". " + file.errorString().toStdString());
    };
    // Straight into the buffer, then whatever a growing file added since.
    std::vector<uint8_t> data(size_t(std::max<qint64>(file.size(), 0)));
    // A file that reports size 0 but has content, as those under /proc do, is read by readAll
    // below.
    const qint64 got = data.empty() ? 0 : file.read(reinterpret_cast<char*>(data.data()), qint64(data.size()));
    if (got < 0)
        throw failed();
    // Cuts the zeros left at the end when the file gave fewer bytes than its size promised.
    data.resize(size_t(got));
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failed();
    data.insert(data.end(), rest.begin(), rest.end());
    return data;
}

namespace {

// From this size on a file's bytes get pages of their own, asked to be large
// ones; below it they come from the heap.
constexpr size_t LargeFileBytes = size_t(4) << 20;
constexpr size_t LargePage = size_t(2) << 20;

} // namespace

TFileBytes::TFileBytes(size_t capacity) : capacity_(capacity)
{
    if (capacity == 0)
        return;
    if (capacity >= LargeFileBytes) {
        // Rounded up to whole large pages: 5 MiB becomes 6 MiB. capacity_ keeps the size asked
        // for.
        const size_t length = (capacity + LargePage - 1) / LargePage * LargePage;
        void* pages = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A refused mapping is no error: the heap allocation below takes over.
        if (pages != MAP_FAILED) {
            // Only advice: without it the pages come small, as from the heap.
            madvise(pages, length, MADV_HUGEPAGE);
            data_ = static_cast<uint8_t*>(pages);
            // Besides the length for munmap, this marks the block as mapped; 0 means it came from
            // new[].
            mapped_ = length;
            return;
        }
    }
    // Left unfilled: the read fills what it gets.
    data_ = new uint8_t[capacity];
}

// The source is left null and zero, so its destructor frees nothing.
TFileBytes::TFileBytes(TFileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), mapped_(std::exchange(other.mapped_, 0))
{
}

TFileBytes& TFileBytes::operator=(TFileBytes&& other) noexcept
{
    // Without this check a self-move would free the very block it is about to keep.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

TFileBytes::~TFileBytes()
{
    release();
}

void TFileBytes::release() noexcept
{
    if (mapped_ > 0)
        munmap(data_, mapped_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = capacity_ = mapped_ = 0;
}

TFileBytes ReadFileBytes(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    // Unbuffered: the bytes go from the system straight into the room.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + file.errorString().toStdString());
    auto failed = [&] {
        return EFOpenError("Cannot read file \"" + fileName + "\". " + file.errorString().toStdString());
    };
    TFileBytes bytes(size_t(std::max<qint64>(file.size(), 0)));
    size_t got = 0;
    // An unbuffered read may return less than asked, so it repeats until the room is full or the
    // file ends.
    while (got < bytes.Capacity()) {
        const qint64 n =
            file.read(reinterpret_cast<char*>(bytes.Room() + got), qint64(bytes.Capacity() - got));
        if (n < 0)
            throw failed();
        if (n == 0)
            break;
        got += size_t(n);
    }
    // A file that shrank leaves got below the capacity; the content then ends at got.
    bytes.SetSize(got);
    // Whatever a growing file added since its size was asked.
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failed();
    if (!rest.isEmpty()) {
        TFileBytes whole(got + size_t(rest.size()));
        // With no bytes read, data() may be null, which memcpy must not be given even for a zero
        // count.
        if (got > 0)
            std::memcpy(whole.Room(), bytes.data(), got);
        std::memcpy(whole.Room() + got, rest.constData(), size_t(rest.size()));
        whole.SetSize(whole.Capacity());
        return whole;
    }
    return bytes;
}

// Defined here so that the header needs no Qt type.
struct TFileReader::TOpenFile {
    QFile File;
};

TFileReader::TFileReader(const std::string& fileName) : file_(std::make_unique<TOpenFile>()), fileName_(fileName)
{
    file_->File.setFileName(QString::fromStdString(fileName));
    // Unbuffered: the bytes go from the system straight into the caller's room.
    if (!file_->File.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + file_->File.errorString().toStdString());
    size_ = std::max<qint64>(file_->File.size(), 0);
}

// Has to stand here, where TOpenFile is complete; unique_ptr cannot delete an incomplete type.
TFileReader::~TFileReader() = default;

// Gathers short reads, so a result below count means the file has ended.
size_t TFileReader::Read(uint8_t* room, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const qint64 n = file_->File.read(reinterpret_cast<char*>(room + got), qint64(count - got));
        if (n < 0)
            throw EFOpenError("Cannot read file \"" + fileName_ + "\". " + file_->File.errorString().toStdString());
        if (n == 0)
            break;
        got += size_t(n);
    }
    return got;
}

bool TFileReader::Skip(int64_t count)
{
    // Zero succeeds without touching the file; a negative count is refused, as reading only goes
    // forward.
    if (count <= 0)
        return count == 0;
    return file_->File.skip(count) == count;
}

TSyncObserver SetSyncObserver(TSyncObserver observer)
{
    TSyncObserver previous = std::move(syncObserver());
    syncObserver() = std::move(observer);
    return previous;
}

bool IsExistingFile(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

bool PathExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).exists();
}

bool PathLiesInFolder(const std::string& path, const std::string& folder)
{
    const QString canonicalFolder = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    const QString canonicalFile = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    // A missing path resolves to an empty string. The added '/' keeps "/a/bc" from counting as
    // inside "/a/b", and the folder does not count as inside itself.
    return !canonicalFolder.isEmpty() && !canonicalFile.isEmpty()
        && canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

bool IsPlainFileName(const std::string& name)
{
    // The length 3 is given so that the NUL is searched for too; as a plain C string the set would
    // end before it.
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string UserDataFolder(const std::string& kind)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // kind becomes one path component, so a separator or ".." in it is refused before anything is
    // created.
    if (base.isEmpty() || !IsPlainFileName(kind))
        return {};
    const QString folder = base + QLatin1Char('/') + QString::fromStdString(kind);
    QDir dir;
    if (!dir.exists(folder)) {
        if (!dir.mkpath(folder))
            return {};
        // Set just after the folder has been made; a folder that already exists keeps the
        // permissions it has.
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder.toStdString();
}

std::string InstalledDataFolder(const std::string& kind)
{
    // Only builds the path; whether the folder exists is left to the caller.
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromStdString(kind)).toStdString();
}

std::string BlockDirectory()
{
    std::string folder;
    ReadRegistryString("BlockDir", folder);
    // "/data/blocks//" becomes "/data/blocks"; the size check keeps a lone "/" from becoming
    // empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir())
        return folder;
    return UserDataFolder("blocks");
}

std::string BlockFilePath(const std::string& name)
{
    // The name "door" in "/data/blocks" gives "/data/blocks/door.qvb", while "a/door" gives an
    // empty string.
    if (!IsPlainFileName(name))
        return {};
    const std::string folder = BlockDirectory();
    if (folder.empty())
        return {};
    return folder + "/" + name + ".qvb";
}

} // namespace orvane
