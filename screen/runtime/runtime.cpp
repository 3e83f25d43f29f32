// The process: set-up, the program thread, the housekeeping thread and the
// shutdown.
//
// Start: runtime_main sets the runtime up, starts the program thread (the
// routine's first statements run while the window is still being made),
// then the housekeeping thread, then makes the window and runs its event
// loop on the main thread. The program uses no timed events, so there is no
// event-timer thread, and the shutdown waits for the program thread alone.
//
// Stop: an end request (closing key, No in the error box, Ctrl+Break) or a
// close request (the close box) wakes the housekeeping thread; it sets
// exit_requested_flag, waits until the program thread has parked and ends
// the process with exit code 0.
#include "runtime.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "backend.h"
#include "platform.h"
#include "presentation.h"
#include "run_control.h"
#include "wake.h"

namespace {

// The program thread's body.
void program_thread_entry(ProgramEntry program)
{
    try {
        program();
    } catch (const ProgramThreadParked&) {
        // A test platform unwinds the parked thread; the real one never does.
    }
}

}  // namespace

std::thread start_run(ProgramEntry program, const WindowBackend& backend)
{
    runtime_setup();
    if (backend.platform != nullptr) set_platform(backend.platform);
    set_window_waker(backend.wake);
    return std::thread(program_thread_entry, program);
}

void begin_shutdown()
{
    exit_requested_flag.store(1);
    event_pending_flag.store(1);
    wake_program();
}

static_assert(no_deadline == -1, "Housekeeping::turn's no deadline (housekeeping_turns.h)");

bool Housekeeping::woken() const { return housekeeping_wake.read() != wake_seen_; }

int64_t Housekeeping::turn(int64_t now_ms)
{
    // The word before the turn looks at the flags and the page.
    wake_seen_ = housekeeping_wake.read();
    if (ended_) return no_deadline;
    if (!stopping_ && (close_request_flag.load() != 0 || end_requested_flag.load() != 0)) {
        stopping_ = true;
        begin_shutdown();
    }
    if (stopping_) {
        // halt_program_thread wakes this thread once it has set its bit.
        if ((stop_mask.load() & 1) == 0) return no_deadline;
        ended_ = true;
        platform().end_process(0);
        return no_deadline;
    }
    if (!build_frames_) return no_deadline;
    if (resting_) {
        resting_ = false;
        next_frame_ms_ = std::max(next_frame_ms_, now_ms + frame_settle_ms);
    }
    if (now_ms < next_frame_ms_) return next_frame_ms_;
    const FrameTurn done = frame_turn();
    next_frame_ms_ = now_ms + frame_period_ms;
    if (done == FrameTurn::unchanged && frame_builder_may_rest()) {
        resting_ = true;
        return no_deadline;
    }
    return next_frame_ms_;
}

namespace {

// The housekeeping thread's loop: turns (Housekeeping), asleep on
// housekeeping_wake in between, until the process ends.
void housekeeping_thread_loop()
{
    Housekeeping housekeeping;
    for (;;) {
        const int64_t next = housekeeping.turn(platform().clock_ms());
        if (housekeeping.ended()) return;
        housekeeping_wake.wait(housekeeping.wake_seen(), next);
    }
}

}  // namespace

int runtime_main(int argc, char** argv, ProgramEntry program, const WindowBackend& backend)
{
    std::thread program_thread = start_run(program, backend);
    std::thread housekeeping_thread(housekeeping_thread_loop);
    if (backend.run_window != nullptr) {
        const int code = backend.run_window(argc, argv);   // returns only on failure
        platform().end_process(code);
        program_thread.detach();
        housekeeping_thread.detach();
        return code;
    }
    // No window: the main thread waits for the shutdown. The housekeeping
    // thread ends only once it has ended the process with exit code 0 (a
    // test platform returns from end_process).
    housekeeping_thread.join();
    program_thread.join();
    return 0;
}
