// The routine's numeric model: extended evaluation, single-precision stores,
// FOR loops, IF statements, subscripts and the conversions.
#include <gtest/gtest.h>

#include <fpu_control.h>

#include <cmath>
#include <limits>
#include <vector>

#include "headless.h"
#include "run_control.h"
#include "numeric_model.h"
#include "test_support.h"

namespace {

using namespace winding;

TEST(Evaluation, LongDoubleIsTheX87FormatAndThePrologueSetsItsPrecision)
{
    static_assert(std::numeric_limits<long double>::digits == 64);
    floating_point_setup();
    fpu_control_t cw = 0;
    _FPU_GETCW(cw);
    EXPECT_EQ(cw & 0x300, _FPU_EXTENDED);   // 64-bit significand
    EXPECT_EQ(cw & 0xC00, _FPU_RC_NEAREST);
    EXPECT_EQ(cw & 0x3f, 0x3f);             // exceptions masked
    volatile long double tiny = 0x1p-60L;
    EXPECT_NE(X(1) + tiny, X(1));           // a double would lose it
    // One rounding at the store: 5.2 as a single is 5.19999980926513671875.
    EXPECT_EQ(store(X(5.2f)), 5.19999980926513671875f);
    EXPECT_EQ(store(X(1) / 3), 1.0f / 3.0f);
}

TEST(Evaluation, DivisionByZeroAndNotANumberRaiseNothing)
{
    renew_run_control();
    volatile float zero = 0.0f;
    EXPECT_EQ(store(X(1) / zero), INFINITY);
    EXPECT_EQ(store(X(-1) / zero), -INFINITY);
    const float nan = store(X(zero) / zero);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(X(nan) == nan);
    EXPECT_FALSE(X(nan) < 1);
    EXPECT_FALSE(X(nan) > 1);
    EXPECT_FALSE(X(nan) <= 1);
    EXPECT_EQ(pending_error.load(), 0u);
    // OR of two comparisons: -1/0 values combined bit by bit, both evaluated.
    int evaluated = 0;
    auto cmp = [&](bool v) { ++evaluated; return v; };
    EXPECT_TRUE(cmp(true) | cmp(false));
    EXPECT_EQ(evaluated, 2);
}

TEST(Conversions, RoundToInt16Limits)
{
    struct Case { double x; int16_t result; bool overflow; };
    const Case cases[] = {
        {32767.4, 32767, false}, {32767.5, 0, true},   {-32768.5, -32768, false},
        {-32768.6, 0, true},     {2.5, 2, false},      {3.5, 4, false},
        {-2.5, -2, false},       {NAN, 0, true},       {INFINITY, 0, true},
    };
    for (const Case& c : cases) {
        renew_run_control();
        EXPECT_EQ(round_to_int16(c.x), c.result) << c.x;
        EXPECT_EQ(pending_error.load(), c.overflow ? 6u : 0u) << c.x;
    }
    renew_run_control();
}

TEST(Conversions, RoundToInt64TiesToEvenAndNeverUndefined)
{
    EXPECT_EQ(round_to_int64(2.5L), 2);
    EXPECT_EQ(round_to_int64(3.5L), 4);
    EXPECT_EQ(round_to_int64(-0.5L), 0);
    EXPECT_EQ(round_to_int64(1000.5L), 1000);
    EXPECT_EQ(round_to_int64(NAN), INT64_MIN);
    EXPECT_EQ(round_to_int64(1e30L), INT64_MIN);
    EXPECT_EQ(round_to_int64(-1e30L), INT64_MIN);
    // The ends of the range, exact in long double (-2^63 is itself in range).
    EXPECT_EQ(round_to_int64(9223372036854775807.0L), INT64_MAX);
    EXPECT_EQ(round_to_int64(9223372036854775808.0L), INT64_MIN);
    EXPECT_EQ(round_to_int64(-9223372036854775808.0L), INT64_MIN);
    EXPECT_EQ(round_to_int64(-9223372036854775807.0L), -9223372036854775807LL);
}

// Subscripts are rounded ties-to-even and tested; a failed read yields
// element 0, a failed store changes nothing and does not evaluate its value.
TEST(Tables, SubscriptsReadsAndStores)
{
    std::vector<float> storage(1001);
    for (int i = 0; i < 1001; ++i) storage[i] = static_cast<float>(i) + 0.25f;
    Table t;
    t.attach(storage.data());
    struct Case { long double subscript; float value; bool error; };
    const Case reads[] = {
        {1000.5L, 1000.25f, false}, {2.5L, 2.25f, false}, {3.5L, 4.25f, false},
        {-0.5L, 0.25f, false},      {-1, 0.25f, true},    {1001, 0.25f, true},
    };
    for (const Case& c : reads) {
        renew_run_control();
        EXPECT_EQ(t(c.subscript), c.value) << static_cast<double>(c.subscript);
        EXPECT_EQ(pending_error.load(), c.error ? 9u : 0u);
    }

    renew_run_control();
    int evaluated = 0;
    t.set(1001, [&] { ++evaluated; return X(7); });
    EXPECT_EQ(pending_error.load(), 9u);
    EXPECT_EQ(evaluated, 0);
    // While an error is pending, even a good store is skipped.
    t.set(5, [&] { ++evaluated; return X(7); });
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(storage[5], 5.25f);
    renew_run_control();
    t.set(5, [&] { ++evaluated; return X(7) / 3; });
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(storage[5], 7.0f / 3.0f);
    renew_run_control();
}

// FOR variable = 1 TO bound.
struct LoopRun {
    int iterations;
    float variable_after;
};

LoopRun run_loop(long double bound, bool grow_bound_inside = false)
{
    float variable = 0;
    long double b = bound;
    int iterations = 0;
    for (ForLoop loop(1, variable, b); loop.next();) {
        ++iterations;
        if (grow_bound_inside) b += 10;   // the bound was taken once
    }
    return {iterations, variable};
}

TEST(ForLoops, BoundsAndTheVariableAfterwards)
{
    struct Case { long double bound; int iterations; float after; };
    const Case cases[] = {
        {0.5L, 0, 1}, {-3, 0, 1}, {1, 1, 2}, {2.5L, 2, 3}, {3, 3, 4},
        {NAN, 0, 1}, {INFINITY, 0, 1}, {-INFINITY, 0, 1},
    };
    for (const Case& c : cases) {
        const LoopRun r = run_loop(c.bound);
        EXPECT_EQ(r.iterations, c.iterations) << static_cast<double>(c.bound);
        EXPECT_EQ(r.variable_after, c.after) << static_cast<double>(c.bound);
    }
    EXPECT_EQ(run_loop(3, true).iterations, 3);
}

TEST(ForLoops, TheBodyMayChangeTheVariable)
{
    float variable = 0;
    std::vector<float> seen;
    for (ForLoop loop(1, variable, 10); loop.next();) {
        seen.push_back(variable);
        variable = store(X(variable) + 2);   // NEXT adds 1 to the current value
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 4, 7, 10}));
    EXPECT_EQ(variable, 13);
}

