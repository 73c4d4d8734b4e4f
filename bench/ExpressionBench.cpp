#include "platform/Expression.h"

#include <benchmark/benchmark.h>

using namespace orvane;

// One evaluation per device column is what a function graph costs: this
// measures evaluations per second of typical formulas.
static void evaluate(benchmark::State& state, const char* formula)
{
    TParser parser(formula);
    double x = -10.0;
    double sum = 0.0;
    for (auto _ : state) {
        sum += parser.Evaluate(x);
        x += 0.001;
        if (x > 10.0)
            x = -10.0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(evaluate, Sine, "Sin(x)");
BENCHMARK_CAPTURE(evaluate, Polynomial, "x^3 - 2*x^2 + 3*x - 4");
BENCHMARK_CAPTURE(evaluate, Damped, "Exp(-Abs(x)/5) * Sin(2*Pi*x) + 0.5*Sqr(Cos(x))");

static void parse(benchmark::State& state)
{
    for (auto _ : state) {
        TParser parser("Exp(-Abs(x)/5) * Sin(2*Pi*x) + 0.5*Sqr(Cos(x))");
        benchmark::DoNotOptimize(parser.CodeSize());
    }
}
BENCHMARK(parse);
