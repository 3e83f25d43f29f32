// Run control: the words the threads share, run-time errors and the
// statement check.
//
// The routine runs on the program thread and never takes a lock. The other
// threads reach it only through the atomic words below (sequentially
// consistent, the default order of std::atomic). After every statement the
// routine tests event_pending_flag; only when it is set does it call
// line_event_check, which holds it while paused, parks it when the process
// stops, and reports a pending run-time error in the error box.
#pragma once

#include <atomic>
#include <cstdint>

// pending_error, event_pending_flag, exit_requested_flag, error_pending,
// the statement check and halt_program_thread: the routine's side.
#include "routine/run_control.h"

// Bit 0: the user has paused the picture (main thread sets and clears it).
extern std::atomic<uint8_t> pause_flag;
// The program asks to end (closing key, No in the error box, Ctrl+Break).
extern std::atomic<uint8_t> end_requested_flag;
// Bit 0: the user has closed the window.
extern std::atomic<uint32_t> close_request_flag;
// Bit 0: the program thread has parked.
extern std::atomic<uint32_t> stop_mask;

// Run-time error codes that the routine can meet.
enum : int32_t {
    error_illegal_function_call = 5,
    error_overflow = 6,
    error_subscript_out_of_range = 9,
};

// The end request (closing key, No in the error box, Ctrl+Break) and the
// close request (the close box, backend.h): each sets its flag, then wakes
// the housekeeping thread, which starts the shutdown, and the program
// thread.
void request_end();

// The program thread waits `ms` milliseconds on the platform's clock; an
// exit request (the close box, Ctrl+Break) parks it at once, as in a step's
// wait. Keys and Pause neither end nor lengthen the wait.
void hold_program_thread_ms(int64_t ms);

// Records a run-time error: the first error of a statement wins; a code
// below 1 is stored as 5. Sets event_pending_flag after storing the code.
void raise_error(int32_t code);

// The error box: title "Unhandled Error #N", text "Line:L\nMESSAGE\nContinue?".
// Exposed for tests; line_event_check uses it.
void format_error_box(int32_t code, int32_t line, char* title, int title_size,
                      char* text, int text_size);

// The "Critical Error #N" box with "Out of memory" and OK, then the end of
// the process with exit code 0 (a test platform unwinds instead).
[[noreturn]] void fatal_out_of_memory(int place);

// The run-control words above and the routine's (routine/run_control.h):
// words of the run's state (run_part.h), all 0 at the start of a run.
void renew_run_control();
