// The conversions of the routine (routine/conversions.h), and the
// storage of its variables, freed with the run's state.
#pragma once

#include <vector>

#include "routine/conversions.h"

// The variable storage's part of the run's state (run_part.h): the blocks
// given out in this run, freed when the part is renewed.
struct VariableStorageState {
    VariableStorageState() = default;
    VariableStorageState(const VariableStorageState&) = delete;
    VariableStorageState& operator=(const VariableStorageState&) = delete;
    ~VariableStorageState();
    std::vector<void*> blocks;
};
VariableStorageState& variable_storage_state();
void renew_variable_storage();
