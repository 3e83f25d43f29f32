// The fixed frame (lines 167-189): slot numbers, dashed slot lines and pole
// boundaries, drawn headless and compared pixel for pixel with a picture
// built independently: the number texts painted cell by cell, then the
// slot lines, then the pole boundaries, with their dash patterns.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "headless.h"
#include "page.h"
#include "test_support.h"
#include "text.h"
#include "program_main.h"
#include "program_state.h"

namespace {

using namespace winding;

float given_slots = 0;
float given_poles = 0;
std::atomic<bool> finished{false};

// The values the parameter input leaves for this block.
void drawing_routine()
{
    prologue();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    slot_count = given_slots;
    pole_count = given_poles;
    left_margin = 20;
    slot_width = store(X(580) / slot_count);
    level_height = 60;
    set_colors(11, 8, 0, 3);
    fixed_drawing();
    finished.store(true);
}

HeadlessResult draw(float slots, float poles)
{
    given_slots = slots;
    given_poles = poles;
    finished.store(false);
    return run_headless(drawing_routine, {});
}

struct SlotNumber {
    int n;
    int row;
    int column;
};

struct Frame {
    std::vector<SlotNumber> numbers;   // in printing order
    std::vector<int> slot_lines;       // pixel columns
    std::vector<int> boundaries;       // pixel columns (may lie off the page)
};

// The picture that the frame must give on an otherwise empty page.
std::unique_ptr<Page> expected_picture(const Frame& frame)
{
    auto page = blank_page();
    for (const SlotNumber& s : frame.numbers) paint_text(*page, s.row, s.column, " " + std::to_string(s.n) + " ", 11);
    // Dashes: the pattern from bit 15 down, starting at the upper end.
    auto dashed = [&](int x, int top, int bottom, uint16_t style, int colour) {
        if (x < 0 || x >= mode9_width) return;
        for (int y = top; y <= bottom; ++y)
            if ((style >> (15 - (y - top) % 16)) & 1) page->set(x, y, colour);
    };
    for (int x : frame.slot_lines) dashed(x, 105, 195, 0x8888, 3);
    for (int x : frame.boundaries) dashed(x, 30, 330, 0xFF99, 2);
    return page;
}

void expect_picture(const Frame& frame, const std::string& name)
{
    expect_page_equals(*expected_picture(frame), "fixed_drawing_" + name);
}

// Pixel column of a page x given as a double: nearest, ties to even (the
// cases below have no x within rounding distance of a tie).
int pixel_column(double x) { return static_cast<int>(std::nearbyint(x)); }

// The frame from the geometry: slot n at x = 20 + n * 580 / Z, pole
// boundary k at slot position (k - 1) * Z / p' + 0.5, slot number n from
// column (20 + n * 580 / Z) / 8.1, odd numbers on row 12.
Frame frame_from_geometry(double slots, double poles)
{
    Frame f;
    const double width = 580.0 / slots;
    for (int n = 1; n <= slots; ++n) {
        if (slots < 50)
            f.numbers.push_back({n, n % 2 == 1 ? 12 : 13, pixel_column((20 + n * width) / 8.1)});
        f.slot_lines.push_back(pixel_column(20 + n * width));
    }
    for (int k = 1; k <= poles + 1; ++k)
        f.boundaries.push_back(pixel_column(20 + ((k - 1) * slots / poles + 0.5) * width));
    return f;
}

TEST(FixedDrawing, TwentyFourSlotsFourPoles)
{
    const HeadlessResult r = draw(24, 4);
    ASSERT_TRUE(finished.load());
    EXPECT_EQ(r.box_count, 0u);
    Frame f;
    const int odd_columns[] = {5, 11, 17, 23, 29, 35, 41, 47, 53, 59, 65, 71};
    const int even_columns[] = {8, 14, 20, 26, 32, 38, 44, 50, 56, 62, 68, 74};
    for (int n = 1; n <= 24; ++n)
        f.numbers.push_back({n, n % 2 == 1 ? 12 : 13, n % 2 == 1 ? odd_columns[n / 2] : even_columns[n / 2 - 1]});
    f.slot_lines = {44, 68, 92, 117, 141, 165, 189, 213, 238, 262, 286, 310,
                    334, 358, 382, 407, 431, 455, 479, 503, 528, 552, 576, 600};
    f.boundaries = {32, 177, 322, 467, 612};
    expect_picture(f, "24_4");
    EXPECT_EQ(loop_index, 6.0f);        // the boundary loop ran 1 to 5
    EXPECT_EQ(boundary_slot, 24.0f);
    EXPECT_EQ(current_page().cursor_row, 14);   // after " 24 " on row 13
    EXPECT_EQ(current_page().cursor_column, 1);
}

TEST(FixedDrawing, OtherSlotAndPoleCounts)
{
    struct Case {
        float slots, poles;
        const char* name;
    };
    const Case cases[] = {
        {49, 4, "49_4"},       // neighbouring numbers overlap
        {50, 4, "50_4"},       // no slot numbers
        {24.5f, 4, "24.5_4"},  // slots 1 to 24
        {24, 5, "24_5"},       // boundaries at 0, 4.8, 9.6, 14.4, 19.2, 24
        {3, 1, "3_1"},         // the last boundary lies right of the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeadlessResult r = draw(c.slots, c.poles);
        ASSERT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, 0u);
        expect_picture(frame_from_geometry(c.slots, c.poles), c.name);
    }

