// Whole runs of the program in the headless runtime, on the virtual clock.
//
// Each animation step waits one second before it draws, so a run stopped by
// closing the window at 1000 * k + 600 ms shows exactly the first k steps
// (the counts are typed from 0 ms to 80 ms; step k draws at about
// 1000 * k + 90 ms). A step's drawing is checked by taking the page after
// k - 1 steps, drawing on it what the step should draw, and comparing it
// with the page after k steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "headless.h"
#include "page.h"
#include "raster.h"
#include "test_support.h"
#include "text.h"
#include "program_main.h"
#include "program_state.h"

namespace {

using namespace winding;

// ---------------------------------------------------------------------------
// Runs

std::vector<ScriptedKey> counts_typed(const std::string& counts) { return typed_keys(counts, 0); }

// The counts typed, then stopped by a close at `close_at_ms`.
HeadlessResult run_until(const std::string& counts, int64_t close_at_ms)
{
    HeadlessOptions options;
    options.keys = counts_typed(counts);
    options.close_at_ms = close_at_ms;
    return run_headless(program_main, options);
}

int64_t after_step_ms(int steps) { return 1000LL * steps + 600; }

// Texts painted in cells, compared cell by cell with the page.
bool cells_show(int row, int column, const std::string& text, int colour)
{
    const Page& page = current_page();
    const auto scratch = blank_page(page.width, page.height);
    paint_text(*scratch, row, column, text, colour);
    for (int y = (row - 1) * cell_height; y < row * cell_height; ++y)
        for (int x = (column - 1) * cell_width; x < (column - 1 + static_cast<int>(text.size())) * cell_width; ++x)
            if (page.get(x, y) != scratch->get(x, y)) return false;
    return true;
}

bool area_is(int x1, int y1, int x2, int y2, int index)
{
    const Page& page = current_page();
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (page.get(x, y) != index) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Phase 1 of 24 slots and 4 poles, step by step.

constexpr int32_t dashed = static_cast<int16_t>(0xFF00);

struct Figure {
    enum Kind { solid_line, dashed_line, circle } kind;
    double x1, y1, x2, y2;   // a line's ends; a circle's centre and radius in x1, y1, x2
};

struct Label {
    int column;
    std::string text;
};

struct StepCase {
    int step;
    std::vector<Figure> figures;
    std::vector<Label> labels;   // on row 22, in colour 15
};

std::vector<Figure> arrow_up(double x)
{
    return {{Figure::solid_line, x - 3, 143, x, 140}, {Figure::solid_line, x, 140, x + 3, 143}};
}
std::vector<Figure> arrow_down(double x)
{
    return {{Figure::solid_line, x - 3, 140, x, 143}, {Figure::solid_line, x, 143, x + 3, 140}};
}
std::vector<Figure> cross(double x, double y)
{
    return {{Figure::circle, x, y, 5, 0},
            {Figure::solid_line, x - 2, y + 2, x + 2, y - 2},
            {Figure::solid_line, x - 2, y - 2, x + 2, y + 2}};
}
std::vector<Figure> dot(double x, double y) { return {{Figure::circle, x, y, 5, 0}, {Figure::circle, x, y, 1, 0}}; }

std::vector<Figure> joined(std::initializer_list<std::vector<Figure>> parts)
{
    std::vector<Figure> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void draw_expected(const StepCase& c)
{
    for (const Figure& f : c.figures) {
        if (f.kind == Figure::circle)
            draw_circle(f.x1, f.y1, f.x2, 15, 0, 0, 0, 2);
        else
            draw_line_or_box(float(f.x1), float(f.y1), float(f.x2), float(f.y2), 15, 0,
                             f.kind == Figure::dashed_line ? dashed : 0, f.kind == Figure::dashed_line ? 25 : 9);
    }
    for (const Label& label : c.labels) paint_text(current_page(), 22, label.column, label.text, 15);
}

TEST(WholeRun, Phase1StepByStep)
{
    const StepCase cases[] = {
        // The start terminal (circle and "U1"), then a rising conductor in
        // slot 1 with its cross; copies 1 and 2 lie off the page.
        {1,
         joined({{{Figure::circle, 44.17, 312, 3, 0}, {Figure::solid_line, 44.17, 312, 44.17, 105}},
                 arrow_up(44.17), cross(44.17, 335)}),
         {{7, "U1"}}},
        {2, {{Figure::solid_line, 44.17, 105, 116.67, 60}}, {}},
        {3, {{Figure::dashed_line, 116.67, 60, 189.17, 105}}, {}},
        {4, joined({{{Figure::dashed_line, 189.17, 105, 189.17, 209.9994}}, arrow_down(189.17), dot(189.17, 345)}), {}},
        {5, {{Figure::dashed_line, 189.17, 209.9994, 261.67, 210}}, {}},
        {6, {{Figure::solid_line, 261.67, 210, 334.17, 209.9994}}, {}},
        // Only copy 1 (slot 20) is on the page.
        {22, joined({{{Figure::dashed_line, 503.33, 105, 503.33, 218.9994}}, arrow_down(503.33), dot(503.33, 345)}), {}},
        // The first step of the return pass: copies 1 and 2 cut at the edges.
        {24, {{Figure::dashed_line, 575.83, 219, 648.33, 218.9994}, {Figure::dashed_line, -4.17, 219, 68.33, 218.9994}}, {}},
        {25,
         joined({{{Figure::dashed_line, 68.33, 218.9994, 68.33, 105}}, arrow_up(68.33), cross(68.33, 345)}),
         {}},
        // The last step: the end terminal and "U2", then the solid conductor
        // over the dashed one of step 4.
        {46,
         joined({{{Figure::circle, 189.17, 312, 3, 0}, {Figure::solid_line, 189.17, 105, 189.17, 312}},
                 arrow_down(189.17), dot(189.17, 335)}),
         {{25, "U2"}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        HeadlessResult after = run_until("24\r4\r", after_step_ms(c.step));
        ASSERT_TRUE(after.boxes.empty());
        // After every step: foreground 11, three copies, the loops where the
        // step left them.
        EXPECT_EQ(current_page().foreground, 11);
        EXPECT_EQ(copy_counter, 4.0f);
        EXPECT_EQ(wrap_index, 2.0f);
        // Stopped in the wait of the next step (after step 46: the first
        // step of phase 2).
        EXPECT_EQ(loop_index, c.step == 46 ? 1.0f : float(c.step + 1));
        EXPECT_EQ(phase, c.step == 46 ? 2.0f : 1.0f);
        EXPECT_EQ(arrow_y, 140.0f);
        const std::vector<uint8_t> actual = page_indexes(current_page());

        run_until("24\r4\r", after_step_ms(c.step - 1));
        draw_expected(c);
        EXPECT_EQ(index_differences(actual, page_indexes(current_page())), "");
    }
}

// ---------------------------------------------------------------------------
// The whole run for 24 slots and 4 poles.

class WholeRun24x4 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HeadlessOptions options;
        options.keys = counts_typed("24\r4\r");
        append_keys(options.keys, typed_keys("xy", 150000, 1000));
        result = run_headless(program_main, options);
    }
    static HeadlessResult result;
};
HeadlessResult WholeRun24x4::result;

TEST_F(WholeRun24x4, EndsAfterTwoKeysWithExitCodeZero)
{
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.end_requested);
    EXPECT_FALSE(result.close_requested);
    EXPECT_TRUE(result.boxes.empty());
    // 138 steps of one second, then the second key.
    EXPECT_EQ(step_delay, 1.0f);
    EXPECT_EQ(phase, 4.0f);
    EXPECT_GE(result.end_time_ms, 151000);
    // No text outlives its statement; last_key is the one lasting text.
    EXPECT_EQ(temp_string_count(), 0u);
    EXPECT_EQ(text_count(), 1u);
}

TEST_F(WholeRun24x4, FinalPage)
{
    expect_page_matches_golden("whole_run_24_4");
}

TEST_F(WholeRun24x4, TerminalLabelsOnRow22)
{
    const Label starts[] = {{7, "U1"}, {19, "V1"}, {31, "W1"}};
    const Label ends[] = {{25, "U2"}, {37, "V2"}, {49, "W2"}};
    const int colours[] = {15, 12, 9};
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(cells_show(22, starts[p].column, starts[p].text, colours[p])) << starts[p].text;
        EXPECT_TRUE(cells_show(22, ends[p].column, ends[p].text, colours[p])) << ends[p].text;
    }
}

TEST_F(WholeRun24x4, MarginsHelpLineAndPrompt)
{
    // The margins beside the outer pole boundaries, from y 30 to the bottom
    // text row; the boundaries at x 32 and 612 stay.
    EXPECT_TRUE(area_is(0, 30, 31, 335, 0));
    EXPECT_TRUE(area_is(613, 30, 639, 335, 0));
    EXPECT_FALSE(area_is(32, 30, 32, 335, 0));
    EXPECT_FALSE(area_is(612, 30, 612, 335, 0));
    // The help line (row 2 from column 8) is erased.
    EXPECT_TRUE(area_is(56, 14, 639, 27, 0));
    // The bottom row holds the prompt in columns 1 to 25, colour 11, and
    // nothing else.
    EXPECT_TRUE(cells_show(25, 1, "Press any key to continue", 11));
    EXPECT_TRUE(area_is(200, 336, 639, 349, 0));
}

TEST(WholeRun, OneKeyAfterTheDrawingDoesNotEnd)
{
    HeadlessOptions options;
    options.keys = counts_typed("24\r4\r");
    append_keys(options.keys, typed_keys("x", 150000));
    options.close_at_ms = 170000;
    const HeadlessResult result = run_headless(program_main, options);
    EXPECT_FALSE(result.end_requested);
    EXPECT_TRUE(result.close_requested);
    // The prompt stands: the first key ended the routine's own wait.
    EXPECT_TRUE(cells_show(25, 1, "Press any key to continue", 11));
}

// ---------------------------------------------------------------------------
// Edge cases

// The wrap copies: slots_per_pole_phase + 1 bounds the copy loop.
TEST(WholeRun, WrapCopies)
{
    struct Case {
        const char* counts;
        float copy_counter;   // after a step: one past the last copy
        float wrap_index;     // the last copy drawn (-1: none drawn)
    };
    const Case cases[] = {
        {"24\r4\r", 4, 2},    // q = 2
        {"24\r6\r", 3, 1},    // q = 4/3
        {"18\r9\r", 2, 0},    // q = 2/3
        {"24\r-4\r", 1, -1},  // q = -2: no copy, nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        const HeadlessResult result = run_until(c.counts, after_step_ms(1));
        EXPECT_TRUE(result.boxes.empty());
        EXPECT_EQ(loop_index, 2.0f);   // in the wait of step 2
        EXPECT_EQ(copy_counter, c.copy_counter);
        if (c.wrap_index >= 0) {
            EXPECT_EQ(wrap_index, c.wrap_index);
        }
        bool white_below = false;
        for (int y = 30; y < 350 && !white_below; ++y)
            for (int x = 0; x < 640 && !white_below; ++x) white_below = current_page().get(x, y) == 15;
        EXPECT_EQ(white_below, c.wrap_index >= 0);
    }
}

// Below 1.5 slots there is no step: no key read, no wait, nothing drawn in
// the colours of phases 2 and 3, and the routine is in its final wait at
// once.
TEST(WholeRun, NoStepBelowOneAndAHalfSlots)
{
    for (const char* counts : {"1\r1\r", "1.25\r1\r"}) {
        SCOPED_TRACE(counts);
        const HeadlessResult result = run_until(counts, 500);
        EXPECT_EQ(phase, 4.0f);
        EXPECT_EQ(copy_counter, 0.0f);   // never set
        const Page& page = current_page();
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) ASSERT_TRUE(page.get(x, y) != 12 && page.get(x, y) != 9) << x << "," << y;
        // The help line is already erased.
        EXPECT_TRUE(area_is(56, 14, 639, 27, 0));
    }
}

