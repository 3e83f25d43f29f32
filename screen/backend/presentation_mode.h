// The presentation mode: the window, or full screen stretched or at the
// page's aspect ratio, with or without smoothing. Alt+Enter steps it (from
// the key handling); the window's redraw carries the change out.
#pragma once

#include <cstdint>

// Alt+Enter (main thread, from post_key_down): steps the presentation mode
// and full-screen smoothing, forces a rebuild of the next frame.
void presentation_alt_enter();

// The presentation mode (presentation_rules.h: mode_window,
// mode_full_stretched, mode_full_aspect), the pending change (mode_none when
// none) and full-screen smoothing.
int32_t presentation_mode();
int32_t pending_presentation_mode();
bool full_screen_smoothing();
// The redraw has carried out the pending change to `mode`: it becomes the
// presentation mode (unless another Alt+Enter changed the pending mode
// meanwhile, which the next redraw handles).
void presentation_mode_applied(int32_t mode);

