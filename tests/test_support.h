// Helpers shared by the test programs, built once (the test_support
// library): the fixture of a run on the page of mode 9, pages built by hand
// to paint an expected picture on, a page's colour indexes, comparisons of
// pages index by index that name the first differing pixels and leave a
// picture of the actual page (NAME-ACTUAL.png), golden pictures
// (tests/golden/NAME.png), a mode switch on a thread of its own, a
// platform on the real clock, a recording clock, a sleep on the platform's
// clock, and scripts of keys for headless runs.
//
// Golden pictures and the NAME-ACTUAL.png of a failing test: see
// tests/golden/README.md (how to update a golden picture, where the
// pictures of failing pages go).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless.h"
#include "keys.h"
#include "page.h"
#include "platform.h"
#include "system_platform.h"

// ---- A run on the page of mode 9 ----

// Each test starts a run (runtime_setup) and sets mode 9, with no error
// pending; afterwards the run-control words are reset. When a test has
// failed, the page is kept as TEST-ACTUAL.png (test_output_dir()).
class ModeNinePageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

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
// page kept as NAME-ACTUAL.png.
void expect_page_equals(const Page& expected, const std::string& name);
// The current page's colour indexes against the golden picture
// tests/golden/NAME.png (a palette picture; its palette is not compared).
// On a difference: a failure naming the first differing pixels, and the
// page kept as NAME-ACTUAL.png. With WINDING_UPDATE_GOLDEN set in the
// environment the golden picture is written instead and the test skipped.
void expect_page_matches_golden(const std::string& name);

// ---- Pictures of failing pages ----

// The one folder of every NAME-ACTUAL.png: test-output/ in the build tree.
// Each ctest run empties it first (the test clear_test_output).
std::filesystem::path test_output_dir();
// Writes the current page as PNG (4-bit indexed, its palette) as
// NAME-ACTUAL.png in test_output_dir(); returns its path, or "" when it
// cannot be written.
std::string keep_actual_page(const std::string& name);

// ---- A run's state ----
// (A test renews one part alone with the layer's renew_... function, as
// runtime_setup renews all of them.)

// Grows by one with every frame turn, whether it built a frame or not.
uint64_t frame_turn_count();
// The last title the routine set ("" when none).
std::string window_title();

// Defined by the layers beside their state and used by the tests alone, so
// declared here rather than in the product's headers (keep each in step
// with its definition):
// the number of temporary texts alive, and of all texts alive
// (page/text_values.cpp);
size_t temp_string_count();
size_t text_count();
// the keyboard's part of the run's state (page/keys.cpp).
KeysState& keys_state();

// ---- The page hold ----

// set_screen_mode(9, ...) on a thread of its own, as the program thread
// switches the page while frames are being built. The constructor returns
// once the switch has asked the frame builder to hold; the destructor
// joins the thread.
class ModeSwitchThread {
public:
    ModeSwitchThread();
    ~ModeSwitchThread();
    ModeSwitchThread(const ModeSwitchThread&) = delete;
    ModeSwitchThread& operator=(const ModeSwitchThread&) = delete;

    // Gives the switch 20 ms to go on; true when it is still waiting for the
    // builder's acknowledgement (a switch that does not wait would be done).
    bool still_waiting_after_a_while() const;
    // Waits until the switch has returned.
    void join();
    bool switched() const { return switched_.load(); }

private:
    std::atomic<bool> switched_{false};
    std::thread thread_;
};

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

// A clock that moves only when the program thread waits, and the record of
// its waits (their lengths in ms): each lasts until its deadline (0 ms
// without one), except the one a test cuts short (a wake that came early),
// and every wait while `close_during_wait` is set: it sets the exit request,
// as the housekeeping thread answers the close box, and returns at once.
// Boxes answer Yes or OK; a parked program thread unwinds.
class RecordingClock final : public Platform {
public:
    explicit RecordingClock(int64_t start_ms = 0) : now_(start_ms) {}
    int64_t clock_ms() override { return now_; }
    void wait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline_ms) override;
    void wake(std::atomic<uint32_t>&) override {}
    void yield() override {}
    BoxAnswer message_box(const MessageBoxRequest& request) override;
    [[noreturn]] void park_forever() override { throw ProgramThreadParked{}; }
    void end_process(int) override {}

    std::vector<int64_t> waits;
    // The wait with this index (counted from 0) returns after cut_after_ms.
    int cut_wait = -1;
    int64_t cut_after_ms = 0;
    bool close_during_wait = false;

private:
    int64_t now_;
};

// Sleeps the calling thread `ms` milliseconds on the platform's clock (a
// wait on a word that nobody wakes): on the real clock, or on the virtual
// clock of a headless run, which moves on at once.
void platform_sleep_ms(int64_t ms);

// ---- Scripted keys ----

// Adds `more` at the end of `keys` (the keys of a headless run, each part
// made with typed_keys or special_key).
void append_keys(std::vector<ScriptedKey>& keys, const std::vector<ScriptedKey>& more);
