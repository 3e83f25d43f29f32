// The window's sizes as its back-end keeps them (main thread): the client
// size the window last reported and the one before it, the size of the
// frame last shown, the ratio the aspect rule last asked for; and the follow
// step of the redraw, which says what client size to ask of the window. The
// back-end asks the window system for that size and feeds the reports back;
// the tests drive the same code, granting each size at once.
#pragma once

#include <cstdint>

#include "presentation_rules.h"

struct WindowSizes {
    Size client{640, 400};            // the window's client area at first
    Size previous_client{640, 400};
    Size frame{640, 400};
    float last_set_ratio = 1.6f;
    Size screen{};                    // no size larger is asked for (none: no limit)

    // A size report from the window.
    void reported(Size size);
    // The redraw in the window (no mode change pending) took a frame of size
    // `frame_size`: the frame size and, for an aspect resize, the last set
    // ratio are kept; the decision says what to ask of the window, fitted
    // within the screen (the last set ratio is the fitted size's).
    FollowDecision follow(int32_t scaling, Size frame_size);
    // The client area is larger than the screen: another program made it so,
    // and drawing into it would cost memory in proportion to its size.
    bool client_beyond_screen() const;
};
