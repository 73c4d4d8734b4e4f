// The macro engine side by side with Lua 5.4 running the same programs:
// arithmetic in a loop, concatenation of short strings, and calls of a
// bound routine (absolute value; Lua's math.abs). Both sides print a
// checksum, which must match. Lua runs in its own process and times each
// round itself (os.clock, processor time around the work only, after a
// warm-up); the macro side is compiled once and timed round by round in
// this process, after a warm-up, in processor time as well. The figures are the medians over the rounds with their
// range, per run of the loop. Without lua5.4 the rows are skipped with
// the reason. Beside them: compiling a 10,000-line macro.
//
// Both sides of a row run on one processor: the processors of a shared or
// virtual machine differ in speed by up to twice, and a row whose macro side
// ran on one and whose Lua side ran on another measured the placement, not
// the engine.

#include "bench/Compare.h"
#include "macro/Bindings.h"
#include "macro/MacroComp.h"
#include "macro/MacroRunner.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace orvane;
using namespace orvane::bench;

namespace {

constexpr int Rounds = 9;
constexpr int Loops = 1000000;

void RegisterBenchRoutines()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bind::StartMacroBindings();
    RegisterFunction(
        "BenchAbs",
        [](THandle, const std::string&, TScriptArgs& args, ScriptValue& result) {
            const ScriptValue& v = args[0];
            if (v.Kind() == TScriptKind::Integer)
                result = ScriptValue(int32_t(std::abs(v.IntBits())));
            else
                result = ScriptValue(std::fabs(v.AsDouble()));
        },
        {pkValue});
    RegisterFunction(
        "BenchLength",
        [](THandle, const std::string&, TScriptArgs& args, ScriptValue& result) {
            result = ScriptValue(int32_t(args[0].AsString().size()));
        },
        {pkValue});
}

// The process's processor time, as Lua's os.clock measures its side: a
// loaded machine stretches wall time on both sides unevenly.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Why Lua cannot take part, or "" when it can.
std::string LuaMissing()
{
    static const std::string reason = [] {
        const std::string out = Run("lua5.4 -e 'print(math.abs(-2) + 1 .. \"x\")' 2>/dev/null");
        return out == "3x\n" ? std::string() : std::string("lua5.4 is not installed or cannot run a script");
    }();
    return reason;
}

