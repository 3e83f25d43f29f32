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

// Where the window goes after a frame was taken (in the window, no change
// pending).
struct FollowDecision {
    enum Kind { keep, aspect_resize, frame_resize } kind = keep;
    Size size;   // the client size to ask for (aspect_resize, frame_resize)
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

// Step 1 of the redraw: does this redraw have anything to do? A frame turn
// that built no frame brings nothing new: drawing the same picture again 30
// times a second costs a software renderer more than a tenth of a core. So
// only a newer frame, a mode change, a size report or a forced repaint count.
struct RedrawInputs {
    bool newer_frame_complete = false;    // a complete frame is newer than the one on display
    bool mode_change_pending = false;
    bool size_report_since_last = false;
    bool forced = false;                  // the window must be repainted (exposed, asked again)
};
bool redraw_needed(const RedrawInputs& in);
