// The window operations that the routine calls. The title is kept here and
// handed to the window (window_glut.cpp) when it exists or is being made;
// the last title set always wins.
#pragma once

#include <cstdint>
#include <string>

#include "text_values.h"

void set_window_title(const Text* title);
void set_window_scaling(int32_t resize_mode, int32_t scaling_mode);

// The last title set ("" when none), and the scaling mode (0 at start).
std::string window_title();
int32_t window_scaling_mode();

void window_state_reset();
