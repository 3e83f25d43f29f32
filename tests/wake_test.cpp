// Waiting without polling: what wakes a waiting thread, what does not, and
// that a wait nothing ends costs nothing however long it lasts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "frame_requests.h"
#include "headless.h"
#include "keys.h"
#include "page.h"
#include "run_control.h"
#include "runtime.h"
#include "test_support.h"
#include "wake.h"
#include "program_main.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program thread's waits, with the real platform (a futex): the waiter
// reads the word, looks, and waits; the waker acts 50 ms later. A waker
// must end the wait long before its deadline; without one the wait lasts
// to its deadline.
TEST(Wake, WhatWakesTheProgramThreadAndWhatLetsItSleep)
{
    struct Case {
        std::string what;
        std::function<void()> wake;   // nullptr: nothing happens
        int64_t deadline_ms;
    };
    const Case cases[] = {
        {"a key", [] { post_key_down(KeyEvent{.character = '5'}); }, 10000},
        {"Pause", [] { post_key_down(KeyEvent{.key = Key::pause}); }, 10000},
        {"Ctrl+Break", [] { post_key_down(KeyEvent{.key = Key::pause, .ctrl = true}); }, 10000},
        {"the close box", [] { request_close(); }, 10000},
        {"the exit request", [] { begin_shutdown(); }, 10000},
        {"nothing, until the deadline", nullptr, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime_setup();
        std::atomic<int64_t> waited_ms{-1};
        std::thread waiter([&] {
            const auto start = Clock::now();
            const int64_t deadline = platform().clock_ms() + c.deadline_ms;
            for (;;) {
                const uint32_t seen = program_wake.read();
                if (key_queue.head.load() != key_queue.tail.load() || event_pending_flag.load() != 0 ||
                    close_request_flag.load() != 0 || end_requested_flag.load() != 0)
                    break;
                if (platform().clock_ms() >= deadline) break;
                program_wake.wait(seen, deadline);
            }
            waited_ms.store(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
        });
        std::this_thread::sleep_for(milliseconds(50));
        if (c.wake) c.wake();
        waiter.join();
        if (c.wake) {
            EXPECT_LT(waited_ms.load(), 5000);   // woken, not timed out (generous for a loaded machine)
        } else {
            EXPECT_GE(waited_ms.load(), 300 - 1);   // the clock counts whole milliseconds
        }
    }
    runtime_setup();
}

// The frame builder sleeps while the page stays as it was: only the first
// change after it came to rest wakes it, and while it is awake a write costs
// no wake-up at all.
TEST(Wake, APageChangeWakesTheRestingFrameBuilderOnly)
{
    runtime_setup();
    Page& page = current_page();
    const uint32_t before = housekeeping_wake.read();
    page.set(0, 0, 1);
    EXPECT_EQ(housekeeping_wake.read(), before) << "the builder is awake: no wake-up";

    frame_builder_resting.store(true);
    page.set(1, 0, 2);
    EXPECT_NE(housekeeping_wake.read(), before) << "the resting builder is woken";
    EXPECT_FALSE(frame_builder_resting.load());
    const uint32_t woken = housekeeping_wake.read();
    page.set(2, 0, 3);
    EXPECT_EQ(housekeeping_wake.read(), woken) << "once woken, it is not woken again";
    runtime_setup();
}

// A whole run to the finished scheme and the closing prompt: the waits after
// the drawing (the key wait of the finished scheme, the prompt) cost the
// same few wake-ups whether the user takes ten seconds or ten minutes, and
// so do the housekeeping turns, frames included.
TEST(Wake, TheWaitsAfterTheDrawingDoNotPoll)
{
    struct Counts {
        uint64_t program_waits;
        uint64_t housekeeping_turns;
    };
    auto run = [&](int64_t first_key_ms) {
        HeadlessOptions options;
        options.build_frames = true;
        options.keys = typed_keys("24\r4\r", 0);
        // Full speed: every step halves the wait, the drawing is done in
        // about two seconds.
        append_keys(options.keys, typed_keys(std::string(60, '+'), 200, 20));
        append_keys(options.keys, typed_keys("x", first_key_ms));
        append_keys(options.keys, typed_keys("y", first_key_ms + 2 * (first_key_ms - 10000)));
        const HeadlessResult r = run_headless(winding::program_main, options);
        EXPECT_TRUE(r.ended);
        EXPECT_TRUE(r.end_requested);
        return Counts{r.program_waits, r.housekeeping_turns};
    };
    const Counts short_wait = run(20000);
    const Counts long_wait = run(600000);
    EXPECT_EQ(long_wait.program_waits, short_wait.program_waits);
    EXPECT_EQ(long_wait.housekeeping_turns, short_wait.housekeeping_turns);
}

}  // namespace
