#pragma once
// A user who has never run the program: HOME and the XDG folders point into
// a temporary folder (or one given), and the settings go to a file there.
// Everything is put back when it goes.

#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace orvane::test {

class FreshUser {
public:
    // Home: the folder to use as HOME; empty: a new temporary one.
    explicit FreshUser(const QString& home = {}) : home_(home.isEmpty() ? temp_.path() : home)
    {
        set("HOME", home_);
        set("XDG_CONFIG_HOME", home_ + "/.config");
        set("XDG_DATA_HOME", home_ + "/.local/share");
        set("XDG_CACHE_HOME", home_ + "/.cache");
        TSettings::SetSettingsFile((home_ + "/settings.ini").toStdString());
    }
    ~FreshUser()
    {
        TSettings::SetSettingsFile({});
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    FreshUser(const FreshUser&) = delete;
    FreshUser& operator=(const FreshUser&) = delete;

    const QString& Home() const { return home_; }
    QString DataFolder(const QString& kind) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/" + kind;
    }
    QString GuiFile() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/Normal.dat";
    }

private:
    void set(const char* name, const QString& value)
    {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        qputenv(name, value.toLocal8Bit());
    }

    QTemporaryDir temp_;
    QString home_;
    std::map<std::string, QByteArray> saved_;
};

} // namespace orvane::test
