// The run's state: each layer keeps its own parts beside their declarations
// (run_part.h), and the renewal of a run renews them all here.
//
// One renewal touches another part: the page's start screen is written
// through the page's accessors, whose palette stores wake the frame builder
// if it rests (frame_requests.h), and the last run may have left it
// resting. So the frame requests are renewed before the page: the builder
// is awake then, and the renewal wakes no thread, calls nothing of the
// platform (whichever is installed: start_run installs the back-end's only
// after the renewal) and leaves no signal in the new run's wake words
// (tests/run_state_test.cpp). No other renewal reads or writes another
// part, so the rest of the order is free.
//
// Not part of a run: the platform in use (chosen by the process entry or a
// test) and the counters of page serials and of page holds (never reused).
#include "runtime.h"

#include "conversions.h"
#include "frame_requests.h"
#include "keys.h"
#include "number_input.h"
#include "page.h"
#include "presentation.h"
#include "run_control.h"
#include "text_values.h"
#include "wake.h"
#include "window_settings.h"

void runtime_setup()
{
    // The words the threads hand each other.
    renew_wake();
    renew_run_control();
    renew_frame_requests();   // before the page (above)
    // The page and what the routine reads and writes beside it.
    renew_page();
    renew_keys();
    renew_number_input();
    renew_text_values();
    renew_variable_storage();
    // What the presentation makes of the page.
    renew_presentation();
    renew_presentation_mode();
    renew_window_settings();
}
