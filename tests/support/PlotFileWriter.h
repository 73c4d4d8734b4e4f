#pragma once
// Small writers of plot-file pieces for the tests, fuzz seeds and
// benchmarks: PCL raster rows in the compression methods 1, 2, 3 and 10,
// the escape sequences that carry them, and HP-GL/2 encoded-polyline
// numbers.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test {

using TBytes = std::vector<uint8_t>;

// Method 1: (count - 1, byte) pairs.
TBytes EncodeRunLength(const TBytes& row);
// Method 2: TIFF PackBits, runs of three or more repeated, the rest literal.
TBytes EncodePackBits(const TBytes& row);
// Method 3: the bytes of Row that differ from Seed (a row as long as Seed
// or longer).
TBytes EncodeDeltaRow(const TBytes& seed, const TBytes& row);
// Method 10 over 24-bit pixels (red, green, blue): pixels as in Seed are
// kept, repeats become runs (from the pixel to the left or the last new
// pixel where they match), small changes of the pixel above two-byte
// changes and the rest three-byte pixels (blue loses its lowest bit there).
TBytes EncodeNearReplacement(const TBytes& seed, const TBytes& row);

// ESC * <group> <parameters>, the parameters as written ("1a2b3C").
std::string PclEscape(char group, const std::string& parameters);
// ESC * b <count> W <data>, after ESC * b <mode> m when Mode >= 0.
std::string PclRow(const TBytes& data, int mode = -1);
// ESC * v 6 W with the configure-image-data bytes.
std::string PclConfigure(uint8_t colorSpace, uint8_t encoding, uint8_t bitsPerIndex);
// ESC * v <r> a <g> b <b> c <index> I.
std::string PclPaletteEntry(int index, int red, int green, int blue);

// One encoded-polyline number (base 64, or base 32 when Base32).
std::string EncodePENumber(int64_t value, bool base32 = false);

} // namespace orvane::test
