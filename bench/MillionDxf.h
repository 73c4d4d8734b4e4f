/*
 * Builds a complete DXF text in memory: a header, a table of three layers, one block, then the
 * requested number of random entities. Everything is appended to a single string through two small
 * lambdas, one for a code and its text and one that formats a number first. The layer names and
 * the block name written in the early sections are the ones the entities use later, so both places
 * have to change together. The entities come from a single random stream, which makes the order of
 * the draws part of the result.
 */
#pragma once
// The million-entity DXF text the DXF and CAD benchmarks read.

#include <cstdio>
#include <random>
#include <string>

namespace orvane::bench {

// A DXF text of Count entities in ENTITIES (lines, circles, arcs, texts,
// polylines and inserts of one block of three entities), from a fixed seed.
// The polylines are R12 POLYLINE records with their vertices, or LWPOLYLINE
// records when LwPolylines is set.
inline std::string MillionEntityDxf(int count, bool lwPolylines = false)
{
    // The engine's sequence is fixed by the C++ standard but the distributions' results are not,
    // so the text repeats exactly only with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> kind(0, 5), colour(1, 255);
    std::string out;
    // Only a guess at the size, to spare regrowth; a longer text still fits. count must not be
    // negative, since the cast would turn it into a huge size; 0 gives an empty ENTITIES section.
    out.reserve(size_t(count) * 110);
    char number[64];
    auto pair = [&](int code, const char* value) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    // All calls share the one buffer, which works because pair copies the text into out at once;
    // 2.5 is written as 2.500000.
    auto real = [&](int code, double value) {
        std::snprintf(number, sizeof number, "%.6f", value);
        pair(code, number);
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(9, "$EXTMIN");
    real(10, 0);
    real(20, 0);
    pair(9, "$EXTMAX");
    real(10, 1000);
    real(20, 1000);
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (const char* name : {"Walls", "Doors", "Text"}) {
        pair(0, "LAYER");
        pair(2, name);
        pair(70, "0");
        pair(62, "3");
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    pair(0, "BLOCK");
    // Layer 0 inside a block lets the parts take on the layer of the INSERT that places them.
    pair(8, "0");
    pair(2, "Door");
    pair(70, "0");
    real(10, 0);
    real(20, 0);
    pair(0, "LINE");
    pair(8, "0");
    real(10, 0);
    real(20, 0);
    real(11, 1);
    real(21, 0);
    pair(0, "ARC");
    pair(8, "0");
    real(10, 0);
    real(20, 0);
    real(40, 1);
    real(50, 0);
    real(51, 90);
    pair(0, "CIRCLE");
    pair(8, "0");
    real(10, 0.5);
    real(20, 0.5);
    real(40, 0.1);
    pair(0, "ENDBLK");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    static const char* layers[] = {"Walls", "Doors", "Text"};
    for (int i = 0; i < count; ++i) {
        const char* layer = layers[i % 3];
        // x, y and the kind are drawn for all entities, then two more numbers for a line and one
        // for a circle. An extra draw in any case would change all the entities after it.
        const double x = coordinate(random), y = coordinate(random);
        switch (kind(random)) {
        case 0:
            pair(0, "LINE");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(11, coordinate(random));
            real(21, coordinate(random));
            break;
        case 1:
            pair(0, "CIRCLE");
            pair(8, layer);
            pair(62, std::to_string(colour(random)).c_str());
            real(10, x);
            real(20, y);
            real(40, 5);
            break;
        case 2:
            pair(0, "ARC");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 7);
            real(50, 30);
            real(51, 200);
            break;
        case 3:
            pair(0, "TEXT");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 2.5);
            pair(1, "Room 12");
            break;
        case 4:
            // Neither polyline form draws random numbers, so switching the flag leaves the other
            // entities unchanged.
            if (lwPolylines) {
                pair(0, "LWPOLYLINE");
                pair(8, layer);
                // Must equal the number of vertices the loop below writes.
                pair(90, "4");
                pair(70, "1");
                for (int v = 0; v < 4; ++v) {
                    real(10, x + v * 3);
                    real(20, y + (v % 2) * 3);
                }
                break;
            }
            pair(0, "POLYLINE");
            pair(8, layer);
            // Announces that VERTEX records follow; SEQEND closes their list.
            pair(66, "1");
            pair(70, "1");
            for (int v = 0; v < 4; ++v) {
                pair(0, "VERTEX");
                pair(8, layer);
                real(10, x + v * 3);
                real(20, y + (v % 2) * 3);
            }
            pair(0, "SEQEND");
            break;
        default:
            pair(0, "INSERT");
            pair(8, layer);
            pair(2, "Door");
            real(10, x);
            real(20, y);
            real(41, 2);
            real(42, 2);
            real(50, 90);
            break;
        }
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return out;
}

} // namespace orvane::bench
