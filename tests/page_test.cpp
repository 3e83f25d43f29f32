// The page: start screen, mode 9, colour tables, set_colors, the view port,
// clear_view, the pending-error convention and the hold hand-shake with the
// frame builder.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "frame_requests.h"
#include "page.h"
#include "raster.h"
#include "run_control.h"
#include "runtime.h"
#include "test_support.h"

namespace {

// The tests built on this fixture expect a 640 by 350 page, so a count of 640 * 350 means every
// pixel of the page.
class PageTest : public ModeNinePageTest {
protected:
    // Writes one colour index into every pixel, giving the page a known content so that pixels a
    // later call leaves alone can be told from those it wrote.
    static void fill_page(int index)
    {
        Page& page = current_page();
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) page.set(x, y, index);
    }
    // Counts the pixels holding the index. Comparing the count with width times height checks that
    // the whole page is that one index.
    static int count_of(int index)
    {
        const Page& page = current_page();
        int n = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) n += page.get(x, y) == index;
        return n;
    }
};

// Gathers the clip rectangle, the origin and the view_port_set flag, so that one EXPECT_EQ
// compares a whole view port.
struct ViewPort {
    int left, top, right, bottom, origin_x, origin_y;
    bool set;
    bool operator==(const ViewPort&) const = default;
};

ViewPort view_port_of(const Page& page)
{
    return {page.clip_left, page.clip_top, page.clip_right, page.clip_bottom,
            page.origin_x,  page.origin_y, page.view_port_set};
}

