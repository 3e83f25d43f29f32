// The window settings that the routine makes: its title and its scaling.
// They are kept here and handed to the window back-end (backend.h:
// take_window_title, window_scaling_mode) when it exists or is being made;
// the last title set always wins.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "backend.h"
#include "text_values.h"
// set_window_title and set_window_scaling, which the routine calls.
#include "screen/routine/window.h"

// The last title set ("" when none).
std::string window_title();

// Grows by one with every set_window_title: the window compares it with the
// generation it last applied.
extern std::atomic<uint32_t> window_title_generation;

void window_settings_reset();
