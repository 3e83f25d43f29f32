// Line input of one number into a single-precision variable.
#pragma once

#include <cstdint>
#include <string_view>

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

// The number rules, for tests: whether the entry (as typed) is acceptable,
// and the value the variable takes for an accepted entry.
bool number_entry_acceptable(std::string_view entry);
float number_entry_value(std::string_view entry);
