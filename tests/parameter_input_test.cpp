// The input of Z and p' and the derived values on row 3 (lines 52-83),
// typed key by key into the headless runtime.
//
// The rows are compared pixel for pixel with the same rows painted from the
// expected text on a scratch page. Before the block runs, rows 3 and 4 are
// filled with a marker colour, so that a cell which must never be printed
// is told apart from a printed space: it keeps the marker.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "headless.h"
#include "page.h"
#include "test_support.h"
#include "text.h"
#include "program_main.h"
#include "program_state.h"

namespace {

using namespace winding;

constexpr int marker = 5;
constexpr int first_marked_row = 3;
constexpr int last_marked_row = 4;

std::atomic<bool> finished{false};

void fill_marked_rows(Page& page) { fill_text_rows(page, first_marked_row, last_marked_row, marker); }

void input_routine()
{
    prologue();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    fill_marked_rows(current_page());
    parameter_input();
    finished.store(true);
}

HeadlessResult run_typed(const std::string& keys, int64_t close_at_ms = -1)
{
    finished.store(false);
    HeadlessOptions options;
    options.keys = typed_keys(keys, 0);
    options.close_at_ms = close_at_ms;
    return run_headless(input_routine, options);
}

// The expected rows: '~' marks a cell never printed; on row 3 columns 1 to
// 36 are printed in colour 14 (the inputs), the rest in 11; later rows in 11.
struct ExpectedRow {
    int row;
    std::string text;
};

std::unique_ptr<Page> expected_page(std::initializer_list<ExpectedRow> rows)
{
    auto page = blank_page();
    fill_marked_rows(*page);
    for (const ExpectedRow& r : rows) {
        EXPECT_EQ(r.text.size(), 80u) << "row " << r.row;
        for (int column = 1; column <= static_cast<int>(r.text.size()); ++column) {
            const char ch = r.text[column - 1];
            if (ch == '~') continue;
            page->foreground = r.row == 3 && column <= 36 ? 14 : 11;
            paint_cell(*page, r.row, column, static_cast<uint8_t>(ch));
        }
    }
    return page;
}

TEST(ParameterInput, RowThreeForTypedCounts)
{
    struct Case {
        std::string keys;
        std::string row3;
        std::string row4;
        int end_row;   // the cursor ends in column 1 of this row
    };
    const std::string blank(80, '~');
    const Case cases[] = {
        {"24\r4\r",
         "~~~~~~ Z=24~~~~~~~~~~ p'=4~~~~~~~~~~ y1=   6 ~~~~~~ z= 6           m =  2      ~", blank, 4},
        {"25\r3\r",
         "~~~~~~ Z=25~~~~~~~~~~ p'=3~~~~~~~~~~ y1=   8.333333 z= 8.333333    m =         ~",
         " 2.777778 " + std::string(70, '~'), 5},
        {"30\r4\r",
         "~~~~~~ Z=30~~~~~~~~~~ p'=4~~~~~~~~~~ y1=   7.5 ~~~~ z= 7.5         m =  2.5    ~", blank, 4},
        {"-24\r4\r",
         "~~~~~~ Z=-24~~~~~~~~~ p'=4~~~~~~~~~~ y1=  -6 ~~~~~~ z=-6           m = -2      ~", blank, 4},
        {"0\r4\r",
         "~~~~~~ Z=0~~~~~~~~~~~ p'=4~~~~~~~~~~ y1=   0 ~~~~~~ z= 0           m =  0      ~", blank, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys " + c.keys.substr(0, c.keys.size() - 1));
        const HeadlessResult r = run_typed(c.keys);
        ASSERT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, 0u);
        const auto expected = expected_page({{3, c.row3}, {4, c.row4}});
        expect_page_equals(*expected, "parameter_input_" + std::to_string(&c - cases));
        // The prompt's "Z" has glyph pixels in colour 14 (a font is there).
        bool glyph_pixel = false;
        for (int y = 28; y < 42; ++y)
            for (int x = 56; x < 64; ++x) glyph_pixel = glyph_pixel || current_page().get(x, y) == 14;
        EXPECT_TRUE(glyph_pixel);
        EXPECT_EQ(current_page().cursor_row, c.end_row);
        EXPECT_EQ(current_page().cursor_column, 1);
        EXPECT_EQ(current_page().foreground, 11);
    }
}

TEST(ParameterInput, DerivedValues)
{
    run_typed("24\r4\r");
    ASSERT_TRUE(finished.load());
    EXPECT_EQ(slot_count, 24.0f);
    EXPECT_EQ(pole_count, 4.0f);
    EXPECT_EQ(phase, 3.0f);
    EXPECT_EQ(pole_pitch, 6.0f);
    EXPECT_EQ(slots_per_pole_phase, 2.0f);
    EXPECT_EQ(left_margin, 20.0f);
    EXPECT_EQ(slot_width, 24.166666f);
    EXPECT_EQ(level_height, 60.0f);
    EXPECT_EQ(step_delay, 1.0f);

    // q from the stored y1: 25 / 3 = 8.333333 stored, then / 3.
    run_typed("25\r3\r");
    EXPECT_EQ(pole_pitch, 25.0f / 3.0f);
    EXPECT_EQ(slots_per_pole_phase, (25.0f / 3.0f) / 3.0f);

    // Zero counts raise nothing; the values are infinities or not-a-numbers.
    HeadlessResult r = run_typed("24\r0\r");
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(r.box_count, 0u);
    EXPECT_EQ(pole_pitch, INFINITY);
    EXPECT_EQ(slots_per_pole_phase, INFINITY);
    r = run_typed("0\r0\r");
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(r.box_count, 0u);
    EXPECT_TRUE(std::isnan(pole_pitch));
    EXPECT_EQ(slot_width, INFINITY);
}

// Closing the window while p' is typed: the routine stops at that input,
// before line 60, and the entries stay on row 3.
TEST(ParameterInput, CloseDuringTheSecondInputStopsThere)
{
    const HeadlessResult r = run_typed("24\r4", 1000);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(finished.load());
    EXPECT_EQ(slot_count, 24.0f);
    EXPECT_EQ(pole_count, 4.0f);
    EXPECT_EQ(phase, 0.0f);
    // " p'=4" stands in columns 22 to 26; nothing from column 37 on.
    const auto expected = expected_page(
        {{3, "~~~~~~ Z=24~~~~~~~~~~ p'=4" + std::string(54, '~')}});
    const Page& actual = current_page();
    for (int y = 2 * cell_height; y < 3 * cell_height; ++y) {
        for (int x = 0; x < 26 * cell_width; ++x)
            ASSERT_EQ(actual.get(x, y), expected->get(x, y)) << "x " << x << ", y " << y;
        for (int x = 36 * cell_width; x < mode9_width; ++x)
            ASSERT_EQ(actual.get(x, y), marker) << "x " << x << ", y " << y;
    }
}

}  // namespace
