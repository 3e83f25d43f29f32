// The step's delay: the wait of an animation step.
//
// The wait sleeps until its end, or until something the routine must see
// happens (the program thread is woken: Pause, a key, the exit request);
// after every wake the run-control check holds it while the picture is
// paused and parks the program thread when the process stops. An
// uninterrupted wait of s seconds lasts the whole milliseconds of s * 1000,
// at least 1 (0 s: none). Its end is fixed at its start, on the platform's
// monotonic clock: a wake before the end does not move it.
#include "step_delay.h"

#include "platform.h"
#include "run_control.h"
#include "wake.h"

namespace {
constexpr double longest_delay_seconds = 2147483.647;
}  // namespace

void delay_seconds(double s)
{
    const int64_t start = platform().clock_ms();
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
    for (;;) {
        const uint32_t seen = program_wake.read();
        if (platform().clock_ms() - start >= length) return;
        program_wake.wait(seen, start + length);
        line_event_check(0);
    }
}
