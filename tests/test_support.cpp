// The helpers every test program shares (test_support.h): pages painted by
// hand, index-by-index comparisons, golden pictures and the pictures of
// failing pages, on the test's own thread; RealTimeTestPlatform (in the
// header) is called from the runtime's threads.
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "backend.h"
#include "frame_requests.h"
#include "png_file.h"
#include "presentation.h"
#include "run_control.h"
#include "runtime.h"
#include "text.h"

namespace {

// The differing pixels named in a failure.
constexpr size_t named_differences = 8;

const std::filesystem::path golden_dir = TEST_GOLDEN_DIR;

// The differences of two sets of indexes; `cells`: each pixel with its text
// cell (the indexes being whole pages).
std::string describe_differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                 int width, bool cells)
{
    // Different lengths are reported on their own, since a pixel-by-pixel walk would pair up
    // indexes from different rows.
    if (actual.size() != expected.size())
        return "sizes differ: " + std::to_string(actual.size()) + " pixels instead of " +
               std::to_string(expected.size());
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); ++i) {
        // Every differing pixel is counted, but only the first named_differences are described,
        // because the pre-increment passes the ninth and later ones over. For example, 12
        // differing pixels give "12 pixels differ; the first:" followed by 8 lines.
        if (actual[i] == expected[i] || ++differing > named_differences) continue;
        // The flat index is split by the row width. With width 640, i = 1925 gives x 5, y 3.
        const size_t x = i % size_t(width), y = i / size_t(width);
        first += "\n  pixel " + std::to_string(x) + "," + std::to_string(y);
        if (cells)
            first += " (text row " + std::to_string(y / cell_height + 1) + ", column " + std::to_string(x / cell_width + 1) + ")";
        first += ": " + std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
    }
    // An empty result means the two sets are equal, and callers test for exactly that.
    if (differing == 0) return "";
    return std::to_string(differing) + (differing == 1 ? " pixel differs" : " pixels differ") + "; the first:" + first;
}

}  // namespace

void ModeNinePageTest::SetUp()
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, mode_given);
    // A test must not start with an error left pending by the mode switch.
    ASSERT_EQ(pending_error.load(), 0u);
}

void ModeNinePageTest::TearDown()
{
    // The picture takes the test's own name, so each failing test leaves its own NAME-ACTUAL.png.
    if (HasFailure()) keep_actual_page(::testing::UnitTest::GetInstance()->current_test_info()->name());
    renew_run_control();
}

std::unique_ptr<Page> blank_page(int width, int height)
{
    auto page = std::make_unique<Page>();
    page->width = width;
    page->height = height;
    // Integer division gives the text grid. For mode 9, 640/8 = 80 columns and 350/14 = 25 rows.
    page->columns = width / cell_width;
    page->rows = height / cell_height;
    page->cell_w = cell_width;
    page->cell_h = cell_height;
    // The array form of make_unique value-initialises, so every pixel starts at index 0.
    page->pixels = std::make_unique<uint8_t[]>(size_t(width) * size_t(height));
    for (int i = 0; i < 16; ++i) page->set_palette(i, default_palette[i]);
    page->foreground = 15;
    page->background = 0;
    return page;
}

void paint_text(Page& page, int row, int column, const std::string& text, int colour)
{
    // paint_cell paints with the page's own colours, so they are set first and stay set
    // afterwards.
    page.foreground = colour;
    page.background = 0;
    for (size_t i = 0; i < text.size(); ++i)
        paint_cell(page, row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]));
}

void fill_text_rows(Page& page, int first_row, int last_row, int index)
{
    // Rows are counted from 1. Rows 3 to 3 cover pixel rows 28 to 41 with 14-pixel cells.
    for (int y = (first_row - 1) * cell_height; y < last_row * cell_height; ++y)
        for (int x = 0; x < page.width; ++x) page.set(x, y, index);
}

std::vector<uint8_t> page_indexes(const Page& page, int top, int end)
{
    // A negative end reads down to the last pixel row.
    if (end < 0) end = page.height;
    std::vector<uint8_t> indexes;
    indexes.reserve(size_t(page.width) * size_t(end - top));
    for (int y = top; y < end; ++y)
        for (int x = 0; x < page.width; ++x) indexes.push_back(page.get(x, y));
    return indexes;
}

std::string index_differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width)
{
    return describe_differences(actual, expected, width, false);
}

