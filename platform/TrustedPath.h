#pragma once
// Whether code may be loaded from a place: a library that another account
// could have written is never loaded, and what is loaded is the very file
// that was checked.

#include <string>

namespace orvane {

// True when Path (a folder or a file; links resolved) exists, belongs to the
// user running the program or to root, and cannot be written by its group
// or by others.
bool IsTrustedCodePath(const std::string& path);

// Opens the folder Path (links resolved) to load code from; the checks of
// IsTrustedCodePath are made on the open folder. The descriptor, or -1.
int OpenTrustedCodeFolder(const std::string& path);

enum class TCodeFileRefusal { None, Missing, Link, NotAFile, Unsafe };

// Opens the entry Name of the open folder Folder to load code from: the
// entry itself must not be a link, and the open file must be a regular file
// that belongs to the user or root and that its group and others cannot
// write. The checks are made on the open descriptor, so loading it through
// CodeFilePath loads what was checked, whatever the entry names by then.
// The descriptor (close-on-exec), or -1 with Refusal saying why.
int OpenTrustedCodeFile(int folder, const std::string& name, TCodeFileRefusal* refusal = nullptr);

// The name under which dlopen opens the file open as Fd ("/proc/self/fd/N").
// Keep Fd open while the library is loaded: the loader knows the library by
// that name, and the library finds its own file through it.
std::string CodeFilePath(int fd);

} // namespace orvane
