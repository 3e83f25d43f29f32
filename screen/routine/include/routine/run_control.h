// The routine's side of run control: the statement check after every
// statement, the pending-error test, and the flags the routine reads.
// The routine calls these on the program thread; the other threads set the
// flags (sequentially consistent, the default order of std::atomic).
//
// After every statement the routine tests event_pending_flag; only when it
// is set does it call line_event_check, which holds it while paused, parks
// it when the process stops, and reports a pending run-time error in the
// error box.
#pragma once

#include <atomic>
#include <cstdint>

// Code of the pending run-time error; 0 = none. Written on the program
// thread only.
extern std::atomic<uint32_t> pending_error;
// Something needs the statement check: an error, a pause or a stop.
extern std::atomic<uint32_t> event_pending_flag;
// The process is stopping: the program thread must park.
extern std::atomic<uint8_t> exit_requested_flag;

// The pending-error convention: every runtime operation that changes the
// page, the cursor, colours, mode, view port or window title, that waits or
// that reads a key or a number starts with
//     if (error_pending()) return;
inline bool error_pending() { return pending_error.load() != 0; }

// The statement check (called when event_pending_flag is set, and by waits
// with line 0).
void line_event_check(int32_t line);

// The inline test that follows every statement of the routine: one load of
// the flag while nothing is pending.
inline void statement_check(int32_t line)
{
    if (event_pending_flag.load() != 0) line_event_check(line);
}

// Parks the program thread for good (a test harness unwinds it instead).
[[noreturn]] void halt_program_thread();
