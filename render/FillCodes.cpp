/*
 * Sorts fill codes into none, solid, hatch, gradient and texture, and translates a code of the
 * last three kinds to that kind's own number through a separate lookup. The functions keep no
 * state, and a lookup answers 0 for a code it does not list.
 */
#include "render/FillCodes.h"

namespace orvane {

int FillCodeKind(int Code)
{
    switch (Code) {
    case 0: return fkSolid;
    // Codes 21, 22 and 23 have a kind but no lookup entry, so their number is 0.
    case 2: case 3: case 4: case 5: case 6: case 7: case 21: return fkHatch;
    case 9: case 10: case 11: case 12: case 13: case 14: case 22: return fkGradient;
    case 15: case 16: case 17: case 18: case 19: case 20: case 23: return fkTexture;
    default: return fkNone; // 1 (no fill), 8 and 24..255, and anything out of byte range
    }
}

int FillCodeToHatch(int Code)
{
    switch (Code) {
    case 2: return 1; // horizontal
    case 3: return 2; // vertical
    case 4: return 5; // forward diagonal
    case 5: return 4; // backward diagonal
    case 6: return 3; // cross
    case 7: return 6; // diagonal cross
    default: return 0;
    }
}

int FillCodeToGradient(int Code)
{
    switch (Code) {
    case 9: return 10;
    case 10: return 11;
    case 11: return 1;
    case 12: return 14;
    case 13: return 15;
    case 14: return 23;
    default: return 0;
    }
}

int FillCodeToTexture(int Code)
{
    switch (Code) {
    case 15: return 1;
    case 16: return 4;
    case 17: return 6;
    case 18: return 16;
    case 19: return 18;
    case 20: return 24;
    default: return 0;
    }
}

} // namespace orvane
