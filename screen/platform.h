// The platform layer: clock, sleeps, message boxes and the end of the
// process, behind one small interface.
//
// The real platform (platform_real.cpp) uses the monotonic clock, thread
// sleeps, an X11 message box and _exit. The virtual platform of the
// headless runtime (headless.h) advances a clock that the test controls,
// feeds scripted keys and answers boxes from a script, so that a whole run
// of the routine takes milliseconds.
#pragma once

#include <cstdint>
#include <string>

enum class BoxButtons { yes_no, ok };
enum class BoxAnswer { yes, no, ok };

struct MessageBoxRequest {
    std::string title;
    std::string text;   // lines separated by '\n'
    BoxButtons buttons = BoxButtons::ok;
};

// Thrown (in tests only) to unwind a parked program thread back to the
// harness; the real platform never throws it.
struct ProgramThreadParked {};

class Platform {
public:
    virtual ~Platform() = default;
    // Milliseconds since the process (or the run) started; monotonic.
    virtual int64_t clock_ms() = 0;
    // Sleeps the calling thread; ms >= 0.
    virtual void sleep_ms(int64_t ms) = 0;
    // Gives the processor away (a sleep of zero length).
    virtual void yield() = 0;
    // Shows a system-modal box and waits for the answer. A box that cannot
    // be shown answers yes (yes/no box) or ok.
    virtual BoxAnswer message_box(const MessageBoxRequest& request) = 0;
    // The program thread, parked after the exit request, never runs program
    // code again. The real platform sleeps for good; a test platform throws
    // ProgramThreadParked.
    [[noreturn]] virtual void park_forever() = 0;
    // Ends the process with the code (housekeeping thread, after the
    // shutdown). A test platform records the code instead.
    virtual void end_process(int code) = 0;
};

// The platform in use; the real one unless a test installed another.
Platform& platform();
void set_platform(Platform* p);   // nullptr restores the real platform

// Shortcuts used throughout the runtime.
inline void runtime_sleep_ms(int64_t ms) { platform().sleep_ms(ms); }
inline void runtime_yield() { platform().yield(); }

// The "Critical Error #N" box with "Out of memory" and OK, then the end of
// the process with exit code 0 (a test platform unwinds instead).
[[noreturn]] void fatal_out_of_memory(int place);
