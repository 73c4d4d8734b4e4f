#include "platform/TrustedPath.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Belongs to the user or root, and neither its group nor others may write it.
bool SafeOwnerAndMode(const struct stat& info)
{
    if (info.st_uid != getuid() && info.st_uid != 0)
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OwnedByUserOrRoot(const struct stat& info)
{
    return info.st_uid == getuid() || info.st_uid == 0;
}

// Whether no account but the user's and root's can change what the entry
// of the folder Folder that is Next names: the folder is safe, or sticky
// (only an entry's owner may rename or remove it) and Next is theirs.
bool FolderKeepsEntry(const struct stat& folder, const struct stat& next)
{
    if (SafeOwnerAndMode(folder))
        return true;
    return OwnedByUserOrRoot(folder) && (folder.st_mode & S_ISVTX) != 0 && OwnedByUserOrRoot(next);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path the open descriptor Fd was opened by, as the system keeps it
// (empty when it cannot be read).
std::string DescriptorTarget(int fd)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || size_t(length) >= buffer.size())
        return {};
    return std::string(buffer.data(), size_t(length));
}

// For each of Addresses, the device and inode of the file mapped there, as
// /proc/self/maps lists them; empty where no file is mapped.
std::vector<std::string> MappedFiles(std::initializer_list<uintptr_t> addresses)
{
    std::vector<std::string> files(addresses.size());
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return files;
    char* line = nullptr;
    size_t size = 0;
    while (getline(&line, &size, maps) > 0) {
        unsigned long start = 0, end = 0, inode = 0;
        char device[32] = "";
        if (std::sscanf(line, "%lx-%lx %*s %*s %31s %lu", &start, &end, device, &inode) != 4 || inode == 0)
            continue;
        size_t i = 0;
        for (const uintptr_t address : addresses) {
            if (address >= start && address < end)
                files[i] = std::string(device) + " " + std::to_string(inode);
            ++i;
        }
    }
    std::free(line);
    std::fclose(maps);
    return files;
}

} // namespace

void (*BeforeCheckedCodeLoad)(const std::string& loadName) = nullptr;

bool IsTrustedCodePath(const std::string& path)
{
    if (path.empty())
        return false;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return false;
    struct stat info {};
    if (stat(resolved.get(), &info) != 0)
        return false;
    return SafeOwnerAndMode(info);
}

int OpenTrustedCodeFolder(const std::string& path)
{
    if (path.empty())
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || !SafeOwnerAndMode(info)) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenTrustedCodeFile(int folder, const std::string& name, TCodeFileRefusal* refusal)
{
    auto refuse = [&](TCodeFileRefusal why, int fd) {
        if (fd >= 0)
            close(fd);
        if (refusal)
            *refusal = why;
        return -1;
    };
    if (folder < 0 || name.empty() || name.find('/') != std::string::npos)
        return refuse(TCodeFileRefusal::Missing, -1);
    // Non-blocking, so that a FIFO put there does not hang the open.
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ELOOP ? TCodeFileRefusal::Link : TCodeFileRefusal::Missing, -1);
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return refuse(TCodeFileRefusal::Missing, fd);
    if (!S_ISREG(info.st_mode))
        return refuse(TCodeFileRefusal::NotAFile, fd);
    if (!SafeOwnerAndMode(info))
        return refuse(TCodeFileRefusal::Unsafe, fd);
    if (refusal)
        *refusal = TCodeFileRefusal::None;
    return fd;
}

std::string CodeFilePath(int fd)
{
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
}

std::string TrustedCodeFileRealPath(int folder, const std::string& name, int fd)
{
    if (folder < 0 || fd < 0 || name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string folderPath = DescriptorTarget(folder);
    if (folderPath.empty() || folderPath[0] != '/')
        return {};
    const std::string path = (folderPath == "/" ? std::string() : folderPath) + "/" + name;
    if (path.find('$') != std::string::npos)
        return {};
    struct stat folderInfo {};
    struct stat fileInfo {};
    if (fstat(folder, &folderInfo) != 0 || fstat(fd, &fileInfo) != 0)
        return {};
    // From / down to the folder, each folder opened in the one before it
    // and never through a link.
    int current = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat currentInfo {};
    bool trusted = current >= 0 && fstat(current, &currentInfo) == 0;
    size_t start = 1;
    while (trusted && start < folderPath.size()) {
        size_t end = folderPath.find('/', start);
        if (end == std::string::npos)
            end = folderPath.size();
        const std::string part = folderPath.substr(start, end - start);
        start = end + 1;
        const int next = openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat nextInfo {};
        trusted = next >= 0 && fstat(next, &nextInfo) == 0 && FolderKeepsEntry(currentInfo, nextInfo);
        close(current);
        current = next;
        currentInfo = nextInfo;
    }
    // The folder reached is the open folder, and its entry the open file.
    struct stat entryInfo {};
    trusted = trusted && SameFile(currentInfo, folderInfo) && SafeOwnerAndMode(currentInfo)
              && fstatat(current, name.c_str(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0
              && SameFile(entryInfo, fileInfo);
    if (current >= 0)
        close(current);
    return trusted ? path : std::string();
}

bool IsLoadedFromFile(void* library, int fd)
{
    struct link_map* map = nullptr;
    if (!library || fd < 0 || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld)
        return false;
    // The open file mapped here too, so that both mappings are listed alike
    // (on an overlay the list names the file of the layer beneath).
    void* probe = mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, fd, 0);
    if (probe == MAP_FAILED)
        return false;
    const std::vector<std::string> files = MappedFiles({uintptr_t(probe), uintptr_t(map->l_ld)});
    munmap(probe, 1);
    return !files[0].empty() && files[0] == files[1];
}

void* LoadCheckedCodeFile(int folder, const std::string& name, int fd, int flags, bool* notChecked)
{
    if (notChecked)
        *notChecked = false;
    std::string loadName = TrustedCodeFileRealPath(folder, name, fd);
    // The loader hands out a library it holds under the same name (one kept
    // loaded after its file was replaced) instead of opening the file.
    if (!loadName.empty()) {
        if (void* known = dlopen(loadName.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            const bool same = IsLoadedFromFile(known, fd);
            dlclose(known);
            if (!same)
                loadName.clear();
        }
    }
    if (loadName.empty())
        loadName = CodeFilePath(fd);
    if (BeforeCheckedCodeLoad)
        BeforeCheckedCodeLoad(loadName);
    void* library = dlopen(loadName.c_str(), flags);
    if (library && !IsLoadedFromFile(library, fd)) {
        dlclose(library);
        if (notChecked)
            *notChecked = true;
        return nullptr;
    }
    return library;
}

} // namespace orvane
