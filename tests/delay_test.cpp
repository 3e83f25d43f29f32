// The wait of an animation step: its sleeps, its range, a wake before its
// end, and a close request during a long wait.
#include <gtest/gtest.h>

#include <vector>

#include "step_delay.h"
#include "headless.h"
#include "platform.h"
#include "run_control.h"
#include "test_support.h"

namespace {

// The waits start at 1000 ms on the recording clock (test_support.h): their
// lengths are counted from the wait's start, not from 0.
constexpr int64_t clock_start_ms = 1000;

struct DelayCase {
    double seconds;
    std::vector<int64_t> waits;
    uint32_t error;
};

TEST(DelaySeconds, WaitsTheWholeMillisecondsInOneWaitAndRefusesTimesOutOfRange)
{
    const std::vector<DelayCase> cases = {
        {0, {}, 0},
        {0.0004, {1}, 0},   // at least 1 ms
        {0.009, {9}, 0},
        {0.0099, {9}, 0},   // 9.9 ms: the rest is truncated
        {0.010, {10}, 0},
        {0.05, {50}, 0},
        {1.0005, {1000}, 0},
        {-1, {}, error_illegal_function_call},
        {2147483.648, {}, error_illegal_function_call},
        {-0.0001, {}, error_illegal_function_call},
    };
    for (const DelayCase& c : cases) {
        renew_run_control();
        RecordingClock recorder{clock_start_ms};
        set_platform(&recorder);
        delay_seconds(c.seconds);
        set_platform(nullptr);
        EXPECT_EQ(recorder.waits, c.waits) << c.seconds;
        EXPECT_EQ(pending_error.load(), c.error) << c.seconds;
    }
    renew_run_control();
}

TEST(DelaySeconds, LongestDelayIsAcceptedAndAPendingErrorReturnsAtOnce)
{
    // 2147483.647 s is accepted: the wait is taken, then an exit request
    // parks the thread in the run-control check that follows it.
    renew_run_control();
    RecordingClock recorder{clock_start_ms};
    set_platform(&recorder);
    bool parked = false;
    try {
        exit_requested_flag.store(1);
        delay_seconds(2147483.647);
    } catch (const ProgramThreadParked&) {
        parked = true;
    }
    EXPECT_TRUE(parked);
    EXPECT_EQ(recorder.waits, (std::vector<int64_t>{2147483647}));
    EXPECT_EQ(pending_error.load(), 0u);

    renew_run_control();
    recorder.waits.clear();
    raise_error(9);
    delay_seconds(1);
    delay_seconds(-1);
    EXPECT_TRUE(recorder.waits.empty());
    EXPECT_EQ(pending_error.load(), 9u);   // not replaced by error 5
    set_platform(nullptr);
    renew_run_control();
}

TEST(DelaySeconds, AWakeBeforeTheEndWaitsOnlyForTheRest)
{
    renew_run_control();
    RecordingClock recorder{clock_start_ms};
    recorder.cut_wait = 0;   // the first wait is woken after 20 ms
    recorder.cut_after_ms = 20;
    set_platform(&recorder);
    delay_seconds(0.05);
    set_platform(nullptr);
    // The second wait ends at the end that the start fixed: 50 ms in all.
    EXPECT_EQ(recorder.waits, (std::vector<int64_t>{20, 30}));
    EXPECT_EQ(pending_error.load(), 0u);
    renew_run_control();
}

std::atomic<int64_t> delay_returned_at{-1};

void long_delay()
{
    delay_seconds(1000);
    delay_returned_at.store(headless_now_ms());
}

TEST(DelaySeconds, ACloseRequestParksTheThreadAtOnce)
{
    delay_returned_at.store(-1);
    HeadlessOptions options;
    options.close_at_ms = 500;
    const HeadlessResult r = run_headless(long_delay, options);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(delay_returned_at.load(), -1);
    // The request wakes the housekeeping thread, whose exit request wakes
    // the waiting thread, which parks.
    EXPECT_EQ(r.end_time_ms, 500);
}

}  // namespace
