// The steady waits of the routine allocate no memory: the key poll of the
// number input, the wait of an animation step, a pause, and the key waits
// after the drawing, with the frame turns and housekeeping turns that run
// meanwhile. This test program replaces operator new and counts the
// allocations made while the virtual clock of a headless run is inside a
// window of time that lies within one such wait.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "headless.h"
#include "keys.h"
#include "program_main.h"
#include "test_support.h"

namespace {

constinit std::atomic<bool> counting{false};
constinit std::atomic<int64_t> window_from_ms{0};
constinit std::atomic<int64_t> window_to_ms{0};
constinit std::atomic<int64_t> allocations{0};

void note_allocation()
{
    if (!counting.load(std::memory_order_relaxed)) return;
    const int64_t now = headless_now_ms();
    if (now >= window_from_ms.load() && now < window_to_ms.load()) allocations.fetch_add(1);
}

void* allocate(std::size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

}  // namespace

void* operator new(std::size_t size)
{
    note_allocation();
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note_allocation();
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    note_allocation();
    return allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The allocations of a headless run (frames built on its frame turns)
// between from_ms and to_ms of its virtual clock.
int64_t allocations_between(HeadlessOptions options, int64_t from_ms, int64_t to_ms)
{
    options.build_frames = true;
    window_from_ms.store(from_ms);
    window_to_ms.store(to_ms);
    allocations.store(0);
    counting.store(true);
    const HeadlessResult result = run_headless(winding::program_main, options);
    counting.store(false);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.box_count, 0u);
    return allocations.load();
}

// The counts typed from 0 ms on; the first step waits from about 90 ms to
// 1090 ms. `speed` (say "-----") is typed at 200 ms, so the later steps
// take one key each: with five "-" the steps wait 1, 2, 4, 8, 16 and 32 s,
// the sixth one from about 31.1 s to 63.1 s.
HeadlessOptions counts_and_speed(const std::string& speed)
{
    HeadlessOptions options;
    options.keys = typed_keys("24\r4\r", 0);
    append_keys(options.keys, typed_keys(speed, 200));
    return options;
}

TEST(WaitAllocation, TheStartIsCounted)
{
    // The start screen, the page of mode 9 and the first texts: the
    // counting itself works.
    HeadlessOptions options;
    options.close_at_ms = 1000;
    EXPECT_GT(allocations_between(options, 0, 500), 0);
}

TEST(WaitAllocation, NumberInputKeyPollAllocatesNothing)
{
    HeadlessOptions options;
    options.close_at_ms = 4000;
    EXPECT_EQ(allocations_between(options, 1000, 3500), 0);
}

TEST(WaitAllocation, StepWaitAllocatesNothing)
{
    HeadlessOptions options = counts_and_speed("-----");
    options.close_at_ms = 61000;
    EXPECT_EQ(allocations_between(options, 34000, 60000), 0);
}

TEST(WaitAllocation, PausedStepAllocatesNothing)
{
    HeadlessOptions options = counts_and_speed("-----");
    options.keys.push_back(special_key(40000, Key::pause));
    append_keys(options.keys, typed_keys("x", 57000));   // ends the pause
    options.close_at_ms = 60000;
    EXPECT_EQ(allocations_between(options, 41000, 56000), 0);
}

// With eight "+" the drawing is over within about 3 s; the routine then
// polls for a key until "x" (8 s), and END's prompt waits until "y" (12 s).
TEST(WaitAllocation, KeyWaitsAfterTheDrawingAllocateNothing)
{
    HeadlessOptions options = counts_and_speed("++++++++");
    append_keys(options.keys, typed_keys("x", 8000));
    append_keys(options.keys, typed_keys("y", 12000));
    options.close_at_ms = 20000;
    EXPECT_EQ(allocations_between(options, 5000, 7900), 0);
    EXPECT_EQ(allocations_between(options, 9000, 11900), 0);
    // Both keys were taken by those waits: the program ended at "y".
    const HeadlessResult result = run_headless(winding::program_main, options);
    EXPECT_TRUE(result.end_requested);
    EXPECT_LT(result.end_time_ms, 12100);
}

}  // namespace
