// The wake words of the program and housekeeping threads and the window's
// waker (wake.h); the blocking itself is the platform's.
#include "wake.h"

#include "platform.h"


void WakeWord::wait(uint32_t seen, int64_t deadline_ms) const
{
    platform().wait(word_, seen, deadline_ms);
}

void WakeWord::signal()
{
    word_.fetch_add(1, std::memory_order_release);
    platform().wake(word_);
}

void set_window_waker(void (*waker)()) { wake_state().window_waker.store(waker); }

void wake_window()
{
    void (*waker)() = wake_state().window_waker.load();
    if (waker != nullptr) waker();
}
