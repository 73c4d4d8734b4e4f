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
// write. The checks are made on the open descriptor; LoadCheckedCodeFile
// then loads that very file. The descriptor (close-on-exec), or -1 with
// Refusal saying why.
int OpenTrustedCodeFile(int folder, const std::string& name, TCodeFileRefusal* refusal = nullptr);

// A name of the file open as Fd ("/proc/PID/fd/N", PID this process's):
// it names that open file, for this process and for a debugger of it, as
// long as Fd stays open.
std::string CodeFilePath(int fd);

// The real path of the entry Name of the open folder Folder, when it names
// the file open as Fd and no account but the user's and root's can change
// what it names: every folder from / down to Folder belongs to the user or
// root and its group and others cannot write it, but for a sticky folder
// (such as /tmp) whose next folder belongs to the user or root. Empty
// otherwise, and for a path holding a '$' (which the loader would expand).
std::string TrustedCodeFileRealPath(int folder, const std::string& name, int fd);

// Whether the library Library (a dlopen handle) is mapped from the file open
// as Fd.
bool IsLoadedFromFile(void* library, int fd);

// Loads with dlopen (Flags) the file open as Fd, which OpenTrustedCodeFile
// opened and checked as the entry Name of the open folder Folder. The
// library is known by the file's real path (TrustedCodeFileRealPath), which
// a debugger and readers of /proc/PID/maps can open; where it has none, or
// another library is loaded under that name, by CodeFilePath (keep Fd open
// while the library is loaded). A library loaded that is not the file open
// as Fd is unloaded again and NotChecked set. The handle, or null (then,
// unless NotChecked is set, dlerror says why).
void* LoadCheckedCodeFile(int folder, const std::string& name, int fd, int flags, bool* notChecked);

// For the tests: when set, called with the name LoadCheckedCodeFile chose,
// right before the loader opens it.
extern void (*BeforeCheckedCodeLoad)(const std::string& loadName);

} // namespace orvane
