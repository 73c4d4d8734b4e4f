// Any bytes as a compiled macro: the loader refuses them with a macro error
// or loads a program whose run (at most 100,000 steps, against
// side-effect-free routines) ends or fails with a macro error.
#include "fuzz/MacroFuzzRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    fuzz::RegisterFuzzRoutines();
    fuzz::FuzzThingId();
    TViewStream stream(std::span<const uint8_t>(data, size));
    std::unique_ptr<MacroProgram> program;
    try {
        program = std::make_unique<MacroProgram>(stream);
    } catch (const ECompilerError&) {
        return 0;
    }
    fuzz::RunBounded(*program);
    return 0;
}
