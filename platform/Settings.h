#pragma once
// The program's settings: named string, integer and Boolean values under a
// key path written the registry way ("\Software\Stelmark\Quarvel\Settings\"),
// kept per user through QSettings. The key path becomes a settings group; the
// program's own root "\Software\Stelmark\Quarvel\" is left out of it, so the
// program's settings land in the group "Settings" of the user's
// Stelmark/Quarvel settings file.
//
// Tests point the store at a file of their own with SetSettingsFile.

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace orvane {

// The key of the program's folder settings (PlgDir, MacroDir, BlockDir ...).
extern const char* const SettingsKey;

class TSettings {
public:
    // Redirects every later read and write to the INI file Path; an empty
    // path returns to the user's settings file.
    static void SetSettingsFile(const std::string& path);
    static std::string SettingsFile();

    // The settings group a registry-style key path maps to.
    static std::string GroupOf(const std::string& key);

    static std::optional<std::string> ReadString(const std::string& key, const std::string& name);
    static bool WriteString(const std::string& key, const std::string& name, const std::string& value);
    static std::optional<int> ReadInteger(const std::string& key, const std::string& name);
    static bool WriteInteger(const std::string& key, const std::string& name, int value);
    static std::optional<bool> ReadBool(const std::string& key, const std::string& name);
    static bool WriteBool(const std::string& key, const std::string& name, bool value);
    static bool ValueExists(const std::string& key, const std::string& name);
    static void DeleteValue(const std::string& key, const std::string& name);
};

// While one lives, every read and write goes to one store kept open, and
// the file is written once, when it ends (or at Commit): many values at
// once without rereading and rewriting the file for each. A batch made while
// another lives joins it.
class TSettingsBatch {
public:
    TSettingsBatch();
    ~TSettingsBatch();
    TSettingsBatch(const TSettingsBatch&) = delete;
    TSettingsBatch& operator=(const TSettingsBatch&) = delete;
    // Writes what was set; false when the file could not be written.
    bool Commit();

private:
    std::unique_ptr<QSettings> store_;
};

// Writes the string value Name under Key (the program's settings key when
// Key is empty), per user. Every failure is ignored.
void WriteRegistryString(const std::string& name, const std::string& value, const std::string& key = {});
// Reads the string value Name from the same place into Value; Value is left
// as it was when there is no such value. Every failure is ignored.
void ReadRegistryString(const std::string& name, std::string& value, const std::string& key = {});

} // namespace orvane
