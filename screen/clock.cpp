// Time: the millisecond clock and the wait of an animation step.
//
// A wait sleeps in 9 ms steps with a run-control check after each, so that
// Pause holds it and a closed window parks the program thread within about
// 9 ms; the last part, under 10 ms, is one sleep.
#include "clock.h"

#include "platform.h"
#include "run_control.h"

namespace {
constexpr double longest_delay_seconds = 2147483.647;
constexpr int64_t step_ms = 9;
constexpr int64_t last_sleep_below_ms = 10;
}  // namespace

int64_t millisecond_clock() { return platform().clock_ms(); }

void delay_seconds(double s)
{
    int64_t start = millisecond_clock();
    if (error_pending()) return;
    // Written so that a not-a-number is refused too (it would never end).
    if (!(s >= 0 && s <= longest_delay_seconds)) {
        raise_error(error_illegal_function_call);
        return;
    }
    const double target_ms = s * 1000;
    int64_t previous = start;
    for (;;) {
        const int64_t now = millisecond_clock();
        // A clock that went back: keep the time already waited.
        if (now < start) start = now - (previous - start);
        previous = now;
        const int64_t elapsed = now - start;
        if (static_cast<double>(elapsed) >= target_ms) return;
        int64_t rest = static_cast<int64_t>(target_ms - static_cast<double>(elapsed));
        if (rest < 1) rest = 1;
        if (rest < last_sleep_below_ms) {
            runtime_sleep_ms(rest);
            return;
        }
        runtime_sleep_ms(step_ms);
        line_event_check(0);
    }
}
