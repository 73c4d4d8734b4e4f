#pragma once
// A file for the fuzz targets whose readers take a file name: one private
// folder per process (made with mkdtemp, removed at exit), the input written
// to a file in it for each run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace orvane::fuzz {

// The private folder of this process.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        // Kept apart from this string, which may be gone when the handler runs.
        static char removeAtExit[4096];
        if (pattern.size() >= sizeof removeAtExit)
            std::abort();
        std::memcpy(removeAtExit, pattern.c_str(), pattern.size() + 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Writes Data to Name in the private folder and returns its path.
inline std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

} // namespace orvane::fuzz
