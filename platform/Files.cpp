#include "platform/Files.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace orvane {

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
