// The platform layer: clock, waits, message boxes and the end of the
// process, behind one small interface.
//
// Three platforms implement it, and the process entry or the test chooses
// one with set_platform:
//  - the system platform (system_platform.h), in use until another is
//    installed: the monotonic clock, waits on a futex, boxes on stderr,
//    _exit;
//  - the desktop platform (x11/desktop_platform.h): the same with the X11
//    message box; the program installs it;
//  - the virtual platform of the headless runtime (headless/headless.h): a
//    clock that the test controls, scripted keys and box answers, so that a
//    whole run of the routine takes milliseconds.
#pragma once

#include <atomic>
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
// harness; the system and desktop platforms never throw it.
struct ProgramThreadParked {};

class Platform {
public:
    virtual ~Platform() = default;
    // Milliseconds since the process (or the run) started; monotonic.
    virtual int64_t clock_ms() = 0;
    // Gives the processor away (a sleep of zero length).
    virtual void yield() = 0;
    // Blocks the calling thread while `word` holds `seen`, until wake(word)
    // or until clock_ms() reaches deadline_ms (a negative deadline: none).
    // May return early; the caller looks again (wake.h has the protocol).
    virtual void wait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline_ms) = 0;
    // Wakes every thread waiting on `word`, after the caller changed it.
    virtual void wake(std::atomic<uint32_t>& word) = 0;
    // Shows a system-modal box and waits for the answer. A box that cannot
    // be shown answers yes (yes/no box) or ok.
    virtual BoxAnswer message_box(const MessageBoxRequest& request) = 0;
    // The program thread, parked after the exit request, never runs program
    // code again. The system platform blocks for good; a test platform throws
    // ProgramThreadParked.
    [[noreturn]] virtual void park_forever() = 0;
    // Ends the process with the code (housekeeping thread, after the
    // shutdown). A test platform records the code instead.
    virtual void end_process(int code) = 0;
};

// The platform in use: the system platform unless another was installed
// (defined with the system platform).
Platform& platform();
void set_platform(Platform* p);   // nullptr restores the system platform

// The yield of the polls that take a key without waiting (read_key_nowait,
// the closing prompt).
inline void runtime_yield() { platform().yield(); }
