// The process: set-up, the program thread, the housekeeping thread and the
// shutdown.
//
// The threads, what each owns and what it waits on (wake.h has the wake-up
// protocol; none of them wakes on a clock while nothing happens):
//
// | thread       | runs, owns                               | sleeps until                         |
// |--------------|------------------------------------------|--------------------------------------|
// | main         | the window and its event loop (back-end) | an X event, a frame completed, the   |
// |              | key handling (post_key_down), the frame  | title changed, a resize's time limit |
// |              | on display                               |                                      |
// | program      | the routine: the page, the key queue's   | a key, Pause and its end, the exit   |
// |              | reading side, the number input, the      | request, a hold acknowledged, the    |
// |              | error box                                | end of a step's wait                 |
// | housekeeping | the frame builder and its page copy, the | an end or close request, the program |
// |              | shutdown (Housekeeping)                  | thread parked, the page changed, a   |
// |              |                                          | hold or rebuild asked for, the next  |
// |              |                                          | frame turn while the page changes    |
//
// The program uses no timed events, so there is no event-timer thread, and
// the shutdown waits for the program thread alone.
#pragma once

#include <cstdint>

// ProgramEntry, start_run and Housekeeping, which the process entry and a
// back-end that runs the process its own way share.
#include "housekeeping_turns.h"

struct WindowBackend;   // backend.h

// Renews the run's state (run_part.h): every part of every layer in its
// start state (start screen, empty queue, no title, run-control words 0),
// the frame requests before the page (run_state.cpp). No other thread may
// be using the runtime.
void runtime_setup();

// While the page changes, a frame turn comes about every 32 ms: about 30
// frames a second, enough to watch the routine draw, and a drawing that a
// frame caught half done is shown whole by the next one. The first turn
// after the builder has rested waits 2 ms, so that the drawing that woke it
// (a key's echo, a step) is usually whole in that first frame.
constexpr int frame_period_ms = 32;
constexpr int frame_settle_ms = 2;

// Sets exit_requested_flag, then event_pending_flag, then wakes the program
// thread.
void begin_shutdown();

// The process entry: set-up, program thread, housekeeping thread, then the
// back-end's window on this thread (its wake-up installed first). Without
// a window (run_window nullptr) it waits for the end and returns the exit
// code.
int runtime_main(int argc, char** argv, ProgramEntry program, const WindowBackend& backend);
