/*
 * Turns paths relative to tests/fixtures into ones below the compiled-in ORVANE_SOURCE_ROOT.
 */
#include "tests/support/Fixtures.h"

namespace orvane::test {

std::filesystem::path SourceRoot()
{
    return ORVANE_SOURCE_ROOT;
}

std::string Fixture(std::string_view relative)
{
    return (SourceRoot() / "tests" / "fixtures" / relative).string();
}

} // namespace orvane::test
