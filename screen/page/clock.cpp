// Time: the millisecond clock and the wait of an animation step.
//
// The wait sleeps until its end, or until something the routine must see
// happens (the program thread is woken: Pause, a key, the exit request);
// after every wake the run-control check holds it while the picture is
// paused and parks the program thread when the process stops. An
// uninterrupted wait of s seconds lasts the whole milliseconds of s * 1000,
// at least 1 (0 s: none).
#include "clock.h"

#include "platform.h"
#include "run_control.h"
#include "wake.h"

namespace {
constexpr double longest_delay_seconds = 2147483.647;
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
    if (target_ms <= 0) return;
    int64_t length = static_cast<int64_t>(target_ms);
    if (length < 1) length = 1;
    int64_t previous = start;
    for (;;) {
        const uint32_t seen = program_wake.read();
        const int64_t now = millisecond_clock();
        // A clock that went back: keep the time already waited.
        if (now < start) start = now - (previous - start);
        previous = now;
        if (now - start >= length) return;
        program_wake.wait(seen, start + length);
        line_event_check(0);
    }
}
