// Text values: the runtime's side. The texts and their operations are the
// routine's (screen/routine/text_values.h); here the counts that tests read
// and the reset of a run. Program thread only.
#pragma once

#include <cstddef>

#include "screen/routine/text_values.h"

// Number of temporaries alive (tests).
size_t temp_string_count();
// Number of texts alive, temporary or not (tests).
size_t text_count();
// Releases everything (start of a run).
void text_values_reset();
