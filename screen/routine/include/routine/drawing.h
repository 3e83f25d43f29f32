// The routine's drawing: lines and circles on the page, clipped to the view
// port. Program thread only; both return at once while an error is pending.
#pragma once

#include <cstdint>

// Flag words of draw_line_or_box. The first point is always given.
constexpr uint32_t first_point_given = 1;
constexpr uint32_t colour_given = 8;        // else the foreground colour
constexpr uint32_t style_given = 16;        // else solid
// Flag word of draw_circle.
constexpr uint32_t circle_colour_given = 2; // else the foreground colour

// Kind 0 = line, the only kind there is.
void draw_line_or_box(float x1, float y1, float x2, float y2, int32_t colour,
                      int32_t kind, int32_t style, uint32_t flags);
// A full circle with the mode's aspect ratio (start, end and aspect 0.0).
void draw_circle(double x, double y, double r, int32_t colour, double start,
                 double end, double aspect, uint32_t flags);
