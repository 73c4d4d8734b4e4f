#include "platform/Files.h"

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
#include <unistd.h>

namespace orvane {

namespace {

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
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const bool ok = result == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

} // namespace

void SaveFileSafely(const std::string& fileName, const void* data, size_t size)
{
    const QString name = QString::fromStdString(fileName);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file \"" + fileName + "\". " + file.errorString().toStdString());
    auto failed = [&](const std::string& reason) {
        file.cancelWriting();
        return EWriteError("Cannot write file \"" + fileName + "\". " + reason);
    };
    if (file.write(static_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
        throw failed(file.errorString().toStdString());
    // The bytes reach the disk before the name points at them.
    int result;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        throw failed(std::strerror(errno));
    told(TSyncStep::FileData, fileName);
    if (!file.commit())
        throw EWriteError("Cannot write file \"" + fileName + "\". " + file.errorString().toStdString());
    if (!syncFolder(QFileInfo(name).absolutePath()))
        throw EWriteError("Cannot write file \"" + fileName + "\". The folder could not be flushed to the disk.");
    told(TSyncStep::Folder, fileName);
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
    const qint64 got = data.empty() ? 0 : file.read(reinterpret_cast<char*>(data.data()), qint64(data.size()));
    if (got < 0)
        throw failed();
    data.resize(size_t(got));
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failed();
    data.insert(data.end(), rest.begin(), rest.end());
    return data;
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
    return !canonicalFolder.isEmpty() && !canonicalFile.isEmpty()
        && canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string UserDataFolder(const std::string& kind)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty() || !IsPlainFileName(kind))
        return {};
    const QString folder = base + QLatin1Char('/') + QString::fromStdString(kind);
    QDir dir;
    if (!dir.exists(folder)) {
        if (!dir.mkpath(folder))
            return {};
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder.toStdString();
}

std::string InstalledDataFolder(const std::string& kind)
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromStdString(kind)).toStdString();
}

std::string BlockDirectory()
{
    std::string folder;
    ReadRegistryString("BlockDir", folder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir())
        return folder;
    return UserDataFolder("blocks");
}

std::string BlockFilePath(const std::string& name)
{
    if (!IsPlainFileName(name))
        return {};
    const std::string folder = BlockDirectory();
    if (folder.empty())
        return {};
    return folder + "/" + name + ".qvb";
}

} // namespace orvane
