// The contract between the core and a window back-end: every call the core
// makes into a back-end and every call a back-end makes into the core, with
// the thread each runs on. A new back-end starts from this header alone.
// The build holds it: x11/ (freeglut, OpenGL, Xlib) and the headless
// runtime (headless/, the same contract without a window) are compiled with
// this folder and platform/ as their only include roots of the core
// (screen/x11/CMakeLists.txt, screen/headless/CMakeLists.txt), so no other
// core header can be found from there by its name, and the layers' check
// (scripts/check_layers.py) refuses any other spelling and a symbol the
// contract does not declare. Being compiled so is what makes a folder a
// back-end to the check: it has no table to add a new one to.
//
// The core calls the back-end (WindowBackend, handed to runtime_main by the
// process entry, or to start_run by a back-end that runs the process its
// own way, as the headless runtime does: housekeeping_turns.h):
//   run_window    main thread   makes the window and runs its event loop
//                               for the rest of the process
//   wake          any thread    something new to show: a frame completed or
//                               the title changed
//
// The back-end calls the core:
//   post_key_down            main thread   each key press (key_event.h),
//                                          auto-repeats included; the keys
//                                          its toolkit drops must be
//                                          fetched too (freeglut drops
//                                          Pause, Break, Scroll Lock and
//                                          Caps Lock), all in the order
//                                          they were typed
//   request_close            main thread   the close box: the window stays
//                                          until the process ends
//   presentation_frames()    main thread   the display side of the frame
//                                          buffers (frames.h): take the
//                                          newest frame, ask for a newer
//   picture_paused           main thread   while paused the window keeps the
//                                          picture of the moment the pause
//                                          began: a redraw draws the frame
//                                          on display again, no newer one
//   take_window_title        main thread   the title, once per change
//   window_scaling_mode      main thread   0: pixel for pixel, 2: stretched
//   presentation mode        main thread   presentation_mode.h: the mode,
//                                          the change Alt+Enter asked for,
//                                          its smoothing; the back-end
//                                          reports the change carried out
//   WindowSizes and the      main thread   the window's size bookkeeping and
//   presentation rules                     the aspect rule, where the picture
//                                          lands (window_sizing.h,
//                                          presentation_rules.h)
//   platform()               any thread    the platform in use
//                                          (platform.h): its clock, waits
//                                          and boxes
//   SystemPlatform           any thread    the platform a back-end's own
//                                          platform derives from (a message
//                                          box of its own); a box that cannot
//                                          be shown goes to stderr
//   font_8x16                any thread    the runtime's font, for boxes
//
// Frames and the wake-up: the frame builder stores a frame's tag (release)
// and then calls wake; the back-end's event loop must look at the frames
// (an acquire load of the tags) after it has taken the wake-up in, so a
// frame completed after the look brings another wake-up.
#pragma once

#include <cstdint>
#include <string>

#include "font.h"
#include "key_event.h"
#include "platform.h"
#include "frames.h"
#include "presentation_mode.h"
#include "presentation_rules.h"
#include "system_platform.h"
#include "window_sizing.h"

struct WindowBackend {
    // Makes the window and runs its event loop; returns only when the window
    // cannot be made, with the exit code (1). nullptr: no window; the main
    // thread waits for the end of the run.
    int (*run_window)(int argc, char** argv) = nullptr;
    // Wakes the event loop (nullptr: nothing to wake). May be called before
    // run_window has made anything to wake.
    void (*wake)() = nullptr;
    // The platform of the run, installed before the program thread starts;
    // nullptr: the one installed stays (the process entry installs it).
    Platform* platform = nullptr;
};

// The close box (or the window system's close command): sets bit 0 of
// close_request_flag and wakes the housekeeping thread, which starts the
// shutdown.
void request_close();

// The user has paused the picture (Pause until the next key).
bool picture_paused();

// The title the routine set, when it changed since `applied_generation`
// (updated); false when it did not.
bool take_window_title(uint32_t& applied_generation, std::string& title);

// The scaling mode the routine set: 0 not stretched, 2 stretched.
int32_t window_scaling_mode();
