#pragma once
// The small input files of tests/fixtures, found in the checkout the tests
// were built from. Only Fixtures.cpp knows where that checkout lies, so that
// every other test source compiles the same in any clone (and a clone in
// another folder finds it in the compiler cache).
//
//     mf.LoadFromFile(Fixture("libreoffice-squares.emf"));

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::test {

// The checkout's root folder.
std::filesystem::path SourceRoot();

// The file or folder Relative below tests/fixtures (a path with '/').
std::string Fixture(std::string_view relative);

} // namespace orvane::test
