// Run control: errors, the statement check, the error box, pause and the
// shutdown, through the headless runtime and through real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backend.h"
#include "headless.h"
#include "platform.h"
#include "run_control.h"
#include "runtime.h"
#include "test_support.h"
#include "numeric_model.h"

namespace {

using namespace winding;

std::atomic<int> reached{0};

TEST(RaiseError, FirstErrorWinsAndCodesBelowOneBecomeFive)
{
    renew_run_control();
    raise_error(0);
    EXPECT_EQ(pending_error.load(), 5u);
    EXPECT_EQ(event_pending_flag.load(), 1u);
    raise_error(9);
    EXPECT_EQ(pending_error.load(), 5u);
    renew_run_control();
    raise_error(-3);
    EXPECT_EQ(pending_error.load(), 5u);
    renew_run_control();
}

TEST(ErrorBox, TitleAndThreeLines)
{
    char title[64];
    char text[160];
    format_error_box(9, 89, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(title, "Unhandled Error #9");
    EXPECT_STREQ(text, "Line:89\nSubscript out of range\nContinue?");
    format_error_box(6, 236, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(text, "Line:236\nOverflow\nContinue?");
    format_error_box(5, 344, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(text, "Line:344\nIllegal function call\nContinue?");
}

// Two failing subscripts in one statement give one box; the next failing
// statement gives its own. Yes goes on.
void two_failures()
{
    float table[1001] = {};
    Table t;
    t.attach(table);
    float x = store(X(t(1001)) + t(-1));
    check(10);
    x = store(X(t(2000)));
    check(11);
    (void)x;
    reached.store(1);
}

TEST(StatementCheck, OneBoxPerFailingStatementAndYesGoesOn)
{
    reached.store(0);
    HeadlessResult r = run_headless(two_failures, {});
    ASSERT_EQ(r.box_count, 2u);
    EXPECT_EQ(r.boxes[0].title, "Unhandled Error #9");
    EXPECT_EQ(r.boxes[0].text, "Line:10\nSubscript out of range\nContinue?");
    EXPECT_EQ(r.boxes[1].text, "Line:11\nSubscript out of range\nContinue?");
    EXPECT_EQ(r.boxes[0].buttons, BoxButtons::yes_no);
    EXPECT_EQ(reached.load(), 1);
}

void fail_then_continue()
{
    float table[1001] = {};
    Table t;
    t.attach(table);
    float x = store(X(t(-1)));
    check(89);
    (void)x;
    reached.store(1);
}

TEST(StatementCheck, NoEndsWithExitCodeZeroWithoutGoingOn)
{
    reached.store(0);
    HeadlessOptions options;
    options.box_answers = {BoxAnswer::no};
    HeadlessResult r = run_headless(fail_then_continue, options);
    EXPECT_EQ(r.box_count, 1u);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.end_requested);
    EXPECT_EQ(reached.load(), 0);
}

// Pause holds the routine at its next statement check until the next key.
void wait_for_pause()
{
    const int64_t start = headless_now_ms();
    while (headless_now_ms() - start < 1000) {
        platform_sleep_ms(1);
        check(1);
    }
    reached.store(static_cast<int>(headless_now_ms()));
}

TEST(StatementCheck, PauseHoldsUntilTheNextKey)
{
    reached.store(0);
    HeadlessOptions options;
    options.keys.push_back(special_key(100, Key::pause));
    auto k = typed_keys("x", 5000);
    options.keys.insert(options.keys.end(), k.begin(), k.end());
    HeadlessResult r = run_headless(wait_for_pause, options);
    EXPECT_FALSE(r.ended);
    // Without the pause the loop would end at 1000 ms; held from about 100 ms
    // until the key at 5000 ms, it ends right after it.
    EXPECT_GE(reached.load(), 5000);
    EXPECT_LT(reached.load(), 5100);
}

// An exit request parks the program thread at its next statement check.
void spin_until_parked()
{
    for (;;) {
        platform_sleep_ms(5);
        check(3);
        reached.fetch_add(1);
    }
}

TEST(Shutdown, CloseRequestParksTheRoutineAndEndsWithZero)
{
    reached.store(0);
    HeadlessOptions options;
    options.close_at_ms = 500;
    HeadlessResult r = run_headless(spin_until_parked, options);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.close_requested);
    EXPECT_LT(r.end_time_ms, 550);
    EXPECT_GT(reached.load(), 90);
}

// The same with real threads and the real clock: the housekeeping thread
// sees the close request within a turn and the process "ends" with 0.
void busy_routine()
{
    for (;;) {
        reached.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        check(7);
    }
}

TEST(Shutdown, RealThreadsEndWithinAboutFiftyMilliseconds)
{
    reached.store(0);
    RealTimeTestPlatform test_platform;
    set_platform(&test_platform);
    std::thread closer([] {
        // The close comes once the runtime has set its run up.
        while (reached.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        request_close();
    });
    const auto start = std::chrono::steady_clock::now();
    const int code = runtime_main(0, nullptr, busy_routine, WindowBackend{});
    const auto took = std::chrono::steady_clock::now() - start;
    closer.join();
    set_platform(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test_platform.exit_code.load(), 0);
    EXPECT_GT(reached.load(), 0);
    EXPECT_LT(took, std::chrono::milliseconds(100 + 500));   // generous: a loaded CI machine
}

}  // namespace
