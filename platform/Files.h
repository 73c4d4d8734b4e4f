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

} // namespace orvane