// Each of bits 0 to 2 adds 0xAA to blue, green and red, and each of bits 3 to 5 adds 0x55 to the
// same channels. For example 42 is bits 1, 3 and 5, which gives green 0xAA, blue 0x55 and red
// 0x55. Entry 6 of the default palette is ega_colors[20]: red 0xAA from bit 2 plus green 0x55 from
// bit 4.
TEST(ColourTables, EgaColoursAndTheDefaultPalette)
{
    EXPECT_EQ(ega_colors[0], (Rgb{0x00, 0x00, 0x00}));
    EXPECT_EQ(ega_colors[8], (Rgb{0x00, 0x00, 0x55}));
    EXPECT_EQ(ega_colors[20], (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(ega_colors[42], (Rgb{0x55, 0xAA, 0x55}));   // bits 1, 3, 5
    EXPECT_EQ(ega_colors[63], (Rgb{0xFF, 0xFF, 0xFF}));
    const Rgb expected[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(default_palette[i], expected[i]) << i;
}

// The two pages a run meets: the start screen until set_screen_mode, then
// the page of mode 9. Each starts cleared with its own size and text grid.
struct NewPageCase {
    const char* name;
    bool mode_set;
    int width, height, columns, rows, cell_w, cell_h;
    bool rebuild_forced;   // the mode's page is shown at the next frame turn
};

// runtime_setup runs for each case, so each page starts fresh. The start screen is 640 by 400 with
// 8 by 16 cells, mode 9 is 640 by 350 with 8 by 14 cells, and both give 80 by 25 text. Both begin
// all index 0 with the default palette, white on black, text rows 1 to 24, the cursor at 1,1 and a
// whole-page view port marked unset. Only setting the mode forces a rebuild.
TEST_F(PageTest, TheStartScreenUntilTheModeIsSetThenModeNineStartCleared)
{
    const NewPageCase cases[] = {
        {"start screen", false, 640, 400, 80, 25, 8, 16, false},
        {"mode 9", true, 640, 350, 80, 25, 8, 14, true},
    };
    for (const NewPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        runtime_setup();
        if (c.mode_set) set_screen_mode(9, 0, 0, 0, 0, 1);
        EXPECT_EQ(pending_error.load(), 0u);
        const Page& page = current_page();
        // The page that calls act on is the same object as the page that is shown.
        EXPECT_EQ(&page, shown_page.load());
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_EQ(page.columns, c.columns);
        EXPECT_EQ(page.rows, c.rows);
        EXPECT_EQ(page.cell_w, c.cell_w);
        EXPECT_EQ(page.cell_h, c.cell_h);
        EXPECT_EQ(count_of(0), c.width * c.height);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(page.palette_rgb(i), default_palette[i]);
        EXPECT_EQ(page.foreground, 15);
        EXPECT_EQ(page.background, 0);
        EXPECT_EQ(page.view_top_row, 1);
        EXPECT_EQ(page.view_bottom_row, 24);
        EXPECT_EQ(page.cursor_row, 1);
        EXPECT_EQ(page.cursor_column, 1);
        EXPECT_FALSE(page.deferred_wrap);
        EXPECT_EQ(view_port_of(page), (ViewPort{0, 0, c.width - 1, c.height - 1, 0, 0, false}));
        EXPECT_EQ(frame_rebuild_forced.load(), c.rebuild_forced);
    }
    renew_page();   // the next run starts on the start screen again
    EXPECT_EQ(current_page().height, 400);
}

// The number input's snapshot and scratch page: a copy takes every field of
// the page (compared whole, so a field added later is checked too), its
// palette and its pixels, and is a page of its own.
TEST_F(PageTest, ACopyTakesTheWholePageAndIsAPageOfItsOwn)
{
    Page& page = current_page();
    set_colors(4, 1, 0, foreground_given | background_given);
    set_view_port(10, 20, 100, 200, 0, 0, corners_given);
    page.cursor_row = 7;
    page.cursor_column = 80;
    page.deferred_wrap = true;
    page.set(0, 0, 3);
    page.set(page.width - 1, page.height - 1, 12);

    const std::unique_ptr<Page> copy = copy_page(page, 16);
    // The cast compares every plain field through PageFields in one go, while the palette and the
    // pixel indexes are compared separately below.
    EXPECT_TRUE(static_cast<const PageFields&>(*copy) == page) << "a field of the page was not copied";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->palette_rgb(i), page.palette_rgb(i)) << i;
    EXPECT_EQ(page_indexes(*copy), page_indexes(page));

    // A different serial, and an original pixel left unchanged by a write to the copy, show that
    // the copy has pixels of its own. Making the copy does not change which page is shown.
    EXPECT_NE(copy->serial, page.serial);
    copy->set(0, 0, 5);
    EXPECT_EQ(page.get(0, 0), 3);
    EXPECT_EQ(shown_page.load(), &page);
}

TEST_F(PageTest, OtherModesRaiseError5AndKeepThePage)
{
    const Page* before = shown_page.load();
    current_page().set(3, 3, 7);
    // Mode 12, and mode 9 with flags 0 or 3, are all refused with error 5, while the shown page
    // and its pixels stay as they were. The error is cleared before each call, because a pending
    // error makes set_screen_mode do nothing at all.
    for (auto [mode, flags] : {std::pair{12, 1u}, std::pair{9, 0u}, std::pair{9, 3u}}) {
        renew_run_control();
        set_screen_mode(mode, 0, 0, 0, 0, flags);
        EXPECT_EQ(pending_error.load(), 5u) << mode << " " << flags;
        EXPECT_EQ(shown_page.load(), before);
        EXPECT_EQ(current_page().get(3, 3), 7);
    }
}

struct ColorsCase {
    uint32_t foreground, background;
    uint32_t flags;
    bool error;
    int expected_foreground;
    Rgb expected_entry0;
};

TEST_F(PageTest, SetColors)
{
    const Rgb black{0, 0, 0};
    const Rgb dark_blue{0x00, 0x00, 0x55};
    const Rgb white{0xFF, 0xFF, 0xFF};
    // In the flags, bit 0 marks the foreground as given, bit 1 the background, and bit 2 a third
    // argument, which is refused. The foreground must be 0 to 15 and the background 0 to 63. The
    // background picks the ega colour for palette entry 0, so 8 gives dark blue. On any error
    // neither value changes, even one that was valid: {16, 8} leaves the foreground 15 and entry 0
    // black.
    const ColorsCase cases[] = {
        {3, 8, 3, false, 3, dark_blue},
        {16, 8, 3, true, 15, black},
        {3, 64, 3, true, 15, black},
        {15, 63, 3, false, 15, white},
        {12, 0, 1, false, 12, black},           // background not given
        {uint32_t(-1), 8, 3, true, 15, black},  // unsigned: -1 is far above 15
        {3, uint32_t(-8), 3, true, 15, black},
        {uint32_t(-1), 8, 2, false, 15, dark_blue},   // foreground not given: not checked
        {3, 8, 7, true, 15, black},             // third argument announced
    };
    for (const ColorsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.foreground << ", " << c.background << ", flags " << c.flags);
        // SetUp is called by hand so each case starts on a fresh page. The pending error is
        // cleared at the end of the loop body.
        SetUp();
        current_page().set(0, 0, 0);
        set_colors(c.foreground, c.background, 0, c.flags);
        EXPECT_EQ(pending_error.load(), c.error ? 5u : 0u);
        EXPECT_EQ(current_page().foreground, c.expected_foreground);
        EXPECT_EQ(current_page().palette_rgb(0), c.expected_entry0);
        for (int i = 1; i < 16; ++i) EXPECT_EQ(current_page().palette_rgb(i), default_palette[i]);
        EXPECT_EQ(count_of(0), 640 * 350);   // re-colouring writes no pixel
        renew_run_control();
    }
}

TEST_F(PageTest, SetViewPortCornersAndErrors)
{
    const struct {
        int x1, y1, x2, y2;
        bool error;
        ViewPort expected;
    } cases[] = {
        {0, 0, 639, 349, false, {0, 0, 639, 349, 0, 0, true}},
        {639, 349, 0, 0, false, {0, 0, 639, 349, 0, 0, true}},
        {31, 30, 0, 349, false, {0, 30, 31, 349, 0, 30, true}},
        {608, 349, 639, 30, false, {608, 30, 639, 349, 608, 30, true}},
        {640, 0, 10, 10, true, {}},
        {0, 0, -1, 10, true, {}},
        {0, 350, 10, 10, true, {}},
        {0, 0, 10, -1, true, {}},
    };
    // This is what the first set_view_port call in each case leaves, with its origin at the
    // rectangle's top-left corner.
    const ViewPort before{10, 20, 30, 40, 10, 20, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        SetUp();
        set_view_port(10, 20, 30, 40, 0, 0, 1);
        set_view_port(c.x1, c.y1, c.x2, c.y2, 0, 0, 1);
        EXPECT_EQ(pending_error.load(), c.error ? 5u : 0u);
        EXPECT_EQ(view_port_of(current_page()), c.error ? before : c.expected);
        renew_run_control();
    }
}

TEST_F(PageTest, ClearViewFillsExactlyTheViewPortAndHomesTheCursor)
{
    fill_page(7);
    Page& page = current_page();
    page.cursor_row = 5;
    page.cursor_column = 9;
    page.deferred_wrap = true;
    set_view_port(0, 30, 31, 349, 0, 0, 1);
    // Only the view port, columns 0 to 31 and rows 30 to 349, becomes index 0, and every pixel
    // outside keeps 7. The cursor homes to 1,1 while deferred_wrap stays set.
    clear_view(0, 0, 0);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x <= 31 && y >= 30;
            ASSERT_EQ(page.get(x, y), inside ? 0 : 7) << x << "," << y;
        }
    EXPECT_EQ(page.cursor_row, 1);
    EXPECT_EQ(page.cursor_column, 1);
    EXPECT_TRUE(page.deferred_wrap);

    draw_line_or_box(0, 0, 5, 0, 15, 0, 0, 9);   // relative to the view origin
    // The line at view row 0 lands on page row 30. Pixel 6 stays cleared and page pixel 0,0, which
    // lies outside the view, keeps 7.
    for (int x = 0; x <= 5; ++x) EXPECT_EQ(page.get(x, 30), 15);
    EXPECT_EQ(page.get(6, 30), 0);
    EXPECT_EQ(page.get(0, 0), 7);
}

