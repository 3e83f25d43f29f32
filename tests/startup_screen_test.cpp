// The start-up screen (lines 1-50): mode, title, scaling, the two text
// lines at the top and the emblem in the top left corner.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "headless.h"
#include "page.h"
#include "test_support.h"
#include "text.h"
#include "program_main.h"
#include "program_state.h"
#include "window_settings.h"

namespace {

using namespace winding;

// What the block leaves behind, read on the program thread right after it.
struct AfterBlock {
    int cursor_row = 0;
    int cursor_column = 0;
    int foreground = 0;
    float loop_index = 0;
    float aux_index = 0;
};
AfterBlock after;

void startup_routine()
{
    prologue();
    startup_screen();
    const Page& page = current_page();
    after = {page.cursor_row, page.cursor_column, page.foreground, loop_index, aux_index};
}

class StartupScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { result = run_headless(startup_routine, HeadlessOptions{}); }
    static HeadlessResult result;
};
HeadlessResult StartupScreen::result;

// The cells of one text row painted on a scratch page, for comparison.
std::unique_ptr<Page> painted_row(int row, int first_column, const std::string& text, int colour)
{
    auto page = blank_page();
    paint_text(*page, row, first_column, text, colour);
    return page;
}

TEST_F(StartupScreen, ModeTitleScalingAndPalette)
{
    EXPECT_TRUE(result.boxes.empty());
    const Page& page = current_page();
    EXPECT_EQ(page.width, 640);
    EXPECT_EQ(page.height, 350);
    EXPECT_EQ(window_title(), "SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING");
    EXPECT_EQ(window_scaling_mode(), 2);
    // Palette entry 0 shows dark blue; the others keep the default colours.
    EXPECT_EQ(page.palette_rgb(0), (Rgb{0x00, 0x00, 0x55}));
    for (int i = 1; i < 16; ++i) EXPECT_EQ(page.palette_rgb(i), default_palette[i]) << i;
}

TEST_F(StartupScreen, CursorColourAndEmblemOffsets)
{
    EXPECT_EQ(after.cursor_row, 3);
    EXPECT_EQ(after.cursor_column, 1);
    EXPECT_EQ(after.foreground, 15);
    EXPECT_EQ(after.loop_index, -10.0f);
    EXPECT_EQ(after.aux_index, 15.0f);
}

TEST_F(StartupScreen, CreditsAndHelpLines)
{
    const Page& page = current_page();
    // Row 2: columns 8-73 hold the help line in colour 14, pixel for pixel
    // (columns 1-7 hold the emblem, checked below).
    const std::string help = " Change speed: for 2 x speed press (+), for 0,5 x speed press (-) ";
    ASSERT_EQ(help.size(), 66u);
    auto expected_help = painted_row(2, 8, help, 14);
    for (int y = cell_height; y < 2 * cell_height; ++y)
        for (int x = 7 * cell_width; x < 640; ++x)
            ASSERT_EQ(page.get(x, y), expected_help->get(x, y)) << "help row pixel " << x << "," << y;

    // Row 1: the credits line in colour 3 from column 10 (nine blank cells,
    // where the emblem stands) to column 71; columns 72-80 stay background.
    int lit_cells = 0;
    for (int column = 1; column <= 80; ++column) {
        int lit = 0;
        for (int y = 0; y < cell_height; ++y)
            for (int x = (column - 1) * cell_width; x < column * cell_width; ++x) {
                const int v = page.get(x, y);
                if (column > 9 && column <= 71) {
                    EXPECT_TRUE(v == 0 || v == 3) << x << "," << y;
                } else if (column > 71) {
                    EXPECT_EQ(v, 0) << x << "," << y;
                }
                if (column > 9 && v == 3) ++lit;
            }
        if (lit > 0) ++lit_cells;
    }
    EXPECT_GT(lit_cells, 40);
    // Column 10 holds the first visible character, column 71 the last one.
    auto cell_lit = [&](int column) {
        for (int y = 0; y < cell_height; ++y)
            for (int x = (column - 1) * cell_width; x < column * cell_width; ++x)
                if (page.get(x, y) == 3) return true;
        return false;
    };
    EXPECT_TRUE(cell_lit(10));
    EXPECT_TRUE(cell_lit(71));
}

TEST_F(StartupScreen, EmblemPixels)
{
    const Page& page = current_page();
    int white = 0;
    int min_x = 640, max_x = -1, min_y = 350, max_y = -1;
    for (int y = 0; y <= 27; ++y) {
        for (int x = 0; x <= 55; ++x) {
            const int v = page.get(x, y);
            ASSERT_TRUE(v == 0 || v == 15) << "pixel " << x << "," << y << " = " << v;
            if (v != 15) continue;
            ++white;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    }
    EXPECT_EQ(white, 149);
    EXPECT_EQ(min_x, 5);
    EXPECT_EQ(max_x, 55);
    EXPECT_EQ(min_y, 1);
    EXPECT_EQ(max_y, 19);

    // Of the dashed verticals only their ends outside the arch remain
    // (y 2 and 18); y 6, 10 and 14 lie under the solid strokes.
    for (int x : {45, 55}) {
        EXPECT_EQ(page.get(x, 0), 0);
        EXPECT_EQ(page.get(x, 2), 15);
        EXPECT_EQ(page.get(x, 18), 15);
        for (int y : {1, 3, 4, 16, 17, 19}) EXPECT_EQ(page.get(x, y), 0) << x << "," << y;
    }
    // The two circles (centre x 34) do not touch: row 10 holds no pixel
    // between the outline's verticals at x 30 and 38.
    for (int x = 31; x <= 37; ++x) EXPECT_EQ(page.get(x, 10), 0) << x;
    // Inside the outline (x 31-37, above its bottom stroke at y 17) each
    // circle sets its 12 pixels.
    int upper = 0, lower = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 31; x <= 37; ++x)
            if (page.get(x, y) == 15) (y < 10 ? upper : lower) += 1;
    EXPECT_EQ(upper, 12);
    EXPECT_EQ(lower, 12);
}

}  // namespace
