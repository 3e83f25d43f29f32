// A run's state in one place. Every part of the runtime that a run changes
// keeps its state in one struct of its own module (declared in the module's
// header, in its start state by its member initialisers), and RunState
// holds one of each. runtime_setup renews the whole object at once:
// destroyed and made anew in place, so every part starts from its start
// state and no list of resets has to be kept in step by hand; a new module
// adds its struct here and is renewed with the rest.
//
// The names of the shared words (pending_error, event_pending_flag,
// key_queue, shown_page, ...) are defined with the state (run_state.cpp):
// each is a reference to its member, valid across renewals (the object is
// replaced in place by one of the same type). A module reaches the rest of
// its part through the function declared beside its struct
// (page_state(), keys_state(), ...), which binds nothing at start-up.
//
// Not part of a run: the platform in use (chosen by the process entry or a
// test) and the counter of page serials (never reused).
#pragma once

#include <memory>

#include "conversions.h"
#include "frame_requests.h"
#include "keys.h"
#include "number_input.h"
#include "page.h"
#include "presentation.h"
#include "presentation_mode.h"
#include "run_control.h"
#include "runtime.h"
#include "text_values.h"
#include "wake.h"
#include "window_settings.h"

struct RunState {
    // Constructed first: the page's start screen already notes its changes
    // for the frame builder and may look at the wake words.
    WakeState wake;
    RunControlState control;
    FrameRequestState frame_requests;
    PageState page;
    KeysState keys;
    NumberInputState number_input;
    PresentationState presentation;
    PresentationModeState presentation_mode;
    WindowSettingsState window;
    TextValuesState text_values;
    VariableStorageState variable_storage;
    ProcessState process;
};

// The run's state. Never destroyed, so no exit-time destructor can free what
// another thread still uses while the process ends.
extern RunState& run_state;

// Makes a part of the run's state (or all of it) anew, in place. Only while
// no other thread uses it: before the threads start, or in a test.
template <class Part>
void renew(Part& part)
{
    std::destroy_at(&part);
    std::construct_at(&part);
}
