// Any text as a macro: it compiles or fails with a compile error; what
// compiles writes a program that loads, and the program runs (at most
// 100,000 steps) against side-effect-free routines, ending or failing
// with a macro error.
#include "fuzz/MacroFuzzRoutines.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    fuzz::RegisterFuzzRoutines();
    TNamedObjects objects;
    objects.emplace("THING", TNamedObject{"TFUZZTHING", fuzz::FuzzThingId()});
    MacroCompiler compiler(std::string_view(reinterpret_cast<const char*>(data), size));
    compiler.NamedObjects = &objects;
    TMemoryStream stream;
    try {
        compiler.Compile(stream);
    } catch (const ECompilerError&) {
        return 0;
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    std::unique_ptr<MacroProgram> program;
    try {
        program = std::make_unique<MacroProgram>(stream);
    } catch (const ECompilerError& e) {
        std::fprintf(stderr, "a compiled program does not load: %s\n", e.what());
        std::abort();
    }
    program->SetLines(compiler.Lines());
    fuzz::RunBounded(*program);
    return 0;
}
