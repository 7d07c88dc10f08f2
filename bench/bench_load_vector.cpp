// The step's accumulation of a load vector into a sum, once per call and repeated in one call.
#include <benchmark/benchmark.h>

#include "core/load_vector.h"

namespace {

using quelmo::TFrachten;

// One dry-weather step's load vector with fixed values, so both benchmarks accumulate identical
// input.
TFrachten DryWeatherStep() {
    TFrachten v;
    v.Set(1.25, 300.0, 40.0, 250.0, 7.5 * 1.25, 4.0, 600.0, 5.0, 2.0);
    v.SewageVolume = 1.0;
    v.InfiltrationVolume = 0.25;
    v.Inflow = 1.25;
    return v;
}

void BM_AccumulateEachStep(benchmark::State& state) {
    const TFrachten v = DryWeatherStep();
    TFrachten sum;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // ClobberMemory after each call keeps the compiler from merging the 1000 additions, so
            // each addition is measured as a separate call.
            v.AccumulateDeferringPH(sum);
            benchmark::ClobberMemory();
        }
    }
    // Reading sum.Q keeps the accumulated result from being dropped as unused.
    benchmark::DoNotOptimize(sum.Q);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AccumulateEachStep);

void BM_AccumulateRepeated(benchmark::State& state) {
    const TFrachten v = DryWeatherStep();
    TFrachten sum;
    for (auto _ : state) {
        // One call adds v 1000 times, matching the inner loop above, so the items-per-second
        // figures of both benchmarks compare directly.
        v.AccumulateRepeatedDeferringPH(sum, 1000);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sum.Q);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AccumulateRepeated);

} // namespace

BENCHMARK_MAIN();
