// The contract with a back-end that runs the process its own way (backend.h):
// it starts each run itself and runs the housekeeping turns on a thread of
// its own choosing, on its own clock. The headless runtime (headless/) runs
// them inside the program thread's waits, on a virtual clock, so that one
// thread runs the whole run.
#pragma once

#include <cstdint>
#include <thread>

struct WindowBackend;   // backend.h

// The routine: runs on the program thread.
using ProgramEntry = void (*)();

// The start of a run, the same for every back-end: renews the run's state,
// installs the back-end's platform (if it brings one) and its window waker,
// then starts the program thread, which runs the routine (a test platform
// may unwind it once it has parked). runtime_main starts every run of the
// program with it, a back-end that runs the process its own way each of
// its runs.
std::thread start_run(ProgramEntry program, const WindowBackend& backend);

// The housekeeping thread's work, one turn at a time. The same code runs on
// the runtime's own housekeeping thread and inside the waits of the
// headless runtime, which supplies only the clock, the waiting and scripted
// input. A turn:
//  1. an end request or a close request starts the shutdown (the exit
//     request, which parks the program thread);
//  2. while stopping: once the program thread has parked, the process ends
//     with exit code 0 (platform().end_process);
//  3. otherwise a frame turn when one is due; after a turn that found the
//     page unchanged the frame builder rests until it is woken.
// turn() returns the time (clock_ms) at which the next turn is due, or -1
// (no deadline): then only a wake brings one. A back-end that runs the
// turns itself takes a turn when it is due or when woken() says so.
class Housekeeping {
public:
    explicit Housekeeping(bool build_frames = true) : build_frames_(build_frames) {}
    int64_t turn(int64_t now_ms);
    // Something woke the housekeeping thread (a request, the program thread
    // parked, the page changed while the frame builder rests, ...) since
    // the last turn began: another turn is due at once.
    bool woken() const;
    // The wake word as the last turn read it before it looked at anything:
    // a thread that sleeps between turns waits for it to change.
    uint32_t wake_seen() const { return wake_seen_; }
    // The process has been ended (a test platform returns from end_process).
    bool ended() const { return ended_; }

private:
    bool build_frames_;
    bool stopping_ = false;
    bool ended_ = false;
    bool resting_ = false;
    int64_t next_frame_ms_ = 0;
    uint32_t wake_seen_ = 0;
};

// What the run's end came from: the end request (closing key, No in the
// error box, Ctrl+Break) and the close request (request_close, backend.h).
bool end_was_requested();
bool close_was_requested();
