// The process: set-up, the program thread, the housekeeping thread, the
// shutdown.
#pragma once

#include <cstdint>

using ProgramEntry = void (*)();

// Resets every part of the runtime to its start state (start screen, empty
// queue, no title, run-control words 0). runtime_main does it once; the
// headless runtime before every run.
void runtime_setup();

// The program thread's body: runs the routine; catches the unwinding of a
// parked thread in tests.
void program_thread_entry(ProgramEntry program);

// The housekeeping thread's turn sleeps 15 ms and then 1 ms (the clock tick
// of the turn): about 16 ms, one refresh of a 60 Hz display, so an end or a
// close request is seen within a display frame. A frame turn comes every
// second turn, about 30 frames a second, which is enough to watch the
// routine draw and halves the cost of comparing the page.
constexpr int housekeeping_sleep_ms = 15;
constexpr int housekeeping_tick_ms = 1;
constexpr int housekeeping_turn_ms = housekeeping_sleep_ms + housekeeping_tick_ms;

// The housekeeping thread's loop: its turns, a frame every second turn, the
// shutdown on an end or close request.
void system_thread_loop();

// Sets exit_requested_flag, then event_pending_flag.
void begin_shutdown();

struct WindowHooks {
    // Creates the window and runs its event loop; returns only when the
    // window cannot be made (the exit code, 1). nullptr: no window, the main
    // thread waits for the shutdown.
    int (*run_window)(int argc, char** argv) = nullptr;
};

// The process entry: set-up, program thread, housekeeping thread, window.
int runtime_main(int argc, char** argv, ProgramEntry program, const WindowHooks& hooks);
