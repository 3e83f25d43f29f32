// The window settings that the routine makes: its title and its scaling.
// They are kept here and handed to the window back-end (backend.h:
// take_window_title, window_scaling_mode) when it exists or is being made;
// the last title set always wins.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "backend.h"
#include "text_values.h"
// set_window_title and set_window_scaling, which the routine calls.
#include "routine/window.h"

// Grows by one with every set_window_title: the window compares it with the
// generation it last applied.
// A word of the run's state (run_part.h).
extern std::atomic<uint32_t> window_title_generation;

// The window settings' part of the run's state (run_part.h): no title, not
// stretched.
struct WindowSettingsState {
    std::mutex title_mutex;          // the title passes between threads
    std::string title;
    std::atomic<int32_t> scaling_mode{0};
};
// Renews the title's generation and the settings.
void renew_window_settings();
