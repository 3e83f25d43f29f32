// One whole run of the program in the headless runtime on the virtual
// clock: the counts typed, every animation step with its one-second wait,
// the closing steps, and the two keys that end it right after the drawing.
// 24 slots and 4 poles: 138 steps of 3 copies; 500 slots and 10 poles:
// 2994 steps of 17 copies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "headless.h"
#include "program_main.h"

namespace {

void whole_run(benchmark::State& state, const std::string& counts, int64_t steps)
{
    HeadlessOptions options;
    options.keys = typed_keys(counts, 0);
    // The drawing ends at about steps * 1 s + 0.1 s.
    const auto end_keys = typed_keys("xy", steps * 1000 + 1000, 1000);
    options.keys.insert(options.keys.end(), end_keys.begin(), end_keys.end());
    for (auto _ : state) {
        const HeadlessResult result = run_headless(winding::program_main, options);
        if (!result.ended || result.exit_code != 0 || result.box_count != 0) {
            state.SkipWithError("the run did not end cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.end_time_ms);
    }
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_WholeRun_24_slots_4_poles(benchmark::State& state) { whole_run(state, "24\r4\r", 3 * 46); }
void BM_WholeRun_500_slots_10_poles(benchmark::State& state) { whole_run(state, "500\r10\r", 3 * 998); }

BENCHMARK(BM_WholeRun_24_slots_4_poles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun_500_slots_10_poles)->Unit(benchmark::kMillisecond);

}  // namespace
