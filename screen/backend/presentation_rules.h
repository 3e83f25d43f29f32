// The rules of the presentation, as pure functions: how the window follows
// the frame (the aspect rule), where the picture lands in the client area
// (stretched, letterboxed or pixel for pixel), how Alt+Enter steps the
// presentation mode, and when a redraw has anything to do. The window layer
// (x11/window_glut.cpp) holds the state and calls these; the tests drive them
// with tables.
#pragma once

#include <cstdint>

struct Size {
    int w = 0;
    int h = 0;
    bool operator==(const Size&) const = default;
};

// Presentation modes.
enum : int32_t {
    mode_window = 0,
    mode_full_stretched = 1,
    mode_full_aspect = 2,
    mode_none = -1,   // no change pending
};

// width / height in single precision.
float size_ratio(Size s);

// The aspect rule: the client size that keeps picture aspect `aspect` after
// the user resized the client area from `previous` to `client`. The side
// that changed more stays (on a tie, the height); products and quotients in
// extended precision, truncated towards zero.
Size aspect_rule(Size previous, Size client, float aspect);

// The window system's limit on the sizes it grants, as a desktop sets it:
// no client area larger than the screen. `size` itself when it fits within
// `screen`; else the largest size of its ratio that does (the side that
// overruns more becomes the screen's, the other is scaled and rounded to
// the nearest pixel), no side below 1 pixel. A screen side below 1 sets no
// limit.
Size fit_within(Size size, Size screen);
// The largest size of picture aspect `aspect` within `screen`, by the
// aspect rule's own arithmetic (the letterbox's picture), no side below 1
// pixel: where the rule's size does not fit the screen.
Size largest_of_aspect(Size screen, float aspect);

// Where the window goes after a frame was taken (in the window, no change
// pending).
struct FollowDecision {
    // screen_resize: a client area larger than the screen, which the rules
    // would keep, is brought within it (WindowSizes::follow).
    enum Kind { keep, aspect_resize, frame_resize, screen_resize } kind = keep;
    Size size;   // the client size to ask for (every kind but keep)
};
// scaling: the scaling mode (0 = not stretched, 2 = stretched). last_set: the
// ratio the aspect rule last asked for. frame_size_changed: this frame's size
// differs from the previous frame's. No side asked for is below 1 pixel.
FollowDecision follow_frame(int32_t scaling, Size previous_client, Size client, Size frame,
                            float last_set_ratio, bool frame_size_changed);

// The picture's place in the client area, rows counted from the top.
struct Destination {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool filtered = false;   // linear filtering (else nearest, pixel for pixel)
    bool operator==(const Destination&) const = default;
};
Destination picture_destination(Size client, Size frame, int32_t presentation_mode,
                                int32_t scaling, bool smoothing);

// The letterbox of a picture of aspect `aspect` in the client area.
Destination letterbox(Size client, float aspect);

// Alt+Enter: from the current mode, the pending one (mode_none when none)
// and full-screen smoothing to the new pending mode (mode_none when the mode
// stays as it is) and smoothing.
struct AltEnterResult {
    int32_t pending = mode_none;
    bool smoothing = false;
    bool operator==(const AltEnterResult&) const = default;
};
AltEnterResult alt_enter_step(int32_t current, int32_t pending, bool smoothing);

// The redraw rule: has the window anything to draw? The window's event loop
// asks it before it asks for a redraw, and the redraw asks it again (the
// window system also calls the redraw when the window was exposed). A frame
// turn that built no frame brings nothing new: drawing the same picture
// again 30 times a second costs a software renderer more than a tenth of a
// core. So only these count: the window exposed (always), a newer frame to
// show, and, once a frame is on display, a mode change, a size report or a
// redraw asked again. While the picture is paused the window keeps the
// picture of the moment the pause began: newer frames wait for the end of
// the pause. A resize that the window has not answered yet holds the
// following and Alt+Enter up: a mode change, a size report and a redraw
// asked again wait for its answer (or the end of its time limit) instead of
// asking again and again.
struct RedrawInputs {
    bool exposed = false;                 // the window system wants the client area repainted
    bool frame_on_display = false;        // a frame has been shown
    bool newer_frame_complete = false;    // a complete frame is newer than the one on display
    bool picture_paused = false;
    bool mode_change_pending = false;
    bool size_report_since_last = false;  // the window reported a size since the last redraw
    bool asked_again = false;             // the last redraw asked the window for a resize or a mode change
    bool resize_outstanding = false;      // a resize asked of the window, not answered, within its time limit
};
bool redraw_needed(const RedrawInputs& in);
