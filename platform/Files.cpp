#include "platform/Files.h"

#include <QFileInfo>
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

} // namespace orvane
