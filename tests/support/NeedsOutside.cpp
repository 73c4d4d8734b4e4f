/*
 * Answers from the environment and the folder layout, both looked up again on each call.
 */
#include "tests/support/NeedsOutside.h"

#include "tests/support/Fixtures.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace orvane::test {

bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::filesystem::path CorpusFolder(const char* sub)
{
    namespace fs = std::filesystem;
    fs::path root;
    // A variable that is set but empty counts as unset.
    if (const char* named = std::getenv("ORVANE_CORPUS"); named && *named)
        root = named;
    else
        root = SourceRoot().parent_path() / "shared" / "corpus";
    std::error_code ec;
    const fs::path folder = root / sub;
    // With ec, a failed lookup gives an empty path instead of an exception.
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

} // namespace orvane::test
