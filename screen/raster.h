// Lines and circles on the page, clipped to the view port.
#pragma once

#include <cstdint>

// Flags: 1 first point given, 8 colour given, 16 style given. Kind 0 = line.
void draw_line_or_box(float x1, float y1, float x2, float y2, int32_t colour,
                      int32_t kind, int32_t style, uint32_t flags);
// Flags: 2 colour given. A full circle with the mode's aspect ratio.
void draw_circle(double x, double y, double r, int32_t colour, double start,
                 double end, double aspect, uint32_t flags);
