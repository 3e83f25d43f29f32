// Shared between the window state and the window layer.
#pragma once

#include <atomic>
#include <cstdint>

// Grows by one with every set_window_title.
extern std::atomic<uint32_t> window_title_generation;
