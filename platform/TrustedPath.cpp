#include "platform/TrustedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace orvane {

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
    if (info.st_uid != getuid() && info.st_uid != 0)
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace orvane
