#pragma once
// Whether code may be loaded from a place: a library that another account
// could have written is never loaded.

#include <string>

namespace orvane {

// True when Path (a folder or a file; links resolved) exists, belongs to the
// user running the program or to root, and cannot be written by its group
// or by others.
bool IsTrustedCodePath(const std::string& path);

} // namespace orvane
