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
// |              | shutdown (Housekeeping below)            | thread parked, the page changed, a   |
// |              |                                          | hold or rebuild asked for, the next  |
// |              |                                          | frame turn while the page changes    |
//
// The program uses no timed events, so there is no event-timer thread, and
// the shutdown waits for the program thread alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

using ProgramEntry = void (*)();

struct WindowBackend;   // backend.h

// Renews the run's state (run_state.h), every part of the runtime in its
// start state (start screen, empty queue, no title, run-control words 0).
// No other thread may be using the runtime.
void runtime_setup();

// The start of a run, the same for every back-end: renews the run's state,
// installs the back-end's platform (if it brings one) and its window waker,
// then starts the program thread, which runs the routine (a test platform
// may unwind it once it has parked). runtime_main starts every run of the
// program with it, the headless runtime each of its runs.
std::thread start_run(ProgramEntry program, const WindowBackend& backend);

// While the page changes, a frame turn comes about every 32 ms: about 30
// frames a second, enough to watch the routine draw, and a drawing that a
// frame caught half done is shown whole by the next one. The first turn
// after the builder has rested waits 2 ms, so that the drawing that woke it
// (a key's echo, a step) is usually whole in that first frame.
constexpr int frame_period_ms = 32;
constexpr int frame_settle_ms = 2;

// The housekeeping thread's work, one turn at a time. The same code runs on
// the real thread (system_thread_loop) and inside the waits of the headless
// runtime, which supplies only the clock, the waiting and scripted input.
// A turn:
//  1. an end request or a close request starts the shutdown
//     (begin_shutdown);
//  2. while stopping: once the program thread has parked (bit 0 of
//     stop_mask), the process ends with exit code 0;
//  3. otherwise a frame turn when one is due; after a turn that found the
//     page unchanged the frame builder rests until it is woken.
// turn() returns the time (clock_ms) at which the next turn is due, or
// no_deadline: then only a wake of housekeeping_wake brings one.
class Housekeeping {
public:
    explicit Housekeeping(bool build_frames = true) : build_frames_(build_frames) {}
    int64_t turn(int64_t now_ms);
    // The process has been ended (a test platform returns from end_process).
    bool ended() const { return ended_; }

private:
    bool build_frames_;
    bool stopping_ = false;
    bool ended_ = false;
    bool resting_ = false;
    int64_t next_frame_ms_ = 0;
};

// The process's part of the run's state (run_state.h): no exit code yet.
struct ProcessState {
    std::atomic<int> exit_code{-1};
};

// The housekeeping thread's loop: turns, asleep on housekeeping_wake in
// between, until the process ends.
void system_thread_loop();

// Sets exit_requested_flag, then event_pending_flag, then wakes the program
// thread.
void begin_shutdown();

// The process entry: set-up, program thread, housekeeping thread, then the
// back-end's window on this thread (its wake-up installed first). Without
// a window (run_window nullptr) it waits for the end and returns the exit
// code.
int runtime_main(int argc, char** argv, ProgramEntry program, const WindowBackend& backend);
