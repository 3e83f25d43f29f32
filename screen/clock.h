// Time: the millisecond clock and the wait of an animation step.
#pragma once

#include <cstdint>

// Elapsed milliseconds since the start (monotonic).
int64_t millisecond_clock();
// Waits s seconds (whole milliseconds, at least 1), with a run-control check
// whenever the program thread is woken; error 5 outside 0 to 2147483.647.
void delay_seconds(double s);
