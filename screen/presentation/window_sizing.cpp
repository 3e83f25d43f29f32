// The window's sizes and the follow step of the redraw (main thread).
#include "window_sizing.h"

void WindowSizes::reported(Size size)
{
    previous_client = client;
    client = size;
}

bool WindowSizes::client_beyond_screen() const
{
    return screen.w >= 1 && screen.h >= 1 && (client.w > screen.w || client.h > screen.h);
}

FollowDecision WindowSizes::follow(int32_t scaling, Size frame_size)
{
    const bool size_changed = frame_size != frame;
    frame = frame_size;
    FollowDecision d = follow_frame(scaling, previous_client, client, frame_size, last_set_ratio, size_changed);
    if (d.kind == FollowDecision::keep && client_beyond_screen()) {
        d.kind = FollowDecision::screen_resize;
        d.size = client;
    }
    if (d.kind == FollowDecision::aspect_resize && fit_within(d.size, screen) != d.size) {
        // The rule's size is beyond the screen (and its sides may have been
        // cut to what a window can be): the largest size of the picture's
        // aspect within the screen, by the rule's own arithmetic.
        const Destination most = letterbox(screen, size_ratio(frame_size));
        d.size = Size{most.w < 1 ? 1 : most.w, most.h < 1 ? 1 : most.h};
    }
    d.size = fit_within(d.size, screen);
    if (d.kind == FollowDecision::aspect_resize || d.kind == FollowDecision::screen_resize)
        last_set_ratio = size_ratio(d.size);
    return d;
}