TEST_F(PageTest, ClearViewWithoutAViewPortClearsTheWholePage)
{
    fill_page(9);
    set_view_port(0, 0, 10, 10, 0, 0, 8);   // rejected: the view port is still unset
    // Clears the error raised by the refused call; otherwise clear_view would do nothing.
    renew_run_control();
    clear_view(0, 0, 0);
    EXPECT_EQ(count_of(0), 640 * 350);
}

TEST_F(PageTest, NothingChangesWhileAnErrorIsPending)
{
    // Every call below returns without effect, and the pending code stays 6 rather than being
    // replaced.
    fill_page(4);
    Page* before = shown_page.load();
    raise_error(6);
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_colors(3, 8, 0, 3);
    set_view_port(0, 30, 31, 349, 0, 0, 1);
    clear_view(0, 0, 0);
    EXPECT_EQ(shown_page.load(), before);
    EXPECT_EQ(count_of(4), 640 * 350);
    EXPECT_EQ(current_page().foreground, 15);
    EXPECT_EQ(current_page().palette_rgb(0), default_palette[0]);
    EXPECT_EQ(view_port_of(current_page()), (ViewPort{0, 0, 639, 349, 0, 0, false}));
    EXPECT_EQ(pending_error.load(), 6u);
}

// Once frames are being built, the page is replaced only after the builder
// has acknowledged the hold, and the hold is lifted afterwards.
TEST(PageHold, ModeSwitchWaitsForTheFrameBuilder)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    // Drops the rebuild flag left by the mode switch and marks frames as being built, so the next
    // switch must go through the hold. With no hold requested, the builder's check returns false.
    frame_rebuild_forced.store(false);
    frame_building_started.store(true);
    EXPECT_FALSE(frame_builder_check_hold());
    const Page* old_page = shown_page.load();

    ModeSwitchThread program;
    // The switch stays blocked and the old page stays shown until the builder's check sees the
    // hold and acknowledges it.
    EXPECT_TRUE(program.still_waiting_after_a_while());
    EXPECT_EQ(shown_page.load(), old_page);
    EXPECT_TRUE(frame_builder_check_hold());   // this turn builds nothing
    program.join();

    EXPECT_TRUE(program.switched());
    EXPECT_NE(shown_page.load(), nullptr);
    // Afterwards the request reads 0, a rebuild is forced for the new page, and the builder's
    // check no longer reports a hold.
    EXPECT_EQ(page_hold_requested.load(), 0u);
    EXPECT_TRUE(frame_rebuild_forced.load());
    EXPECT_FALSE(frame_builder_check_hold());
    renew_run_control();
}

