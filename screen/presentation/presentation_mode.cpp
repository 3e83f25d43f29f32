// The presentation mode that Alt+Enter steps (a key press on the main
// thread) and the redraw carries out (main thread).
#include "presentation_mode.h"

#include <atomic>

#include "frame_requests.h"
#include "presentation.h"
#include "presentation_rules.h"
#include "run_part.h"

namespace {
constinit PresentationModeState presentation_mode_state;
std::atomic<int32_t>& current_mode() { return presentation_mode_state.current; }
std::atomic<int32_t>& pending_mode() { return presentation_mode_state.pending; }
std::atomic<bool>& smoothing() { return presentation_mode_state.smoothing; }
static_assert(mode_window == 0 && mode_none == -1, "the start state in presentation.h");
}  // namespace

void renew_presentation_mode() { renew(presentation_mode_state); }

void presentation_alt_enter()
{
    const AltEnterResult r = alt_enter_step(current_mode().load(), pending_mode().load(), smoothing().load());
    smoothing().store(r.smoothing);
    pending_mode().store(r.pending);
    // A forced rebuild makes the next frame turn build and hand over a frame even on an unchanged
    // page, so the redraw runs and carries out the new mode.
    force_frame_rebuild();
}

int32_t presentation_mode() { return current_mode().load(); }
int32_t pending_presentation_mode() { return pending_mode().load(); }
bool full_screen_smoothing() { return smoothing().load(); }

void presentation_mode_applied(int32_t mode)
{
    current_mode().store(mode);
    int32_t expected = mode;
    // The pending word is cleared only while it still names the mode just applied; if another
    // Alt+Enter stored a different mode meanwhile, that change stays pending for the next redraw.
    pending_mode().compare_exchange_strong(expected, mode_none);
}
