// Line input of one number into a single-precision variable: the number
// rules, for tests. input_numbers and its targets are the routine's
// (routine/keyboard.h).
#pragma once

#include <string_view>

#include "routine/keyboard.h"

// Whether the entry (as typed) is acceptable, and the value the variable
// takes for an accepted entry.
bool number_entry_acceptable(std::string_view entry);
float number_entry_value(std::string_view entry);

// Empties the target list (input_targets, routine/keyboard.h): a word of
// the run's state (run_part.h).
void renew_number_input();
