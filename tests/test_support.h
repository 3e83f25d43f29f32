// Helpers shared by the tests.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "page.h"
#include "platform.h"
#include "system_platform.h"

// Writes the current page as PNG (palette applied) to `path`; used to keep a
// picture of a failing comparison beside the test's output.
bool dump_current_page_png(const std::string& path);

// A blank 640 x 350 page (all index 0, default palette, foreground 15) on
// which a test paints what it expects to see.
std::unique_ptr<Page> blank_mode9_page();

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
