// The routine's page operations: the screen mode, the colours, the view
// port and its clearing. Program thread only; each returns at once while an
// error is pending, and a refused argument raises error 5.
#pragma once

#include <cstdint>

// Flag words: which of the optional arguments are given.
constexpr uint32_t mode_given = 1;          // set_screen_mode
constexpr uint32_t foreground_given = 1;    // set_colors
constexpr uint32_t background_given = 2;    // set_colors
constexpr uint32_t corners_given = 1;       // set_view_port
constexpr uint32_t nothing_given = 0;       // clear_view: the whole view port, background index

// set_screen_mode(9, 0, 0, 0, 0, mode_given): makes the page of mode 9.
void set_screen_mode(int32_t mode, int32_t a2, int32_t a3, int32_t a4, int32_t a5, uint32_t flags);
// set_colors(fg, bg, 0, flags).
void set_colors(uint32_t foreground, uint32_t background, int32_t third, uint32_t flags);
// set_view_port(x1, y1, x2, y2, 0, 0, corners_given).
void set_view_port(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t a5, int32_t a6, uint32_t flags);
// clear_view(0, 0, nothing_given).
void clear_view(int32_t kind, int32_t fill, uint32_t flags);
