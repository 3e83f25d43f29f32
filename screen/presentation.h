// Frames: the page turned through its palette into 32-bit images, passed to
// the window through three buffers without a lock.
#pragma once

// One frame turn of the housekeeping thread (every second turn): builds a
// frame when the page or its palette changed, or a rebuild is forced.
void frame_turn();

// Alt+Enter (main thread, from post_key_down): steps the presentation mode
// and full-screen smoothing, forces a rebuild.
void presentation_alt_enter();

void presentation_reset();