void expect_page_equals(const Page& expected, const std::string& name)
{
    const Page& page = current_page();
    ASSERT_EQ(page.width, expected.width);
    ASSERT_EQ(page.height, expected.height);
    const std::string differences = describe_differences(page_indexes(page), page_indexes(expected), page.width, true);
    if (differences.empty()) return;
    // The page is written out only when a difference was found.
    const std::string picture = keep_actual_page(name);
    ADD_FAILURE() << name << ": " << differences << "\n"
                  << (picture.empty() ? "cannot keep the page in " + test_output_dir().string()
                                      : "the page is in " + picture);
}

void expect_page_matches_golden(const std::string& name)
{
    const Page& page = current_page();
    const std::filesystem::path golden = golden_dir / (name + ".png");
    // In update mode the current page becomes the golden picture, and GTEST_SKIP leaves the
    // function before any comparison.
    if (std::getenv("WINDING_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(golden_dir);
        ASSERT_TRUE(write_page_png(page, golden.string())) << "cannot write " << golden;
        GTEST_SKIP() << "wrote " << golden;
    }
    PngIndexes expected;
    std::string error;
    ASSERT_TRUE(read_png_indexes(golden.string(), expected, error)) << error;
    ASSERT_EQ(expected.width, uint32_t(page.width)) << golden;
    ASSERT_EQ(expected.height, uint32_t(page.height)) << golden;
    const std::string differences = describe_differences(page_indexes(page), expected.indexes, page.width, true);
    if (differences.empty()) return;
    const std::string picture = keep_actual_page(name);
    ADD_FAILURE() << "the page differs from " << golden.string() << ": " << differences << "\n"
                  << (picture.empty() ? "cannot keep the page in " + test_output_dir().string()
                                      : "the page is in " + picture);
}

std::filesystem::path test_output_dir() { return TEST_OUTPUT_DIR; }

std::string keep_actual_page(const std::string& name)
{
    std::error_code ignored;
    // The error_code overload keeps a folder that cannot be made from throwing. The write below
    // then fails and "" is returned.
    std::filesystem::create_directories(test_output_dir(), ignored);
    const std::filesystem::path picture = test_output_dir() / (name + "-ACTUAL.png");
    return write_page_png(current_page(), picture.string()) ? picture.string() : "";
}

ModeSwitchThread::ModeSwitchThread()
    : thread_([this] {
          set_screen_mode(9, 0, 0, 0, 0, mode_given);
          switched_.store(true);
      })
{
    while (page_hold_requested.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ModeSwitchThread::~ModeSwitchThread() { join(); }

bool ModeSwitchThread::still_waiting_after_a_while() const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !switched_.load();
}

void ModeSwitchThread::join()
{
    // The joinable check lets join run twice, once explicitly and once from the destructor,
    // without throwing.
    if (thread_.joinable()) thread_.join();
}

void append_keys(std::vector<ScriptedKey>& keys, const std::vector<ScriptedKey>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
}

uint64_t frame_turn_count() { return presentation_state().frame_turns.load(); }

std::string window_title()
{
    uint32_t none_applied = 0;
    std::string title;
    take_window_title(none_applied, title);
    return title;
}

void RecordingClock::wait(const std::atomic<uint32_t>&, uint32_t, int64_t deadline_ms)
{
    // In this mode every wait is recorded as 0 ms and the clock does not move.
    if (close_during_wait) {
        exit_requested_flag.store(1);
        waits.push_back(0);
        return;
    }
    // A negative deadline counts as none, so the wait lasts 0 ms. For example, at now 100 with
    // deadline 350, the wait lasts 250 ms.
    const int64_t to_deadline = deadline_ms < 0 ? 0 : deadline_ms - now_;
    // Only the wait whose index equals cut_wait is cut, and only when cut_after_ms is shorter.
    // With cut_wait 1 and cut_after_ms 40, a second wait due in 250 ms records 40 and moves the
    // clock 40.
    const bool cut = static_cast<int>(waits.size()) == cut_wait && cut_after_ms < to_deadline;
    const int64_t length = cut ? cut_after_ms : to_deadline;
    waits.push_back(length);
    now_ += length;
}

BoxAnswer RecordingClock::message_box(const MessageBoxRequest& request)
{
    // Yes/no boxes get yes, and every other kind of box gets ok.
    return request.buttons == BoxButtons::yes_no ? BoxAnswer::yes : BoxAnswer::ok;
}

void platform_sleep_ms(int64_t ms)
{
    // Nobody wakes this word, so each wait lasts until its deadline. The loop still rechecks the
    // clock in case a wait returns early.
    static constinit const std::atomic<uint32_t> never_changes{0};
    const int64_t end = platform().clock_ms() + ms;
    while (platform().clock_ms() < end) platform().wait(never_changes, 0, end);
}