// A late acknowledgement of an earlier hold does not release the next one.
TEST(PageHold, StaleAcknowledgementIsNotTaken)
{
    runtime_setup();
    frame_building_started.store(true);
    uint32_t first_ticket = 0;
    {
        ModeSwitchThread first;
        // The ticket of the first hold, read while that switch is still waiting.
        first_ticket = page_hold_requested.load();
        EXPECT_TRUE(frame_builder_check_hold());
    }

    // Storing the first ticket as the acknowledgement must not release the second switch; only the
    // builder's check on the second hold does.
    page_hold_acknowledged.store(first_ticket);   // as if the builder answered late
    ModeSwitchThread second;
    EXPECT_TRUE(second.still_waiting_after_a_while());
    EXPECT_TRUE(frame_builder_check_hold());
    second.join();
    EXPECT_TRUE(second.switched());
    renew_run_control();
}

// When the process stops during the hold, the switch gives way instead of
// waiting for a builder that has stopped.
TEST(PageHold, StoppingProcessReleasesTheWait)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    const Page* old_page = shown_page.load();
    frame_building_started.store(true);
    ModeSwitchThread program;
    // Shutting down while the switch waits lets the thread finish without replacing the page, and
    // the hold request is withdrawn to 0.
    begin_shutdown();
    program.join();
    EXPECT_EQ(shown_page.load(), old_page);
    EXPECT_EQ(page_hold_requested.load(), 0u);
    renew_run_control();
}

}  // namespace
