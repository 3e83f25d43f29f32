// Lines and circles on the page of mode 9: 10,000 lines of mixed lengths
// and styles (some partly off the page), 10,000 circles of radius 5.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "page.h"
#include "raster.h"
#include "runtime.h"

namespace {

struct LineArgs {
    float x1, y1, x2, y2;
    int32_t style;
    uint32_t flags;
};

// A fixed pseudo-random sequence, so that every run draws the same figures.
uint32_t next_value(uint32_t& state)
{
    // A linear congruential step that wraps modulo 2^32; the shift drops the low 8 bits, which
    // repeat with short periods in such a generator.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::vector<LineArgs> mixed_lines()
{
    const int32_t styles[] = {0xFFFF, 0x8888, int32_t(0xFFFFFF99), int32_t(0xFFFFFF00)};
    std::vector<LineArgs> lines;
    uint32_t state = 12345;
    for (int i = 0; i < 10000; ++i) {
        // Starts run from x -60 to 699 and y -60 to 409, so some lines begin off the page.
        const float x1 = float(next_value(state) % 760) - 60;
        const float y1 = float(next_value(state) % 470) - 60;
        // Every third line is up to 399 pixels long, the rest up to 39.
        const float length = float(next_value(state) % (i % 3 == 0 ? 400 : 40));
        // The factor runs from -1 to 1 in steps of 0.001: a draw of 1500 gives 0.5, so x2 = x1 +
        // 0.5 * length.
        const float x2 = x1 + (float(next_value(state) % 2001) / 1000 - 1) * length;
        const float y2 = y1 + (float(next_value(state) % 2001) / 1000 - 1) * length;
        const int32_t style = styles[i % 4];
        lines.push_back({x1, y1, x2, y2, style, style == 0xFFFF ? 9u : 25u});
    }
    return lines;
}

void BM_TenThousandLines(benchmark::State& state)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    const std::vector<LineArgs> lines = mixed_lines();
    for (auto _ : state) {
        // Restarting the colour at 1 makes every iteration draw the same figures.
        int colour = 1;
        for (const LineArgs& l : lines) draw_line_or_box(l.x1, l.y1, l.x2, l.y2, colour++, 0, l.style, l.flags);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_TenThousandLines)->Unit(benchmark::kMillisecond);

void BM_TenThousandCirclesOfRadius5(benchmark::State& state)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    for (auto _ : state) {
        // A 100 by 100 grid of centres: x from 0.5 to 634.1, y from 0 to 346.5, colour i.
        for (int i = 0; i < 10000; ++i)
            draw_circle(double(i % 100) * 6.4 + 0.5, double(i / 100) * 3.5, 5, i, 0, 0, 0, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandCirclesOfRadius5)->Unit(benchmark::kMillisecond);

}  // namespace