// With 1.5 slots the only step draws both terminals of the copy, the start
// before the end: both lie at one point, and the end label covers the start
// label.
TEST(WholeRun, OneStepDrawsStartThenEndTerminal)
{
    const HeadlessResult result = run_until("1.5\r1\r", after_step_ms(2));
    EXPECT_TRUE(result.boxes.empty());
    EXPECT_EQ(phase, 3.0f);   // phases 1 and 2 drawn
    EXPECT_EQ(copy_counter, 2.0f);
    EXPECT_TRUE(cells_show(22, 4, "U2", 15));
    EXPECT_TRUE(cells_show(22, 52, "V2", 12));
}

// When 2Z - 2 is not a whole number no step is the last one: the start
// labels stand, the end labels never appear.
TEST(WholeRun, NoEndTerminalWhenTwoZMinusTwoIsNotWhole)
{
    HeadlessOptions options;
    options.keys = counts_typed("24.25\r4\r");
    append_keys(options.keys, typed_keys("xy", 150000, 1000));
    const HeadlessResult result = run_headless(program_main, options);
    EXPECT_TRUE(result.ended);
    EXPECT_TRUE(result.boxes.empty());
    int start_labels = 0;
    for (int column = 1; column < 80; ++column) {
        for (const auto& [digit, colour] : {std::pair{'1', 15}, {'1', 12}, {'1', 9}, {'2', 15}, {'2', 12}, {'2', 9}}) {
            const char letter = colour == 15 ? 'U' : colour == 12 ? 'V' : 'W';
            if (!cells_show(22, column, std::string{letter, digit}, colour)) continue;
            EXPECT_EQ(digit, '1') << "end label at column " << column;
            ++start_labels;
        }
    }
    EXPECT_EQ(start_labels, 3);
}