// Keeps this thread, and the Lua process it starts (which inherits the
// mask), on the processor the thread is running on, for one row; the mask
// it had comes back after.
class TOneProcessor {
public:
    TOneProcessor()
    {
        const int cpu = sched_getcpu();
        if (cpu < 0 || sched_getaffinity(0, sizeof before_, &before_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~TOneProcessor()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    TOneProcessor(const TOneProcessor&) = delete;
    TOneProcessor& operator=(const TOneProcessor&) = delete;

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

struct TLuaRounds {
    std::vector<double> Ms;
    std::string Checksum;
    std::string Error;
};

// Runs Work (a Lua function returning the checksum) once to warm up, then
// Rounds times, each timed by Lua itself.
TLuaRounds RunLua(const std::string& work)
{
    TLuaRounds r;
    QTemporaryDir folder;
    const std::string file = folder.path().toStdString() + "/work.lua";
    std::ofstream(file) << work << "\n"
                        << "work()\n"
                        << "for r = 1, " << Rounds << " do\n"
                        << "  local t0 = os.clock()\n"
                        << "  local c = work()\n"
                        << "  local t1 = os.clock()\n"
                        << "  print(string.format('%.6f', (t1 - t0) * 1000), c)\n"
                        << "end\n";
    std::istringstream lines(Run("lua5.4 '" + file + "' 2>&1"));
    double ms;
    std::string checksum;
    while (lines >> ms >> checksum) {
        r.Ms.push_back(ms);
        r.Checksum = checksum;
    }
    if (int(r.Ms.size()) != Rounds)
        r.Error = "lua5.4 did not run the script";
    return r;
}

// The rows of one comparison, once both sides gave the same checksum.
void ReportAgainstLua(benchmark::State& state, const std::vector<double>& subject, const std::vector<double>& faults,
                      const TLuaRounds& base, const std::string& checksum, const std::string& label)
{
    if (!base.Error.empty()) {
        state.SkipWithError(base.Error.c_str());
        return;
    }
    if (checksum != base.Checksum) {
        state.SkipWithError(("checksums differ: macro " + checksum + ", Lua " + base.Checksum).c_str());
        return;
    }
    std::vector<double> ratio;
    for (int i = 0; i < Rounds; ++i)
        ratio.push_back(base.Ms[size_t(i)] > 0 ? subject[size_t(i)] / base.Ms[size_t(i)] : 0);
    // Lua's page faults happen in its own process: not counted (-1).
    ReportComparison(state, subject, base.Ms, ratio, Spread(faults).Median, -1, Rounds, 2);
    state.SetLabel(label + ", checksum " + checksum);
}

void Compare_MacroVsLua(benchmark::State& state, const std::string& macro, const std::string& lua)
{
    if (const std::string missing = LuaMissing(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        for (auto _ : state) {
        }
        return;
    }
    RegisterBenchRoutines();
    MacroRunner runner(macro);
    runner.LoadOnly = true;
    runner.Run();
    MacroProgram& program = *runner.Program();
    std::vector<double> subject, faults;
    TLuaRounds base;
    TOneProcessor sameProcessor;
    for (auto _ : state) {
        program.Run(); // warm-up
        for (int round = 0; round < Rounds; ++round) {
            const int64_t before = PageFaults();
            const double start = CpuMs();
            program.Run();
            subject.push_back(CpuMs() - start);
            faults.push_back(double(PageFaults() - before));
        }
        base = RunLua(lua);
    }
    ReportAgainstLua(state, subject, faults, base, MacroResult().AsString(), "Lua 5.4, same program");
}

const std::string LoopCount = std::to_string(Loops);

void Compare_MacroArithmetic(benchmark::State& state)
{
    Compare_MacroVsLua(state,
                       "var i, s: Integer;\n"
                       "begin s := 0;\n"
                       "  for i := 1 to " + LoopCount + " do s := (s + i * 3) mod 1000003;\n"
                       "  Result := s\n"
                       "end.",
                       "function work()\n"
                       "  local s = 0\n"
                       "  for i = 1, " + LoopCount + " do s = (s + i * 3) % 1000003 end\n"
                       "  return s\n"
                       "end");
}
BENCHMARK(Compare_MacroArithmetic)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroConcatenation(benchmark::State& state)
{
    Compare_MacroVsLua(state,
                       "var i, n: Integer; t: String;\n"
                       "begin n := 0; t := '';\n"
                       "  for i := 1 to " + LoopCount + " do begin\n"
                       "    t := t + 'ab';\n"
                       "    if i mod 50 = 0 then begin n := n + BenchLength(t); t := '' end\n"
                       "  end;\n"
                       "  Result := n\n"
                       "end.",
                       "function work()\n"
                       "  local n, t = 0, ''\n"
                       "  for i = 1, " + LoopCount + " do\n"
                       "    t = t .. 'ab'\n"
                       "    if i % 50 == 0 then n = n + #t; t = '' end\n"
                       "  end\n"
                       "  return n\n"
                       "end");
}
BENCHMARK(Compare_MacroConcatenation)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroBoundCalls(benchmark::State& state)
{
    Compare_MacroVsLua(state,
                       "var i, s: Integer;\n"
                       "begin s := 0;\n"
                       "  for i := 1 to " + LoopCount + " do s := s + BenchAbs(i - 500000);\n"
                       "  Result := s\n"
                       "end.",
                       "function work()\n"
                       "  local s = 0\n"
                       "  local abs = math.abs\n"
                       "  for i = 1, " + LoopCount + " do s = s + abs(i - 500000) end\n"
                       "  return s\n"
                       "end");
}
BENCHMARK(Compare_MacroBoundCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

// The run-time library's string routines in a loop, each beside its Lua
// counterpart.
constexpr int StringLoops = 200000;
const std::string StringLoopCount = std::to_string(StringLoops);

void Compare_MacroRoutine(benchmark::State& state, const std::string& macroBody, const std::string& luaBody,
                          const std::string& result)
{
    Compare_MacroVsLua(state,
                       "var i, n: Integer; s, t: String;\n"
                       "begin n := 0; s := 'abcdefghij'; t := '';\n"
                       "  for i := 1 to " + StringLoopCount + " do " + macroBody + ";\n"
                       "  Result := " + result + "\n"
                       "end.",
                       "local tostring, sub, find, format = tostring, string.sub, string.find, string.format\n"
                       "function work()\n"
                       "  local n, s, t = 0, 'abcdefghij', ''\n"
                       "  for i = 1, " + StringLoopCount + " do " + luaBody + " end\n"
                       "  return " + result + "\n"
                       "end");
}

void Compare_MacroIntToStr(benchmark::State& state)
{
    Compare_MacroRoutine(state, "t := IntToStr(i)", "t = tostring(i)", "t");
}
BENCHMARK(Compare_MacroIntToStr)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroCopy(benchmark::State& state)
{
    Compare_MacroRoutine(state, "t := Copy(s, i mod 8 + 1, 3)", "t = sub(s, i % 8 + 1, i % 8 + 3)", "t");
}
BENCHMARK(Compare_MacroCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroPos(benchmark::State& state)
{
    Compare_MacroRoutine(state, "n := n + Pos('g', s)", "n = n + find(s, 'g', 1, true)", "n");
}
BENCHMARK(Compare_MacroPos)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroLength(benchmark::State& state)
{
    Compare_MacroRoutine(state, "n := n + Length(s)", "n = n + #s", "n");
}
BENCHMARK(Compare_MacroLength)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_MacroFormat(benchmark::State& state)
{
    Compare_MacroRoutine(state, "t := Format('%d:%s', [i, s])", "t = format('%d:%s', i, s)", "t");
}
BENCHMARK(Compare_MacroFormat)->Iterations(1)->Unit(benchmark::kMillisecond);

// An unchanged expression evaluated again and again through the script
// component (compiled once), beside calling a loaded Lua chunk.
void Compare_MacroEvaluate(benchmark::State& state)
{
    constexpr int Calls = 100000;
    if (const std::string missing = LuaMissing(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        for (auto _ : state) {
        }
        return;
    }
    RegisterBenchRoutines();
    TMacroComp comp;
    comp.SetExpression("2*3+1");
    std::vector<double> subject, faults;
    TLuaRounds base;
    int64_t sum = 0;
    TOneProcessor sameProcessor;
    for (auto _ : state) {
        comp.Evaluate(); // compiles: the warm-up
        for (int round = 0; round < Rounds; ++round) {
            const int64_t before = PageFaults();
            const double start = CpuMs();
            sum = 0;
            for (int i = 0; i < Calls; ++i)
                sum += comp.Evaluate().AsInt64();
            subject.push_back(CpuMs() - start);
            faults.push_back(double(PageFaults() - before));
        }
        base = RunLua("local f = load('return 2*3+1')\n"
                      "function work()\n"
                      "  local s = 0\n"
                      "  for i = 1, " + std::to_string(Calls) + " do s = s + f() end\n"
                      "  return s\n"
                      "end");
    }
    ReportAgainstLua(state, subject, faults, base, std::to_string(sum), "Lua 5.4 calling a loaded chunk");
}
BENCHMARK(Compare_MacroEvaluate)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 10,000-line macro: declarations, routines and a long main block of
// assignments, conditions and loops.
std::string LongMacro(int lines)
{
    std::string s = "var a, b, c, d, i: Integer; t: String; x: Double;\n";
    int written = 1;
    // Fifty routines: every routine's parameters, result and temporaries
    // take slots of their own, and a program has 1001.
    for (int r = 0; r < 50; ++r, written += 4)
        s += "function F" + std::to_string(r) + "(p, q: Integer): Integer;\n"
             "begin if p > q then Result := p - q * 2 else Result := q + p div 3;\n"
             "  Result := Result mod 1000\nend;\n";
    s += "begin\n";
    ++written;
    for (int k = 0; written < lines - 1; ++k, ++written) {
        switch (k % 5) {
        case 0: s += "  a := b + c * 7 - (d div 3) + F" + std::to_string(k % 50) + "(a, 2);\n"; break;
        case 1: s += "  if a > 10 then b := b - 1 else b := b + 2;\n"; break;
        case 2: s += "  for i := 1 to 3 do c := c + i * 2 mod 5;\n"; break;
        case 3: s += "  t := 'line ' + 'of text' + #33; x := 1.5 * a / (b + 1.25);\n"; break;
        default: s += "  while d < 3 do d := d + 1; d := 0; { a comment } // and another\n"; break;
        }
    }
    return s + "end.\n";
}

void Macro_Compile10000Lines(benchmark::State& state)
{
    const std::string source = LongMacro(10000);
    size_t bytes = 0;
    for (auto _ : state) {
        MacroCompiler compiler(source);
        TMemoryStream out;
        compiler.Compile(out);
        bytes = size_t(out.Size());
    }
    state.counters["program_bytes"] = double(bytes);
    state.counters["source_lines"] = 10000;
}
BENCHMARK(Macro_Compile10000Lines)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(false);

} // namespace
