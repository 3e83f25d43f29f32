// The run's state: each layer keeps its own parts beside their declarations
// (run_part.h), and the renewal of a run renews them all here, in the order
// the parts need.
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
    // First the words the others use while they are made anew: the page's
    // start screen notes its changes for the frame builder (the frame
    // requests) and may wake it (the wake words).
    renew_wake();
    renew_run_control();
    renew_frame_requests();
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
