// Text values: the runtime's side. The texts and their operations are the
// routine's (routine/text_values.h); here the texts' part of a run's
// state. Program thread only.
#pragma once

#include <memory>

#include "routine/text_values.h"

// The text values' part of the run's state (run_part.h): the registry of
// the texts made in this run (made with the first of them), all freed when
// the part is renewed.
struct TextRegistry;
struct TextValuesState {
    constexpr TextValuesState() = default;
    ~TextValuesState();
    TextValuesState(const TextValuesState&) = delete;
    TextValuesState& operator=(const TextValuesState&) = delete;
    std::unique_ptr<TextRegistry> registry;
};

void renew_text_values();
