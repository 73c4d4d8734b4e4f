#pragma once
// Questions about files and folders by path (UTF-8).

#include <string>

namespace orvane {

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
