// The routine's keyboard: one key without waiting, and the line input of
// one number into a single-precision variable. Program thread only.
#pragma once

#include <cstdint>

#include "routine/text_values.h"

// "" (empty queue or pending error), one or two characters. A new
// temporary text.
Text* read_key_nowait();

// After a read_key_nowait that found no key, in a loop that polls for one:
// sleeps until a key comes or something needs the statement check (a
// run-time error, Pause, a close, end or exit request); returns at once
// when one of them came since that read.
void wait_for_key_or_request();

// The type word of a target: a real number of 32 bits.
constexpr int32_t input_type_single = 1;

struct InputTarget {
    float* variable = nullptr;
    int32_t type = 0;
};
// The runtime's target list; the routine fills slot 1.
extern InputTarget input_targets[2];

// input_numbers(1, 1): reads one number into input_targets[1].
void input_numbers(int32_t count, int32_t line_end_after_enter);
