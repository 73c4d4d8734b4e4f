#pragma once
// What a test needs from outside the project: another installed program (a
// peer such as ezdxf, LibreCAD or hp2xx) or the folder of real files that
// other programs wrote (`../shared/corpus` beside the checkout, or the folder
// ORVANE_CORPUS names). When it is missing the test skips with the reason;
// under CI (CI=true), where the setup installs every peer and the folder is
// laid beside the clone, the same test fails instead, so that nothing is
// silently left unchecked.
//
//     const auto corpus = CorpusFolder("dwg");
//     if (corpus.empty())
//         ORVANE_SKIP_MISSING() << "the real-file corpus is not beside the checkout";

#include <gtest/gtest.h>

#include <filesystem>

namespace orvane::test {

bool UnderCi();

// A sub-folder of the real-file corpus ("dwg", "dxf", "crashes"), or empty
// when it is not there.
std::filesystem::path CorpusFolder(const char* sub);

} // namespace orvane::test

#define ORVANE_SKIP_MISSING()                                                                                 \
    return ::testing::internal::AssertHelper(::orvane::test::UnderCi() ? ::testing::TestPartResult::kFatalFailure \
                                                                       : ::testing::TestPartResult::kSkip,       \
                                             __FILE__, __LINE__,                                              \
                                             ::orvane::test::UnderCi() ? "must run under CI, but: " : "") =   \
        ::testing::Message()
