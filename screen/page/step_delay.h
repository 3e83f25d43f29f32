// The step's delay: the wait of an animation step (delay_seconds) is the
// routine's (routine/delay.h); the clock it reads is the platform's
// (platform.h).
#pragma once

#include "routine/delay.h"
