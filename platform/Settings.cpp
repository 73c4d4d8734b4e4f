/*
 * Keeps named values in an INI file through QSettings, turning each key path and value name into
 * one QSettings key. A call works through a TStore, which borrows the open batch's store or opens
 * one just for that call. The typed writes end in finish, which syncs at once outside a batch and
 * leaves the sync to the batch inside one. The redirected file path and the batch pointer are
 * statics that all calls share.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace orvane {

const char* const SettingsKey = "\\Software\\Stelmark\\Quarvel\\Settings\\";

namespace {

std::string& settingsFile()
{
    static std::string path;
    return path;
}

// The file is chosen when the store is opened, so a batch already open keeps its file when
// SetSettingsFile is called.
std::unique_ptr<QSettings> openStore()
{
    if (!settingsFile().empty())
        return std::make_unique<QSettings>(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Stelmark"), QStringLiteral("Quarvel"));
}

// The store the open batch keeps (null: none).
QSettings*& batchStore()
{
    // Not an owner: the TSettingsBatch that set it holds the store and clears this pointer before
    // letting the store go.
    static QSettings* store = nullptr;
    return store;
}

// The batch's store, or one of its own for this one call.
class TStore {
public:
    TStore() : s_(batchStore())
    {
        if (!s_) {
            own_ = openStore();
            s_ = own_.get();
        }
    }
    QSettings* operator->() const { return s_; }
    QSettings& operator*() const { return *s_; }

private:
    std::unique_ptr<QSettings> own_;
    // Points to the batch's store or to own_. A borrowed store is gone once its batch commits, so
    // a TStore should last for one call only.
    QSettings* s_;
};

TStore open()
{
    return TStore();
}

// With the program's settings key, the name "a/b" gives "Settings/a_b", and an empty name gives
// "Settings/Default".
QString keyOf(const std::string& key, const std::string& name)
{
    QString group = QString::fromStdString(TSettings::GroupOf(key));
    QString value = QString::fromStdString(name);
    // QSettings reads '/' and '\' as group separators; a value name keeps them.
    value.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    if (value.isEmpty())
        value = QStringLiteral("Default");
    // A key that is just the program's root has an empty group; its values then stand at the top
    // level, without a leading slash.
    return group.isEmpty() ? value : group + QLatin1Char('/') + value;
}

// Inside a batch the result covers only errors known so far; whether the file could be written is
// known from Commit.
bool finish(QSettings& s)
{
    // Within a batch the file is written once, when the batch ends.
    if (&s != batchStore())
        s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

TSettingsBatch::TSettingsBatch()
{
    // A batch made inside another leaves store_ null, so its own Commit writes nothing and returns
    // true.
    if (!batchStore()) {
        store_ = openStore();
        batchStore() = store_.get();
    }
}

// The result is lost here; a caller who needs to know of a failed write calls Commit itself.
TSettingsBatch::~TSettingsBatch()
{
    Commit();
}

bool TSettingsBatch::Commit()
{
    // Also the case after an earlier Commit, which makes the destructor's call harmless.
    if (!store_)
        return true;
    // Cleared before the store is destroyed, so that later calls open their own instead of using a
    // dead one.
    batchStore() = nullptr;
    store_->sync();
    const bool ok = store_->status() == QSettings::NoError;
    store_.reset();
    return ok;
}

void TSettings::SetSettingsFile(const std::string& path)
{
    settingsFile() = path;
}

std::string TSettings::SettingsFile()
{
    return open()->fileName().toStdString();
}

// "\Software\Stelmark\Quarvel\Settings\" splits into four parts and loses the first three, leaving
// "Settings". The root is matched whole and without regard to case; "\Software\Other" stays
// "Software/Other". An empty key stands for SettingsKey.
std::string TSettings::GroupOf(const std::string& key)
{
    QStringList parts = QString::fromStdString(key.empty() ? std::string(SettingsKey) : key)
                            .split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    static const QStringList root = {QStringLiteral("Software"), QStringLiteral("Stelmark"),
                                     QStringLiteral("Quarvel")};
    if (parts.size() >= root.size()) {
        bool under = true;
        for (int i = 0; i < root.size(); ++i)
            under = under && parts[i].compare(root[i], Qt::CaseInsensitive) == 0;
        if (under)
            parts = parts.mid(root.size());
    }
    return parts.join(QLatin1Char('/')).toStdString();
}

std::optional<std::string> TSettings::ReadString(const std::string& key, const std::string& name)
{
    auto s = open();
    QVariant v = s->value(keyOf(key, name));
    if (!v.isValid())
        return std::nullopt;
    return v.toString().toStdString();
}

bool TSettings::WriteString(const std::string& key, const std::string& name, const std::string& value)
{
    auto s = open();
    s->setValue(keyOf(key, name), QString::fromStdString(value));
    return finish(*s);
}

// A value that is there but does not convert to an int gives nullopt, just like a missing one.
std::optional<int> TSettings::ReadInteger(const std::string& key, const std::string& name)
{
    auto s = open();
    QVariant v = s->value(keyOf(key, name));
    bool ok = false;
    int i = v.toInt(&ok);
    if (!v.isValid() || !ok)
        return std::nullopt;
    return i;
}

bool TSettings::WriteInteger(const std::string& key, const std::string& name, int value)
{
    auto s = open();
    s->setValue(keyOf(key, name), value);
    return finish(*s);
}

// Text other than true, false, 1 and 0, such as "yes" or "2", gives nullopt and not false, so the
// caller's default can apply.
std::optional<bool> TSettings::ReadBool(const std::string& key, const std::string& name)
{
    auto s = open();
    QVariant v = s->value(keyOf(key, name));
    if (!v.isValid())
        return std::nullopt;
    QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool TSettings::WriteBool(const std::string& key, const std::string& name, bool value)
{
    auto s = open();
    s->setValue(keyOf(key, name), value);
    return finish(*s);
}

bool TSettings::ValueExists(const std::string& key, const std::string& name)
{
    return open()->contains(keyOf(key, name));
}

// An empty name removes the value "Default" and not the whole group, since keyOf never returns a
// bare group.
void TSettings::DeleteValue(const std::string& key, const std::string& name)
{
    auto s = open();
    s->remove(keyOf(key, name));
    s->sync();
}

void WriteRegistryString(const std::string& name, const std::string& value, const std::string& key)
{
    try {
        TSettings::WriteString(key.empty() ? SettingsKey : key, name, value);
    } catch (...) {
    }
}

void ReadRegistryString(const std::string& name, std::string& value, const std::string& key)
{
    try {
        if (auto v = TSettings::ReadString(key.empty() ? SettingsKey : key, name))
            value = *v;
    } catch (...) {
    }
}

} // namespace orvane
