// The window settings the routine makes: its title and its scaling. Program
// thread; they are kept and handed to the window when it exists or is being
// made, and the last title set always wins.
#pragma once

#include <cstdint>

#include "routine/text_values.h"

void set_window_title(const Text* title);
void set_window_scaling(int32_t resize_mode, int32_t scaling_mode);