// With 6 slots the right margin's view port lies off the page: error 5 at
// line 344; after Yes the routine goes on to the help-line erase, its key
// wait and the closing prompt.
TEST(WholeRun, SixSlotsErrorAtLine344ThenOnToTheEnd)
{
    HeadlessOptions options;
    options.keys = counts_typed("6\r2\r");
    append_keys(options.keys, typed_keys("xy", 30000, 1000));
    options.box_answers = {BoxAnswer::yes};
    const HeadlessResult result = run_headless(program_main, options);
    ASSERT_EQ(result.box_count, 1u);
    EXPECT_EQ(result.boxes[0].title, "Unhandled Error #5");
    EXPECT_EQ(result.boxes[0].text, "Line:344\nIllegal function call\nContinue?");
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.end_requested);
    // Left margin (up to x 67) cleared, help line erased, prompt shown.
    EXPECT_TRUE(area_is(0, 30, 67, 335, 0));
    EXPECT_TRUE(area_is(56, 14, 639, 27, 0));
    EXPECT_TRUE(cells_show(25, 1, "Press any key to continue", 11));
}

// "+" halves the wait at each step that reads it: 150 halvings from one
// second reach 0 (149 leave the smallest single-precision value), and from
// then on "-" leaves it at 0 and the steps follow without waiting. 300 slots
// give enough steps; the keys come no faster than the steps take them.
TEST(WholeRun, SpeedKeysDownToZero)
{
    struct Case {
        int plus;
        int minus;
        float step_delay;
        bool drawing_done_by_3s;
    };
    const float smallest = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        {149, 0, smallest, false},
        {150, 0, 0.0f, true},
        {150, 5, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plus) + " + and " + std::to_string(c.minus) + " -");
        HeadlessOptions options;
        options.keys = counts_typed("300\r10\r");
        // Fifteen keys wait for steps 2 to 16 (waits of 1/2, 1/4, ... s);
        // then one key every 2 ms, while a step takes about 1 ms.
        append_keys(options.keys, typed_keys(std::string(15, '+'), 200, 1));
        append_keys(options.keys, typed_keys(std::string(c.plus - 15, '+') + std::string(c.minus, '-'), 2200, 2));
        options.close_at_ms = 3000;
        run_headless(program_main, options);
        EXPECT_EQ(step_delay, c.step_delay);
        EXPECT_EQ(phase == 4.0f, c.drawing_done_by_3s);
    }
}

