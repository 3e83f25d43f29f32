// END: the closing prompt on row 25, the keys it throws away and the one it
// waits for, and the end of the program with exit code 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "keys.h"
#include "page.h"
#include "routine/end_program.h"
#include "test_support.h"
#include "text.h"

namespace {

constexpr int prompt_top = 336;   // text row 25

// A drawing in colour 5 over the whole page, then END in colour 11.
void fill_page_with_drawing()
{
    set_screen_mode(9, 0, 0, 0, 0, 1);
    Page& page = current_page();
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) page.set(x, y, (x + y) % 3 == 0 ? 5 : 0);
    set_colors(11, 0, 0, 1);
}

// As the routine ends: a key wait of its own (line 356), then END.
void wait_for_a_key_then_end()
{
    fill_page_with_drawing();
    for (;;) {
        const size_t mark = temp_string_mark();
        const bool taken = read_key_nowait()->length() > 0;
        release_temp_strings(mark, 0);
        if (taken) break;
    }
    end_program();
}

// END after keys were typed ahead.
void end_after_a_while()
{
    fill_page_with_drawing();
    platform_sleep_ms(300);
    end_program();
}

void print_prompt_on_blank_row_25()
{
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_colors(11, 0, 0, 1);
    set_text_cursor(25, 1, 0, 0, 0, 3);
    Text prompt;
    prompt.bytes = "Press any key to continue";
    print_text(&prompt, 0);
}

HeadlessResult run_with_keys(void (*routine)(), const std::vector<int64_t>& key_times)
{
    HeadlessOptions options;
    for (const int64_t at : key_times) {
        const std::vector<ScriptedKey> k = typed_keys("x", at);
        options.keys.push_back(k.front());
    }
    options.close_at_ms = 5000;
    return run_headless(routine, options);
}

TEST(EndProgram, TwoKeyPressesEndTheProgramWithThePromptOnRow25)
{
    const HeadlessResult one_key = run_with_keys(wait_for_a_key_then_end, {100});
    EXPECT_FALSE(one_key.end_requested);   // still waiting when the window closed
    EXPECT_TRUE(one_key.close_requested);

    const HeadlessResult r = run_with_keys(wait_for_a_key_then_end, {100, 400});
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.end_requested);
    EXPECT_GE(r.end_time_ms, 400);
    EXPECT_LE(r.end_time_ms, 400 + 100 + 16);

    const std::vector<uint8_t> row_25 = page_indexes(current_page(), prompt_top);
    // Above row 25 the drawing stays.
    bool drawing_kept = true;
    const Page& page = current_page();
    for (int y = 0; y < prompt_top; ++y)
        for (int x = 0; x < page.width; ++x)
            drawing_kept = drawing_kept && page.get(x, y) == ((x + y) % 3 == 0 ? 5 : 0);
    EXPECT_TRUE(drawing_kept);

    // Row 25: the prompt in columns 1 to 25 on a cleared row.
    run_headless(print_prompt_on_blank_row_25, {});
    EXPECT_EQ(row_25, page_indexes(current_page(), prompt_top));
    bool prompt_in_colour_11 = false;
    bool rest_blank = true;
    for (int y = 0; y < mode9_height - prompt_top; ++y)
        for (int x = 0; x < mode9_width; ++x) {
            const uint8_t v = row_25[static_cast<size_t>(y * mode9_width + x)];
            if (x < 25 * cell_width) prompt_in_colour_11 = prompt_in_colour_11 || v == 11;
            else rest_blank = rest_blank && v == 0;
        }
    EXPECT_TRUE(prompt_in_colour_11);
    EXPECT_TRUE(rest_blank);
}

TEST(EndProgram, KeysTypedBeforeThePromptAreThrownAway)
{
    const HeadlessResult ahead = run_with_keys(end_after_a_while, {100, 150});
    EXPECT_FALSE(ahead.end_requested);

    const HeadlessResult r = run_with_keys(end_after_a_while, {100, 150, 700});
    EXPECT_TRUE(r.end_requested);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_GE(r.end_time_ms, 700);
}

TEST(EndProgram, AnExtendedKeyEndsItToo)
{
    HeadlessOptions options;
    options.keys.push_back(special_key(500, Key::down));
    options.close_at_ms = 5000;
    const HeadlessResult r = run_headless(end_after_a_while, options);
    EXPECT_TRUE(r.end_requested);
    EXPECT_LT(r.end_time_ms, 700);
}

TEST(EndProgram, ClosingTheWindowDuringThePromptParksAtOnce)
{
    HeadlessOptions options;
    options.close_at_ms = 1000;
    const HeadlessResult r = run_headless(end_after_a_while, options);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.end_requested);
    // The close request wakes the housekeeping thread, whose exit request
    // wakes the prompt's key wait, which parks: no time passes.
    EXPECT_EQ(r.end_time_ms, 1000);
}

}  // namespace
