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
    // Beyond the screen: the aspect rule's size (whose sides may have been
    // cut to what a window can be) gives way to the picture's aspect, any
    // other size keeps its own ratio.
    const Size fitted = fit_within(d.size, screen);
    if (fitted != d.size)
        d.size = d.kind == FollowDecision::aspect_resize ? largest_of_aspect(screen, size_ratio(frame_size)) : fitted;
    if (d.kind == FollowDecision::aspect_resize || d.kind == FollowDecision::screen_resize)
        last_set_ratio = size_ratio(d.size);
    return d;
}
