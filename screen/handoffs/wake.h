// Waking the runtime's threads: every thread that has nothing to do sleeps
// until something it waits for happens or its own deadline comes, and no
// thread wakes on a clock when nothing has happened.
//
// Each waiting thread has a wake word. The protocol, which no interleaving
// can break:
//  - the waiter reads the word (read(), acquire) BEFORE it looks at what it
//    waits for (a key, a flag, a frame); finding nothing, it waits while the
//    word still holds the value it read;
//  - a waker first makes its change (its own store, release or stronger),
//    then bumps the word (signal(), a release read-modify-write) and wakes
//    the word's waiters.
// A change that the waiter's look missed was stored before a bump that its
// read did not see either, so the word differs when the wait begins and the
// wait returns at once: no wake-up is lost, and none can come before the
// write it announces. The platform (platform.h) does the blocking: a futex
// on the desktop, the virtual clock in the headless runtime. A wait may
// return early; the waiter then looks again.
//
// Threads and their words:
//  - program thread: program_wake (keys, Pause, the exit request, the
//    frame builder's answer to a hold, the end and close requests);
//  - housekeeping thread: housekeeping_wake (end and close requests, the
//    program thread parked, a hold asked for, a frame rebuild forced, the
//    page changed while the frame builder rests);
//  - main thread (the window): woken through the back-end's waker (a frame
//    completed, the title changed), set with set_window_waker.
#pragma once

#include <atomic>
#include <cstdint>

// A wait without a deadline.
constexpr int64_t no_deadline = -1;

class WakeWord {
public:
    uint32_t read() const { return word_.load(std::memory_order_acquire); }
    // Blocks while the word holds `seen`, until a signal or until the
    // platform's clock reaches deadline_ms (no_deadline: no deadline).
    void wait(uint32_t seen, int64_t deadline_ms) const;
    // After the caller's change: bumps the word and wakes its waiters.
    void signal();
    // The protocol above, without a deadline: sleeps until `ready()` holds,
    // looking again after every wake.
    template <class Ready>
    void wait_for(Ready ready) const
    {
        for (;;) {
            const uint32_t seen = read();
            if (ready()) return;
            wait(seen, no_deadline);
        }
    }

private:
    std::atomic<uint32_t> word_{0};
};

// The wake words of the program and housekeeping threads (run_part.h: each
// a word of the run's state, renewed by renew_wake).
extern WakeWord program_wake;
extern WakeWord housekeeping_wake;

// Renews the wake words and drops the window's waker.
void renew_wake();

// Shorthands for the wakers.
inline void wake_program() { program_wake.signal(); }
inline void wake_housekeeping() { housekeeping_wake.signal(); }

// The window's waker, called on any thread after the change it announces
// (nullptr, the default: no window to wake).
void set_window_waker(void (*waker)());
void wake_window();