    // The geometry agrees with the stated columns where they are known.
    const Frame f49 = frame_from_geometry(49, 4);
    for (auto [n, column] : {std::pair{1, 4}, {11, 19}, {13, 21}, {24, 38}, {26, 40}, {37, 57}, {39, 59}, {49, 74}})
        EXPECT_EQ(f49.numbers[n - 1].column, column) << "slot " << n;
    const Frame f3 = frame_from_geometry(3, 1);
    EXPECT_EQ(f3.numbers[0].column, 26);
    EXPECT_EQ(f3.numbers[1].column, 50);
    EXPECT_EQ(f3.numbers[2].column, 74);
    EXPECT_EQ(f3.boundaries, (std::vector<int>{117, 697}));
    EXPECT_EQ(frame_from_geometry(24.5, 4).slot_lines.size(), 24u);
    EXPECT_EQ(frame_from_geometry(24, 5).boundaries.size(), 6u);
}

// 49 slots: a later number's leading space covers the last digit of the
// one before it on the same row. Read back through the picture above; here
// the cells themselves, where no line crosses them.
TEST(FixedDrawing, OverlappingNumbersShowTheirFirstDigit)
{
    draw(49, 4);
    ASSERT_TRUE(finished.load());
    // Cell of row 12, column 20 shows "1" (from 11) and column 21 the space
    // of " 13 ": compare both with freshly painted cells, away from lines.
    Page cell_page;
    cell_page.width = mode9_width;
    cell_page.height = mode9_height;
    cell_page.columns = 80;
    cell_page.rows = 25;
    cell_page.pixels = std::make_unique<uint8_t[]>(mode9_width * mode9_height);
    cell_page.foreground = 11;
    paint_cell(cell_page, 12, 20, '1');
    paint_cell(cell_page, 12, 21, ' ');
    const Page& actual = current_page();
    const std::vector<int> lines = frame_from_geometry(49, 4).slot_lines;
    for (int x = 19 * 8; x < 21 * 8; ++x) {
        bool crossed = false;
        for (int l : lines) crossed = crossed || l == x;
        if (crossed) continue;
        for (int y = 11 * 14; y < 12 * 14; ++y)
            ASSERT_EQ(actual.get(x, y), cell_page.get(x, y)) << "x " << x << ", y " << y;
    }
}

// The slot numbers once more with the closing steps' line numbers: the
// same picture of numbers (the group is shared).
void reprint_routine()
{
    drawing_routine();
    set_colors(11, 8, 0, 3);
    reprint_slot_numbers();
}

TEST(FixedDrawing, SlotNumbersPrintedAgainOverTheFrame)
{
    given_slots = 24;
    given_poles = 4;
    finished.store(false);
    run_headless(reprint_routine, {});
    ASSERT_TRUE(finished.load());
    Frame f = frame_from_geometry(24, 4);
    auto expected = expected_picture(f);
    // The second printing repaints every number cell over the lines.
    for (const SlotNumber& s : f.numbers) {
        const std::string text = " " + std::to_string(s.n) + " ";
        for (size_t i = 0; i < text.size(); ++i)
            paint_cell(*expected, s.row, s.column + static_cast<int>(i), static_cast<uint8_t>(text[i]));
    }
    const Page& actual = current_page();
    for (int y = 0; y < mode9_height; ++y)
        for (int x = 0; x < mode9_width; ++x)
            ASSERT_EQ(actual.get(x, y), expected->get(x, y)) << "x " << x << ", y " << y;
}

// No slots: the slot loops have no iteration and every pole boundary has
// an infinite x; nothing may go wrong.
TEST(FixedDrawing, NoSlotsDrawsNoSlotLines)
{
    const HeadlessResult r = draw(0, 4);
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(r.box_count, 0u);
    EXPECT_EQ(loop_index, 6.0f);
    const Page& actual = current_page();
    for (int y = 105; y <= 195; ++y)
        for (int x = 0; x < mode9_width; ++x) ASSERT_NE(actual.get(x, y), 3) << "x " << x << ", y " << y;
}

// A pole count of 0, typed: the tables end (their loops over q have no
// iteration) and the frame gets one pole boundary at a not-a-number x,
// which draws nothing. The blocks run to their end with every box answered.
void typed_counts_routine()
{
    prologue();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    parameter_input();
    winding_tables();
    fixed_drawing();
    finished.store(true);
}

TEST(FixedDrawing, ZeroPolesReachTheEndOfTheFrame)
{
    struct Case { const char* keys; size_t boxes; int slot_lines; };
    const Case cases[] = {{"24\r0\r", 0, 24}, {"0\r0\r", 1, 0}};   // Z = 0: line 103
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        finished.store(false);
        HeadlessOptions options;
        options.keys = typed_keys(c.keys, 0);
        const HeadlessResult r = run_headless(typed_counts_routine, options);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(r.box_count, c.boxes);
        EXPECT_EQ(loop_index, 2.0f);   // the boundary loop ran once
        EXPECT_TRUE(std::isnan(boundary_slot));
        // The slot lines are there; no pole boundary pixel anywhere.
        int slot_line_columns = 0;
        const Page& page = current_page();
        for (int x = 0; x < mode9_width; ++x) {
            slot_line_columns += page.get(x, 105) == 3;
            for (int y = 0; y < mode9_height; ++y) ASSERT_NE(page.get(x, y), 2) << "x " << x << ", y " << y;
        }
        EXPECT_EQ(slot_line_columns, c.slot_lines);
    }
}

}  // namespace
