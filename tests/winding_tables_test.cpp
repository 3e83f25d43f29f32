// The winding tables (lines 87-163) and the bottom levels of the three
// phases, run headless on the program thread with the counts set directly.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "headless.h"
#include "program_main.h"
#include "program_state.h"

namespace {

using namespace winding;

// Parameters of the run and what the routine leaves behind.
float given_slots = 0;
float given_poles = 0;
std::atomic<bool> finished{false};
std::array<float, 1001> levels_phase1{};
std::array<float, 1001> levels_phase2{};
std::array<float, 1001> levels_phase3{};

// The derived values as the parameter input computes them (lines 60-62).
void set_counts()
{
    slot_count = given_slots;
    pole_count = given_poles;
    phase = 3;
    pole_pitch = store(X(slot_count) / pole_count);
    slots_per_pole_phase = store(X(pole_pitch) / phase);
}

void tables_routine()
{
    prologue();
    set_counts();
    winding_tables();
    finished.store(true);
}

void copy_levels(std::array<float, 1001>& to)
{
    for (int i = 0; i < 1001; ++i) to[i] = point_level.data()[i];
}

// The tables, then the bottom levels of phases 2 and 3 as the phase loop
// sets them.
void three_phase_routine()
{
    prologue();
    set_counts();
    winding_tables();
    copy_levels(levels_phase1);
    set_bottom_levels_phase2();
    copy_levels(levels_phase2);
    set_bottom_levels_phase3();
    copy_levels(levels_phase3);
    finished.store(true);
}

HeadlessResult run(ProgramEntry routine, float slots, float poles, HeadlessOptions options = {})
{
    given_slots = slots;
    given_poles = poles;
    finished.store(false);
    return run_headless(routine, options);
}

// A level as the tables of the worked example give it: to five decimals.
long five_decimals(double level) { return std::lround(level * 100000.0); }

std::vector<float> table_range(const Table& t, int first, int last)
{
    return std::vector<float>(t.data() + first, t.data() + last + 1);
}

std::vector<int> box_lines(const HeadlessResult& r)
{
    std::vector<int> lines;
    for (const MessageBoxRequest& box : r.boxes) {
        EXPECT_EQ(box.title, "Unhandled Error #9");
        const std::string prefix = "Line:";
        const std::string suffix = "\nSubscript out of range\nContinue?";
        EXPECT_EQ(box.text.rfind(prefix, 0), 0u) << box.text;
        EXPECT_GE(box.text.size(), prefix.size() + suffix.size());
        EXPECT_EQ(box.text.substr(box.text.size() - suffix.size()), suffix) << box.text;
        lines.push_back(std::stoi(box.text.substr(prefix.size())));
    }
    return lines;
}

TEST(WindingTables, WorkedExample24SlotsFourPoles)
{
    const HeadlessResult r = run(three_phase_routine, 24, 4);
    ASSERT_TRUE(finished.load());
    EXPECT_EQ(r.box_count, 0u);

    EXPECT_EQ(pole_pitch, 6.0f);
    EXPECT_EQ(slots_per_pole_phase, 2.0f);
    EXPECT_EQ(offset_unit, 0.1f);
    EXPECT_EQ(table_range(side_slot, 1, 17),
              (std::vector<float>{1, 7, 13, 19, 26, 32, 38, 44, 50, 44, 38, 32, 25, 19, 13, 7, 1}));
    EXPECT_EQ(table_range(side_pass, 1, 16),
              (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(table_range(side_slot_copy, 1, 17),
              (std::vector<float>{1, 7, 13, 19, 26, 32, 38, 44, 50, 44, 38, 32, 25, 19, 13, 7, 0}));

    struct Point { float slot; double level; float pass; };
    const Point expected[48] = {
        {},
        {1, 5.2, 1},      {1, 1.75, 1},     {4, 1, 1},        {7, 1.75, 1},     {7, 3.49999, 1},
        {10, 3.5, 1},     {13, 3.49999, 1}, {13, 1.75, 1},    {16, 1, 1},       {19, 1.75, 1},
        {19, 3.54999, 1}, {22.5, 3.55, 1},  {26, 3.54999, 1}, {26, 1.75, 1},    {29, 1, 1},
        {32, 1.75, 1},    {32, 3.59999, 1}, {35, 3.6, 1},     {38, 3.59999, 1}, {38, 1.75, 1},
        {41, 1, 1},       {44, 1.75, 1},    {44, 3.64999, 1}, {47, 3.65, 2},    {50, 3.64999, 2},
        {50, 1.75, 2},    {47, 1, 2},       {44, 1.75, 2},    {44, 3.74999, 2}, {41, 3.75, 2},
        {38, 3.74999, 2}, {38, 1.75, 2},    {35, 1, 2},       {32, 1.75, 2},    {32, 3.79999, 2},
        {28.5, 3.8, 2},   {25, 3.79999, 2}, {25, 1.75, 2},    {22, 1, 2},       {19, 1.75, 2},
        {19, 3.84999, 2}, {16, 3.85, 2},    {13, 3.84999, 2}, {13, 1.75, 2},    {10, 1, 2},
        {7, 1.75, 2},     {7, 5.2, 2},
    };
    for (int i = 1; i <= 47; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(point_slot(i), expected[i].slot);
        EXPECT_EQ(five_decimals(levels_phase1[i]), five_decimals(expected[i].level));
        EXPECT_EQ(point_pass(i), expected[i].pass);
    }
    EXPECT_EQ(levels_phase1[0], 4.0f);
    EXPECT_EQ(levels_phase1[1], 5.2f);
    EXPECT_EQ(levels_phase1[2], 1.7499999f);
    EXPECT_EQ(levels_phase1[4], 1.7500001f);
    EXPECT_EQ(point_slot(48), 0.0f);   // nothing beyond 2Z - 1
    EXPECT_EQ(point_pass(48), 0.0f);

    // In every bottom connection the apex lies a hair below both ends.
    for (int k = 1; k <= 7; ++k) {
        for (const auto* levels : {&levels_phase1, &levels_phase2, &levels_phase3}) {
            const double dip_left = double((*levels)[6 * k]) - (*levels)[6 * k - 1];
            const double dip_right = double((*levels)[6 * k]) - (*levels)[6 * k + 1];
            EXPECT_GE(dip_left, 0.0000095);
            EXPECT_LE(dip_left, 0.0000101);
            EXPECT_EQ(dip_left, dip_right);
        }
    }

    // Phases 2 and 3: only the seven bottom connections move.
    const double apex2[8] = {0, 4, 4.05, 4.1, 4.15, 4.25, 4.3, 4.35};
    const double apex3[8] = {0, 4.5, 4.55, 4.6, 4.65, 4.75, 4.8, 4.85};
    for (int i = 0; i < 1001; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const int k = (i + 1) / 6;
        const bool bottom = k >= 1 && k <= 7 && i >= 6 * k - 1 && i <= 6 * k + 1;
        if (!bottom) {
            EXPECT_EQ(levels_phase2[i], levels_phase1[i]);
            EXPECT_EQ(levels_phase3[i], levels_phase1[i]);
        } else {
            const double end = i == 6 * k ? 0.0 : 0.00001;
            EXPECT_EQ(five_decimals(levels_phase2[i]), five_decimals(apex2[k] - end));
            EXPECT_EQ(five_decimals(levels_phase3[i]), five_decimals(apex3[k] - end));
        }
    }
    EXPECT_EQ(offset_unit, 0.1f);   // phases 2 and 3 keep phase 1's unit
}

// Windings whose q is 1 or 3 or not whole, an odd product qp', and the
// extra step of the return pass.
TEST(WindingTables, OtherSlotAndPoleCounts)
{
    struct Case {
        float slots, poles;
        std::vector<float> sides;        // side_slot from 1
        float side_count;                // side_counter after the copy loop
        std::vector<double> apexes;      // phase-1 levels of points 6, 12, ...
        std::vector<int> return_points;  // points with pass 2 (others up to 2Z-1: 1 or 0)
    };
    const Case cases[] = {
        {18, 2, {1, 10, 20, 29, 39, 48, 57, 48, 38, 29, 19, 10, 1}, 12,
         {3.5, 3.575, 3.65, 3.8, 3.875}, {}},
        {36, 4, {1, 10, 19, 28, 38, 47, 56, 65, 75, 84, 93, 102, 111, 102, 93, 84, 74, 65, 56, 47, 37, 28, 19, 10, 1},
         24, {}, {}},
        {6, 2, {1, 4, 7, 4, 1}, 4, {3.5}, {6, 7, 8, 9, 10, 11}},
        {9, 1, {1, 11, 21, 30, 20, 10, 1}, 6, {3.5, 3.65}, {}},
        {20, 4, {1, 6, 11, 16, 21, 16, 11, 6, 1}, 8,
         {3.5, 3.55625, 3.6125, 3.66875, 3.725, 4.0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + " slots, " + std::to_string(c.poles) + " poles");
        const HeadlessResult r = run(tables_routine, c.slots, c.poles);
        ASSERT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, 0u);
        EXPECT_EQ(table_range(side_slot, 1, static_cast<int>(c.sides.size())), c.sides);
        EXPECT_EQ(side_slot(c.sides.size() + 1), 0.0f);
        // Two passes of whole groups: the first half forward, the rest back.
        EXPECT_EQ(table_range(side_slot_copy, 1, static_cast<int>(c.side_count)),
                  table_range(side_slot, 1, static_cast<int>(c.side_count)));
        for (int k = 1; k <= c.side_count; ++k)
            EXPECT_EQ(side_pass(k), k <= c.side_count / 2 ? 1.0f : 2.0f) << "side " << k;
        for (size_t k = 1; k <= c.apexes.size(); ++k)
            EXPECT_EQ(five_decimals(point_level(6 * k)), five_decimals(c.apexes[k - 1])) << "apex " << k;
        const int last = static_cast<int>(2 * c.slots - 1);
        EXPECT_EQ(point_level(1), 5.2f);
        EXPECT_EQ(point_level(last), 5.2f);
        for (int i : c.return_points) EXPECT_EQ(point_pass(i), 2.0f) << "point " << i;
    }
}

TEST(WindingTables, DetailsOfTheSmallCases)
{
    // 18/2: the turn apex is point 18, the end terminal point 35.
    run(tables_routine, 18, 2);
    EXPECT_EQ(point_pass(17), 1.0f);
    EXPECT_EQ(point_pass(18), 2.0f);
    EXPECT_EQ(offset_unit, 0.075f);

    // 6/2: one bottom connection at points 5 to 7; points 1-5 forward,
    // 6-11 return.
    run(tables_routine, 6, 2);
    EXPECT_EQ(five_decimals(point_level(5)), five_decimals(3.49999));
    EXPECT_EQ(five_decimals(point_level(6)), five_decimals(3.5));
    EXPECT_EQ(five_decimals(point_level(7)), five_decimals(3.49999));
    EXPECT_EQ(table_range(point_pass, 1, 12), (std::vector<float>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0}));

    // 9/1: the odd product never takes the extra step; the turn apex,
    // point 9, is a top apex and has pass 2, point 8 before it pass 1.
    run(tables_routine, 9, 1);
    EXPECT_EQ(five_decimals(point_level(9)), five_decimals(1.0));
    EXPECT_EQ(point_pass(8), 1.0f);
    EXPECT_EQ(point_pass(9), 2.0f);
    EXPECT_EQ(point_pass(10), 2.0f);

    // 20/4 (q = 1.6666666): sides 9 to 13 were never computed, so points 25
    // to 39 stand at slot 0 with pass 0; point 24 lies at (6 + 0) / 2;
    // connections 1 to 5 only, so points 35 to 37 keep the level loop's
    // levels.
    run(tables_routine, 20, 4);
    EXPECT_EQ(point_slot(24), 3.0f);
    for (int i = 25; i <= 39; ++i) {
        EXPECT_EQ(point_slot(i), 0.0f) << "point " << i;
        EXPECT_EQ(point_pass(i), 0.0f) << "point " << i;
    }
    EXPECT_EQ(five_decimals(point_level(31)), five_decimals(3.725 - 0.00001));
    EXPECT_EQ(five_decimals(point_level(35)), five_decimals(3.25));
    EXPECT_EQ(five_decimals(point_level(36)), five_decimals(4.0));
    EXPECT_EQ(five_decimals(point_level(37)), five_decimals(3.25));
    EXPECT_EQ(point_level(39), 5.2f);
    EXPECT_EQ(point_pass(20), 2.0f);
    EXPECT_EQ(connection_index, 6.0f);   // the loop ran 1 to 5 (bound 5.6666665)
}

// The largest slot counts that fit the tables: one box per failing
// statement, at exactly the failing lines; what lies in range is stored.
TEST(WindingTables, SubscriptsBeyondTheTables)
{
    struct Case { float slots, poles; std::vector<int> lines; double level_1000; };
    const Case cases[] = {
        {500.75f, 3, {}, 5.2},   // the end terminal is point 1000 (1000.5 rounds to even)
        {500.8f, 3, {103}, 1.75},
        {501, 1, {89, 103, 153, 154}, 1.75},
        {501, 3, {89, 103, 153, 154}, 1.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + " slots, " + std::to_string(c.poles) + " poles");
        const HeadlessResult r = run(tables_routine, c.slots, c.poles);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, c.lines.size());
        EXPECT_EQ(box_lines(r), c.lines);
        // The failed stores left element 0 alone; the last in-range
        // elements hold their values.
        EXPECT_EQ(point_level(0), 4.0f);
        EXPECT_EQ(point_slot(0), 0.0f);
        EXPECT_EQ(point_pass(0), 0.0f);
        EXPECT_NEAR(point_level(1000), c.level_1000, 0.0001);   // the level loop drifts near 1000
        EXPECT_EQ(point_slot(1000), side_slot_copy(334));   // point 1000 = 3 * 334 - 2
        EXPECT_EQ(point_pass(1000), side_pass(334));
    }
    // 501 slots, 1 pole: 334 sides, so point 1000 stands at the last one.
    run(tables_routine, 501, 1);
    EXPECT_EQ(side_counter, 334.0f);
    EXPECT_EQ(point_slot(1000), 502.0f);
    EXPECT_EQ(point_pass(1000), 2.0f);
}

TEST(WindingTables, NoSlots)
{
    const HeadlessResult r = run(tables_routine, 0, 4);
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(box_lines(r), std::vector<int>{103});   // subscript -1
    EXPECT_EQ(point_level(0), 0.0f);                   // the level loop never ran
    EXPECT_EQ(point_level(1), 5.2f);
    EXPECT_EQ(side_slot(1), 1.0f);                     // line 123 alone
    EXPECT_EQ(side_slot(2), 0.0f);
    EXPECT_EQ(side_counter, 1.0f);
    EXPECT_EQ(point_pass(0), 2.0f);                    // line 163 at Z = 0
    EXPECT_EQ(point_slot(1), 0.0f);
}

// Input that would make a loop endless: a pole count of 0 makes the bounds
// of lines 94, 109 and 124 infinite or not a number, and a huge slot count
// passes what a single-precision counter can count. The block must end.
TEST(WindingTables, BadInputEnds)
{
    {
        SCOPED_TRACE("24 slots, 0 poles");
        const HeadlessResult r = run(tables_routine, 24, 0);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, 0u);
        EXPECT_EQ(slots_per_pole_phase, INFINITY);
        EXPECT_EQ(side_slot(1), 1.0f);        // line 123 alone: no side made
        EXPECT_EQ(side_slot(2), 0.0f);
        EXPECT_EQ(aux_index, 1.0f);           // the copy loop had nothing to copy
        EXPECT_EQ(point_level(47), 5.2f);
        EXPECT_EQ(point_pass(24), 2.0f);
    }
    {
        SCOPED_TRACE("0 slots, 0 poles");
        const HeadlessResult r = run(tables_routine, 0, 0);
        EXPECT_TRUE(finished.load());
        EXPECT_TRUE(std::isnan(slots_per_pole_phase));
        EXPECT_EQ(box_lines(r), std::vector<int>{103});
    }
    {
        SCOPED_TRACE("-24 slots, 0 poles");
        const HeadlessResult r = run(tables_routine, -24, 0);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(box_lines(r), (std::vector<int>{103, 163}));
    }
    {
        SCOPED_TRACE("1e9 slots, the first box answered No");
        HeadlessOptions options;
        options.box_answers = {BoxAnswer::no};
        const HeadlessResult r = run(tables_routine, 1e9f, 4, options);
        EXPECT_FALSE(finished.load());
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(box_lines(r), std::vector<int>{89});
        EXPECT_EQ(level_counter, 1002.0f);
    }
}

}  // namespace
