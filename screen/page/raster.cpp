// Lines and circles on the current page, clipped to its view port.
//
// Lines: ends rounded ties-to-even, clipped edge by edge (right, left, top,
// bottom) with the start's move kept as the style offset, then stepped along
// the major axis with a single-precision running minor value. Circles: the
// upper right quarter traced by a rotating unit vector, thinned, mirrored
// and clipped pixel by pixel.
//
// Clipping is done in double precision on the unbounded coordinates, so a
// huge coordinate never reaches an integer conversion or a long loop: after
// clipping every end lies inside the view port. Non-finite coordinates draw
// nothing. Depends on the page (page.h) and run control (errors).
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "page.h"
#include "run_control.h"

namespace {

struct ClipRect {
    double left, top, right, bottom;

    bool contains(double x, double y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct LinePoint {
    double x, y;   // integral values, possibly far off the page
    bool operator==(const LinePoint&) const = default;
};

// Nearest integer, ties to even, whatever the rounding mode.
double round_ties_even(double v)
{
    const double down = std::floor(v);
    const double fraction = v - down;
    if (fraction > 0.5) return down + 1;
    if (fraction < 0.5) return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// numerator / divisor with divisor >= 0; a zero divisor gives an infinity of
// the numerator's sign (the numerator is then never 0).
double slope_over(double numerator, double divisor)
{
    if (divisor == 0) return std::copysign(std::numeric_limits<double>::infinity(), numerator);
    return numerator / divisor;
}

// The clipped coordinate of an edge crossing: single precision, then the
// nearest integer.
double crossing_pixel(double crossing) { return round_ties_even(double(float(crossing))); }

// Moves `from` onto the first edge of the view port that the segment towards
// `to` crosses, tried in the order right, left, top, bottom. False when no
// edge is taken.
bool move_onto_edge(LinePoint& from, const LinePoint& to, const ClipRect& view)
{
    const double sx = slope_over(to.x - from.x, std::fabs(to.y - from.y));
    const double sy = slope_over(to.y - from.y, std::fabs(to.x - from.x));
    if (from.x > view.right && sx < 0) {
        const double y = from.y + (from.x - view.right) * sy;
        if (y >= view.top && y <= view.bottom) {
            from = {view.right, crossing_pixel(y)};
            return true;
        }
    }
    if (from.x < view.left && sx > 0) {
        const double y = from.y + (view.left - from.x) * sy;
        if (y >= view.top && y <= view.bottom) {
            from = {view.left, crossing_pixel(y)};
            return true;
        }
    }
    if (from.y < view.top && sy > 0) {
        const double x = from.x + (view.top - from.y) * sx;
        if (x >= view.left && x <= view.right) {
            from = {crossing_pixel(x), view.top};
            return true;
        }
    }
    if (from.y > view.bottom && sy < 0) {
        const double x = from.x + (from.y - view.bottom) * sx;
        if (x >= view.left && x <= view.right) {
            from = {crossing_pixel(x), view.bottom};
            return true;
        }
    }
    return false;
}

bool both_beyond_one_edge(const LinePoint& a, const LinePoint& b, const ClipRect& view)
{
    return (a.x < view.left && b.x < view.left) || (a.x > view.right && b.x > view.right) ||
           (a.y < view.top && b.y < view.top) || (a.y > view.bottom && b.y > view.bottom);
}

// Bit 15 belongs to pixel 0 of the pattern.
bool style_sets(uint16_t style, int position) { return ((style >> (15 - (position & 15))) & 1) != 0; }

// Steps from start to end (both inside the view port) along the major axis.
void raster_segment(Page& page, int x1, int y1, int x2, int y2, uint16_t style, int offset, int colour)
{
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const bool along_x = dx > dy;
    const int length = along_x ? dx : dy;
    const int major_start = along_x ? x1 : y1;
    const int major_step = (along_x ? x2 - x1 : y2 - y1) >= 0 ? 1 : -1;
    const int minor_start = along_x ? y1 : x1;
    const int minor_end = along_x ? y2 : x2;
    const float slope = length == 0 ? 0.0f : float(minor_end - minor_start) / float(length);
    float running = float(minor_start);
    Page::Batch segment(page);
    for (int i = 0; i <= length; ++i) {
        const int major = major_start + i * major_step;
        const int minor = int(std::round(running));   // halves away from zero
        const int x = along_x ? major : minor;
        const int y = along_x ? minor : major;
        // Both ends lie in the view port, so every pixel does; the test only
        // guards the page's memory.
        if (style_sets(style, offset + i) && x >= page.clip_left && x <= page.clip_right &&
            y >= page.clip_top && y <= page.clip_bottom)
            segment.set(x, y, colour);
        running = running + slope;
    }
}

void draw_line(Page& page, float fx1, float fy1, float fx2, float fy2, int colour, uint16_t style)
{
    if (!std::isfinite(fx1) || !std::isfinite(fy1) || !std::isfinite(fx2) || !std::isfinite(fy2))
        return;
    const ClipRect view{double(page.clip_left), double(page.clip_top), double(page.clip_right),
                        double(page.clip_bottom)};
    LinePoint start{round_ties_even(fx1) + page.origin_x, round_ties_even(fy1) + page.origin_y};
    LinePoint end{round_ties_even(fx2) + page.origin_x, round_ties_even(fy2) + page.origin_y};

    double offset = 0;   // pixels cut off at the start; only its value mod 16 counts
    if (view.contains(start.x, start.y)) {
        if (end == start) {
            if (style_sets(style, 0)) page.set(int(start.x), int(start.y), colour);
            return;
        }
    } else {
        if (end == start || both_beyond_one_edge(start, end, view)) return;
        const LinePoint original = start;
        if (!move_onto_edge(start, end, view)) return;
        offset = std::max(std::fabs(start.x - original.x), std::fabs(start.y - original.y));
    }
    if (!view.contains(end.x, end.y) && !move_onto_edge(end, start, view)) return;

    raster_segment(page, int(start.x), int(start.y), int(end.x), int(end.y), style,
                   int(std::fmod(offset, 16.0)), colour);
}

// Circles: the radius above which a circle draws nothing, so that the
// quarter's steps (about 1.6 per pixel of radius) stay a bounded piece of
// work.
constexpr double largest_circle_radius = 16777216.0;   // 2^24
constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

struct CircleOffset {
    int x, y;
};

void plot_mirrored(Page::Batch& circle, int cx, int cy, CircleOffset p, int colour)
{
    const Page& page = circle.page();
    const int xs[4] = {cx + p.x, cx - p.x, cx - p.x, cx + p.x};
    const int ys[4] = {cy + p.y, cy + p.y, cy - p.y, cy - p.y};
    for (int i = 0; i < 4; ++i) {
        if (xs[i] < page.clip_left || xs[i] > page.clip_right || ys[i] < page.clip_top ||
            ys[i] > page.clip_bottom)
            continue;
        circle.set(xs[i], ys[i], colour);
    }
}

bool more_than_one_apart(CircleOffset a, CircleOffset b)
{
    return std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1;
}

void trace_circle(Page& page, double x, double y, double r, int colour)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
    if (r < 0 || r > largest_circle_radius) return;
    const double centre_x = x + page.origin_x;
    const double centre_y = y + page.origin_y;
    const double rx = r;
    const double ry = r * mode9_aspect;
    if (page.clip_left > centre_x + rx + 0.5 || page.clip_top > centre_y + ry + 0.5 ||
        centre_x - rx - 0.5 > page.clip_right || centre_y - ry - 0.5 > page.clip_bottom)
        return;
    // Past the reject the centre lies within the radius limit of the page.
    const int cx = int(std::round(centre_x));
    const int cy = int(std::round(centre_y));

    const long steps = long(std::trunc(two_pi * r / 4 + 0.5));
    const double step_angle = steps > 0 ? (pi / 2) / double(steps) : 0.0;
    const double cos_d = std::cos(step_angle);
    const double sin_d = std::sin(step_angle);
    double c = 1.0;
    double s = 0.0;
    auto offset_now = [&] {
        return CircleOffset{int(std::trunc(c * rx + 0.5)), int(std::trunc(s * ry - 0.5))};
    };

    Page::Batch circle(page);
    CircleOffset last_plotted = offset_now();
    plot_mirrored(circle, cx, cy, last_plotted, colour);
    CircleOffset held{};
    for (long k = 1; k <= steps; ++k) {
        const double next_c = c * cos_d + s * sin_d;
        const double next_s = s * cos_d - c * sin_d;
        c = next_c;
        s = next_s;
        const CircleOffset point = offset_now();
        if (k >= 2 && more_than_one_apart(point, last_plotted)) {   // decide on step k - 1
            plot_mirrored(circle, cx, cy, held, colour);
            last_plotted = held;
        }
        if (k < steps) {
            held = point;
        } else {
            plot_mirrored(circle, cx, cy, point, colour);
        }
    }
}

}  // namespace

void draw_line_or_box(float x1, float y1, float x2, float y2, int32_t colour, int32_t kind,
                      int32_t style, uint32_t flags)
{
    if (error_pending()) return;
    // Only lines with a first point; boxes and relative forms are not supported.
    if (kind != 0 || (flags & first_point_given) == 0 ||
        (flags & ~(first_point_given | colour_given | style_given)) != 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    Page& page = current_page();
    const int ink = (flags & colour_given) != 0 ? colour : page.foreground;
    const uint16_t pattern = (flags & style_given) != 0 ? uint16_t(uint32_t(style) & 0xFFFF) : uint16_t(0xFFFF);
    draw_line(page, x1, y1, x2, y2, ink, pattern);
}

void draw_circle(double x, double y, double r, int32_t colour, double, double, double, uint32_t flags)
{
    if (error_pending()) return;
    // Only full circles with the mode's aspect; arcs and aspects are not supported.
    if ((flags & ~circle_colour_given) != 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    Page& page = current_page();
    const int ink = (flags & circle_colour_given) != 0 ? colour : page.foreground;
    trace_circle(page, x, y, r, ink);
}
