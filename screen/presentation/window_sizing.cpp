// The window's sizes and the follow step of the redraw (main thread).
#include "window_sizing.h"

void WindowSizes::reported(Size size)
{
    previous_client = client;
    client = size;
}

FollowDecision WindowSizes::follow(int32_t scaling, Size frame_size)
{
    const bool size_changed = frame_size != frame;
    frame = frame_size;
    const FollowDecision d = follow_frame(scaling, previous_client, client, frame_size, last_set_ratio, size_changed);
    if (d.kind == FollowDecision::aspect_resize) last_set_ratio = size_ratio(d.size);
    return d;
}
