// Run control: run-time errors, the statement check, parking the program
// thread.
#include "run_control.h"

#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "housekeeping_turns.h"
#include "platform.h"
#include "run_part.h"
#include "wake.h"

constinit std::atomic<uint32_t> pending_error{0};
constinit std::atomic<uint32_t> event_pending_flag{0};
constinit std::atomic<uint8_t> pause_flag{0};
constinit std::atomic<uint8_t> end_requested_flag{0};
constinit std::atomic<uint32_t> close_request_flag{0};
constinit std::atomic<uint8_t> exit_requested_flag{0};
constinit std::atomic<uint32_t> stop_mask{0};

void renew_run_control()
{
    renew(pending_error);
    renew(event_pending_flag);
    renew(pause_flag);
    renew(end_requested_flag);
    renew(close_request_flag);
    renew(exit_requested_flag);
    renew(stop_mask);
}

namespace {

// The message of an error code, as the error box shows it.
const char* error_message(int32_t code)
{
    switch (code) {
    case error_illegal_function_call: return "Illegal function call";
    case error_overflow: return "Overflow";
    case error_subscript_out_of_range: return "Subscript out of range";
    default: return "Unprintable error";
    }
}

}  // namespace

void request_end()
{
    end_requested_flag.store(1);
    wake_housekeeping();
    wake_program();
}

bool picture_paused() { return (pause_flag.load() & 1) != 0; }

bool end_was_requested() { return end_requested_flag.load() != 0; }
bool close_was_requested() { return close_request_flag.load() != 0; }

void request_close()
{
    close_request_flag.fetch_or(1);
    wake_housekeeping();
    wake_program();
}

void raise_error(int32_t code)
{
    if (pending_error.load() != 0) return;   // the first error of a statement wins
    if (code < 1) code = error_illegal_function_call;
    pending_error.store(static_cast<uint32_t>(code));
    event_pending_flag.store(1);
}

void format_error_box(int32_t code, int32_t line, char* title, int title_size,
                      char* text, int text_size)
{
    std::snprintf(title, static_cast<size_t>(title_size), "Unhandled Error #%d", code);
    std::snprintf(text, static_cast<size_t>(text_size), "Line:%d\n%s\nContinue?", line,
                  error_message(code));
}

void line_event_check(int32_t line)
{
    // Clearing the flag first: a request that arrives during the check sets
    // it again and is seen at the next statement.
    event_pending_flag.store(0);
    // The key that ends the pause and the exit request are stored before
    // they wake this thread.
    program_wake.wait_for([] { return exit_requested_flag.load() != 0 || (pause_flag.load() & 1) == 0; });
    if (exit_requested_flag.load() != 0) halt_program_thread();
    const uint32_t code = pending_error.load();
    if (code == 0) return;
    char title[64];
    char text[160];
    format_error_box(static_cast<int32_t>(code), line, title, sizeof title, text, sizeof text);
    const BoxAnswer answer = platform().message_box({title, text, BoxButtons::yes_no});
    if (answer == BoxAnswer::no) {
        request_end();
        halt_program_thread();
    }
    pending_error.store(0);
}

void hold_program_thread_ms(int64_t ms)
{
    const int64_t end = platform().clock_ms() + ms;
    for (;;) {
        // The exit request is stored before it wakes this thread.
        const uint32_t seen = program_wake.read();
        if (exit_requested_flag.load() != 0) halt_program_thread();
        if (platform().clock_ms() >= end) return;
        program_wake.wait(seen, end);
    }
}

void halt_program_thread()
{
    stop_mask.fetch_or(1);
    wake_housekeeping();   // the shutdown waits for this bit
    program_wake.wait_for([] { return exit_requested_flag.load() != 0; });
    platform().park_forever();
    std::abort();   // park_forever never returns
}

void fatal_out_of_memory(int place)
{
    char title[32];
    std::snprintf(title, sizeof title, "Critical Error #%d", place);
    platform().message_box({title, "Out of memory", BoxButtons::ok});
    platform().end_process(0);
    platform().park_forever();
    std::abort();   // park_forever never returns
}

