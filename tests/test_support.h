// Helpers shared by the test programs, built once (the test_support
// library): pages built by hand to paint an expected picture on, a page's
// colour indexes, comparisons of pages index by index that name the first
// differing pixels and leave a picture of the actual page (NAME-ACTUAL.png),
// golden pictures (tests/golden/NAME.png), and a platform on the real clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "page.h"
#include "platform.h"
#include "system_platform.h"

// ---- Pages built by hand ----

// A blank page (all index 0, default palette, foreground 15 on 0, text
// cells of 8 x 14) on which a test paints what it expects to see.
std::unique_ptr<Page> blank_page(int width = mode9_width, int height = mode9_height);
// `text` painted cell by cell from (row, column), counted from 1, in
// `colour` on 0; leaves those as the page's colours.
void paint_text(Page& page, int row, int column, const std::string& text, int colour);
// Text rows first_row to last_row (counted from 1) filled with `index`.
void fill_text_rows(Page& page, int first_row, int last_row, int index);

// ---- Reading pages ----

// The colour indexes of pixel rows top to end - 1 (all rows by default),
// one byte a pixel.
std::vector<uint8_t> page_indexes(const Page& page, int top = 0, int end = -1);

// ---- Comparing pages ----

// Where two sets of colour indexes (rows of `width` pixels) differ: empty
// when they are the same, else the number of differing pixels and the
// first ones with their indexes.
std::string index_differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                              int width = mode9_width);
// The current page against `expected`, pixel by pixel. On a difference: a
// failure naming the first differing pixels and their text cells, and the
// page written as NAME-ACTUAL.png into the working directory.
void expect_page_equals(const Page& expected, const std::string& name);
// The current page's colour indexes against the golden picture
// tests/golden/NAME.png (a palette picture; its palette is not compared).
// On a difference: a failure naming the first differing pixels, and the
// page written beside the golden picture as NAME-ACTUAL.png (git ignores
// it; tests sharing a golden picture may run at once, so none deletes it).
// With WINDING_UPDATE_GOLDEN set in the environment the golden picture is
// written instead and the test skipped: look at it before keeping it.
void expect_page_matches_golden(const std::string& name);
// Writes the current page as PNG (4-bit indexed, its palette) to `path`;
// used to keep a picture of a failing test.
bool dump_current_page_png(const std::string& path);

// ---- Platforms ----

// Real clock and sleeps for tests with real threads: boxes answer Yes, a
// parked program thread unwinds, and the exit code is recorded instead of
// ending the process.
class RealTimeTestPlatform final : public SystemPlatform {
public:
    BoxAnswer message_box(const MessageBoxRequest&) override { return BoxAnswer::yes; }
    [[noreturn]] void park_forever() override { throw ProgramThreadParked{}; }
    void end_process(int code) override { exit_code.store(code); }

    std::atomic<int> exit_code{-1};
};
