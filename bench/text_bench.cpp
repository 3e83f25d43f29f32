// Text output speed: a full screen of text (80 x 25 cells) printed on the
// page of mode 9, and one scroll of the text view (a line end on row 24).
#include <benchmark/benchmark.h>

#include <string>

#include "page.h"
#include "run_control.h"
#include "runtime.h"
#include "text.h"

namespace {

void set_up_page()
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
}

void full_screen_of_text(benchmark::State& state)
{
    set_up_page();
    std::string line;
    for (int k = 0; k < 80; ++k) line += static_cast<char>('!' + k % 94);
    Text* row_text = temp_string_from_bytes(line.data(), static_cast<int32_t>(line.size()));
    for (auto _ : state) {
        for (int row = 1; row <= 25; ++row) {
            set_text_cursor(row, 1, 0, 0, 0, 3);
            print_text(row_text, 0);   // ends in column 80: deferred wrap, no scroll
        }
        benchmark::DoNotOptimize(current_page().get(639, 349));
    }
    state.SetItemsProcessed(state.iterations() * 80 * 25);
    runtime_setup();   // frees the texts
}
BENCHMARK(full_screen_of_text)->Unit(benchmark::kMicrosecond);

void scroll_text_view(benchmark::State& state)
{
    set_up_page();
    Text* line_end = temp_string_from_bytes("", 0);
    for (auto _ : state) {
        set_text_cursor(24, 1, 0, 0, 0, 3);
        print_text(line_end, 1);
        benchmark::DoNotOptimize(current_page().get(0, 0));
    }
    runtime_setup();   // frees the texts
}
BENCHMARK(scroll_text_view)->Unit(benchmark::kMicrosecond);

}  // namespace
