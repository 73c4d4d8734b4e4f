// Prints the names the plug-in binding looks up, one a line: what
// bound_names.sh finds among the program's exports.

#include "plugins/hostbinding/HostBinding.h"

#include <cstdio>

int main()
{
    for (const char* name : orvane::hostbinding::BoundNames())
        std::puts(name);
    return 0;
}
