// The presentation's rules as pure functions (see presentation_rules.h).
#include "presentation_rules.h"

#include <cmath>
#include <cstdlib>

namespace {

// A length computed in extended precision, truncated towards zero and kept
// within what a window can be (a nonsense aspect gives no undefined cast).
int truncated_length(long double v)
{
    if (!(v >= 1.0L)) return 0;   // also a not-a-number
    if (v > 32767.0L) return 32767;
    return static_cast<int>(v);
}

// Keeps the height, the width follows: w = trunc(h * aspect).
Size width_from_height(int h, float aspect)
{
    return Size{truncated_length(static_cast<long double>(h) * static_cast<long double>(aspect)), h};
}

// Keeps the width, the height follows: h = trunc(w / aspect).
Size height_from_width(int w, float aspect)
{
    return Size{w, truncated_length(static_cast<long double>(w) / static_cast<long double>(aspect))};
}

// A window has no side of 0 pixels, and the window system refuses a request
// for one: where the aspect rule gives 0 (a window 1 pixel wide), 1 is asked.
Size at_least_one_pixel(Size s) { return Size{s.w < 1 ? 1 : s.w, s.h < 1 ? 1 : s.h}; }

}  // namespace

float size_ratio(Size s)
{
    return static_cast<float>(s.w) / static_cast<float>(s.h);
}

Size aspect_rule(Size previous, Size client, float aspect)
{
    // Only the height changed, only the width changed (which also stands when
    // nothing changed), or both: the side that changed more stays.
    if (client.h == previous.h) return height_from_width(client.w, aspect);
    if (client.w == previous.w) return width_from_height(client.h, aspect);
    if (std::abs(client.h - previous.h) < std::abs(client.w - previous.w))
        return height_from_width(client.w, aspect);
    return width_from_height(client.h, aspect);
}

Size fit_within(Size size, Size screen)
{
    if (screen.w < 1 || screen.h < 1) return size;
    if (size.w <= screen.w && size.h <= screen.h) return size;
    // Compared as w / h against screen.w / screen.h, without rounding.
    const int64_t w = size.w < 1 ? 1 : size.w;
    const int64_t h = size.h < 1 ? 1 : size.h;
    const auto scaled = [](int64_t side, int64_t to, int64_t from) {   // side * to / from, to nearest
        return static_cast<int>((2 * side * to + from) / (2 * from));
    };
    if (w * screen.h >= h * screen.w) return at_least_one_pixel(Size{screen.w, scaled(h, screen.w, w)});
    return at_least_one_pixel(Size{scaled(w, screen.h, h), screen.h});
}

Size largest_of_aspect(Size screen, float aspect)
{
    const Destination most = letterbox(screen, aspect);
    return at_least_one_pixel(Size{most.w, most.h});
}

FollowDecision follow_frame(int32_t scaling, Size previous_client, Size client, Size frame,
                            float last_set_ratio, bool frame_size_changed)
{
    FollowDecision d;
    if (client.w <= 0 || client.h <= 0 || frame.w <= 0 || frame.h <= 0) return d;   // minimised
    const float client_ratio = size_ratio(client);
    const float aspect = size_ratio(frame);
    if (scaling != 0 && client_ratio != last_set_ratio && client_ratio != aspect) {
        d.kind = FollowDecision::aspect_resize;
        d.size = at_least_one_pixel(aspect_rule(previous_client, client, aspect));
    } else if (client != frame && frame_size_changed) {
        d.kind = FollowDecision::frame_resize;
        d.size = frame;
    }
    return d;
}

Destination letterbox(Size client, float aspect)
{
    const float r = size_ratio(client);
    if (r == aspect) return Destination{0, 0, client.w, client.h, false};
    if (r > aspect) {
        const int w = width_from_height(client.h, aspect).w;
        return Destination{client.w / 2 - w / 2, 0, w, client.h, false};
    }
    const int h = height_from_width(client.w, aspect).h;
    return Destination{0, client.h / 2 - h / 2, client.w, h, false};
}

Destination picture_destination(Size client, Size frame, int32_t presentation_mode,
                                int32_t scaling, bool smoothing)
{
    if (client == frame) return Destination{0, 0, frame.w, frame.h, false};
    switch (presentation_mode) {
    case mode_full_stretched:
        return Destination{0, 0, client.w, client.h, smoothing};
    case mode_full_aspect: {
        Destination d = letterbox(client, size_ratio(frame));
        d.filtered = smoothing;
        return d;
    }
    default:
        if (scaling != 0) return Destination{0, 0, client.w, client.h, true};
        // Not stretched: the frame at the top left, as it is.
        return Destination{0, 0, frame.w, frame.h, false};
    }
}

AltEnterResult alt_enter_step(int32_t current, int32_t pending, bool smoothing)
{
    int32_t m = pending != mode_none ? pending : current;
    bool s = smoothing;
    if (m == mode_full_aspect && s) {
        m = mode_window;   // smoothing stays on
    } else if (!s && m != mode_window) {
        s = true;
    } else {
        m = m + 1;
        s = false;
    }
    // A step back to the current mode cancels a change still pending.
    return AltEnterResult{m != current ? m : mode_none, s};
}

bool redraw_needed(const RedrawInputs& in)
{
    if (in.exposed) return true;
    if (in.newer_frame_complete && !in.picture_paused) return true;
    if (!in.frame_on_display) return false;   // nothing built yet
    if (in.resize_outstanding) return false;
    return in.mode_change_pending || in.size_report_since_last || in.asked_again;
}
