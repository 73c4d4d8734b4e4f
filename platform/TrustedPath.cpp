#include "platform/TrustedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace orvane {

namespace {

// Belongs to the user or root, and neither its group nor others may write it.
bool SafeOwnerAndMode(const struct stat& info)
{
    if (info.st_uid != getuid() && info.st_uid != 0)
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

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
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace orvane
