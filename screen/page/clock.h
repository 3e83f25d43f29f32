// Time: the millisecond clock; the wait of an animation step
// (delay_seconds) is the routine's (routine/delay.h).
#pragma once

#include <cstdint>

#include "routine/delay.h"

// Elapsed milliseconds since the start (monotonic).
int64_t millisecond_clock();
