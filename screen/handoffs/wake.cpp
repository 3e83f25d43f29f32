// The wake words of the program and housekeeping threads and the window's
// waker (wake.h); the blocking itself is the platform's.
#include "wake.h"

#include "platform.h"
#include "run_part.h"

constinit WakeWord program_wake;
constinit WakeWord housekeeping_wake;

namespace {
constinit std::atomic<void (*)()> window_waker{nullptr};
}  // namespace

void renew_wake()
{
    renew(program_wake);
    renew(housekeeping_wake);
    renew(window_waker);
}

void WakeWord::wait(uint32_t seen, int64_t deadline_ms) const
{
    platform().wait(word_, seen, deadline_ms);
}

void WakeWord::signal()
{
    word_.fetch_add(1, std::memory_order_release);
    platform().wake(word_);
}

void set_window_waker(void (*waker)()) { window_waker.store(waker); }

void wake_window()
{
    void (*waker)() = window_waker.load();
    if (waker != nullptr) waker();
}