TEST(ForLoops, ALoopWhoseVariableCanNoLongerGrowEnds)
{
    const LoopRun r = run_loop(1e9L);
    EXPECT_EQ(r.iterations, 16777216);
    EXPECT_EQ(r.variable_after, 16777216.0f);
}

// The FOR line's check runs before the body; an IF takes THEN when an error
// is pending after its condition.
std::vector<int> then_taken;

void loops_and_ifs()
{
    float storage[1001] = {};
    Table t;
    t.attach(storage);
    float v = 0;
    for (ForLoop loop(5, v, X(t(-1)) + 2); loop.next();) {
        then_taken.push_back(100 + static_cast<int>(v));
        check(6);
    }
    if (IF(7, t(2000) > 5)) then_taken.push_back(7);
    check(7);
    if (IF(8, X(v) > 100)) then_taken.push_back(8);
    check(8);
}

TEST(StatementProtocol, ForLineCheckAndIfWithAPendingError)
{
    then_taken.clear();
    HeadlessResult r = run_headless(loops_and_ifs, {});
    ASSERT_EQ(r.box_count, 2u);
    EXPECT_EQ(r.boxes[0].text, "Line:5\nSubscript out of range\nContinue?");
    EXPECT_EQ(r.boxes[1].text, "Line:7\nSubscript out of range\nContinue?");
    EXPECT_EQ(then_taken, (std::vector<int>{101, 102, 7}));
}

TEST(StatementProtocol, NoCheckWhileNothingIsPending)
{
    renew_run_control();
    pending_error.store(9);   // an error without the event flag is not looked at
    check(1);
    EXPECT_EQ(pending_error.load(), 9u);
    renew_run_control();
}

}  // namespace
