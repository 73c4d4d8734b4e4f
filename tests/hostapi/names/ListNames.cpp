// Prints the name of every host function of the lists, one a line: what
// exported_names.sh compares with what the program exports.

#include "hostapi/qv.h"

#include <cstdio>

int main()
{
#define QV_FUNC(result, name, params) std::puts(#name);
#include "hostapi/qvlists.h"
#undef QV_FUNC
    return 0;
}
