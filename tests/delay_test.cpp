// The wait of an animation step: its sleeps, its range, a clock that goes
// back, and a close request during a long wait.
#include <gtest/gtest.h>

#include <vector>

#include "clock.h"
#include "headless/headless.h"
#include "platform.h"
#include "run_control.h"

namespace {

// A clock that moves only when slept on, and a record of the sleeps.
class SleepRecorder final : public Platform {
public:
    int64_t clock_ms() override { return now_ + offset_; }
    void sleep_ms(int64_t ms) override
    {
        sleeps.push_back(ms);
        now_ += ms;
        // The clock is set back once, after the given number of sleeps.
        if (static_cast<int>(sleeps.size()) == set_back_after) offset_ -= set_back_by;
    }
    void yield() override {}
    BoxAnswer message_box(const MessageBoxRequest&) override { return BoxAnswer::yes; }
    [[noreturn]] void park_forever() override { throw ProgramThreadParked{}; }
    void end_process(int) override {}

    std::vector<int64_t> sleeps;
    int set_back_after = -1;
    int64_t set_back_by = 0;

private:
    int64_t now_ = 1000;
    int64_t offset_ = 0;
};

struct DelayCase {
    double seconds;
    std::vector<int64_t> sleeps;
    uint32_t error;
};

TEST(DelaySeconds, SleepsInNineMillisecondStepsAndRefusesTimesOutOfRange)
{
    const std::vector<DelayCase> cases = {
        {0, {}, 0},
        {0.0004, {1}, 0},
        {0.009, {9}, 0},
        {0.0099, {9}, 0},   // 9.9 ms: the rest is truncated
        {0.010, {9, 1}, 0},
        {0.05, {9, 9, 9, 9, 9, 5}, 0},
        {-1, {}, error_illegal_function_call},
        {2147483.648, {}, error_illegal_function_call},
        {-0.0001, {}, error_illegal_function_call},
    };
    for (const DelayCase& c : cases) {
        run_control_reset();
        SleepRecorder recorder;
        set_platform(&recorder);
        delay_seconds(c.seconds);
        set_platform(nullptr);
        EXPECT_EQ(recorder.sleeps, c.sleeps) << c.seconds;
        EXPECT_EQ(pending_error.load(), c.error) << c.seconds;
    }
    run_control_reset();
}

TEST(DelaySeconds, LongestDelayIsAcceptedAndAPendingErrorReturnsAtOnce)
{
    // 2147483.647 s is accepted: the first steps are taken, then a close
    // request parks the thread in the run-control check.
    run_control_reset();
    SleepRecorder recorder;
    set_platform(&recorder);
    bool parked = false;
    try {
        exit_requested_flag.store(1);
        delay_seconds(2147483.647);
    } catch (const ProgramThreadParked&) {
        parked = true;
    }
    EXPECT_TRUE(parked);
    EXPECT_EQ(recorder.sleeps, (std::vector<int64_t>{9}));
    EXPECT_EQ(pending_error.load(), 0u);

    run_control_reset();
    recorder.sleeps.clear();
    raise_error(9);
    delay_seconds(1);
    delay_seconds(-1);
    EXPECT_TRUE(recorder.sleeps.empty());
    EXPECT_EQ(pending_error.load(), 9u);   // not replaced by error 5
    set_platform(nullptr);
    run_control_reset();
}

TEST(DelaySeconds, AClockThatGoesBackKeepsTheTimeAlreadyWaited)
{
    run_control_reset();
    SleepRecorder recorder;
    recorder.set_back_after = 2;   // during the second 9 ms step
    recorder.set_back_by = 600;
    set_platform(&recorder);
    delay_seconds(0.05);
    set_platform(nullptr);
    // The wait goes on from the 9 ms read before the step in which the clock
    // went back; that step is not counted.
    EXPECT_EQ(recorder.sleeps, (std::vector<int64_t>{9, 9, 9, 9, 9, 9, 5}));
}

std::atomic<int64_t> delay_returned_at{-1};

void long_delay()
{
    delay_seconds(1000);
    delay_returned_at.store(headless_now_ms());
}

TEST(DelaySeconds, ACloseRequestParksTheThreadWithinAboutNineMilliseconds)
{
    delay_returned_at.store(-1);
    HeadlessOptions options;
    options.close_at_ms = 500;
    const HeadlessResult r = run_headless(long_delay, options);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(delay_returned_at.load(), -1);
    // The housekeeping turn at 512 ms sees the request; the next 9 ms step
    // parks the thread.
    EXPECT_GE(r.end_time_ms, 500);
    EXPECT_LE(r.end_time_ms, 512 + 9);
}

}  // namespace