// Past 2147483.647 s the wait refuses: error 5 at line 228 in every step,
// and after Yes each step goes on without waiting. The routine starts the
// animation with 2^21 s, the value that 21 presses of "-" leave, and the
// 22nd press comes at the first step.
void routine_with_long_wait()
{
    prologue();
    startup_screen();
    parameter_input();
    winding_tables();
    fixed_drawing();
    step_delay = 2097152.0f;
    KeyEvent minus;
    minus.character = '-';
    post_key_down(minus);
    phase_animation();
    closing_steps();
}

TEST(WholeRun, WaitBeyondItsRangeRaisesErrorFiveAtLine228)
{
    HeadlessOptions options;
    options.keys = counts_typed("24\r4\r");
    append_keys(options.keys, typed_keys("xy", 5000, 1000));
    const HeadlessResult result = run_headless(routine_with_long_wait, options);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(step_delay, 4194304.0f);
    ASSERT_EQ(result.box_count, 138u);   // every step
    for (const MessageBoxRequest& box : result.boxes) {
        EXPECT_EQ(box.title, "Unhandled Error #5");
        EXPECT_EQ(box.text, "Line:228\nIllegal function call\nContinue?");
    }
    // The steps drew all the same.
    expect_page_matches_golden("whole_run_24_4");
}

}  // namespace
