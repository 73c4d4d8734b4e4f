#pragma once
// A user who has never run the program: HOME and the XDG folders point into
// a temporary folder (or one given), and the settings go to a file there.
// Everything is put back when it goes.

#include "platform/Settings.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

    // Copies the built plug-in into the user's plugins folder as Name, both
    // writable by the user alone as the plug-in manager asks; false when the
    // copy failed.
    bool InstallPlugin(const QString& built, const QString& name) const
    {
        const QString plugins = DataFolder("plugins");
        QDir().mkpath(plugins);
        QFile::setPermissions(plugins, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = plugins + "/" + name;
        if (!QFile::copy(built, target))
            return false;
        return QFile::setPermissions(target,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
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

// A message box a plug-in shows would wait for a click for ever: every
// Interval ms (while Owner lives) each open one is closed and its text added
// to Texts.
inline void CloseMessageBoxes(QObject* owner, std::vector<std::string>& texts, int interval)
{
    auto* watchdog = new QTimer(owner);
    QObject::connect(watchdog, &QTimer::timeout, [&texts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                texts.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
    });
    watchdog->start(interval);
}

// Calls Step again and again from the event loop (every 20 ms) until it
// returns true. Each pending call holds its own copy of the step, so that
// nothing is left once the step is done.
struct TPoll {
    std::function<bool()> step;
    void operator()() const
    {
        if (!step())
            QTimer::singleShot(20, TPoll(*this));
    }
};

inline void Poll(std::function<bool()> step)
{
    QTimer::singleShot(0, TPoll{std::move(step)});
}

} // namespace orvane::test
