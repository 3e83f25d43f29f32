// The platform without a window system: the monotonic clock, waits on a
// futex, boxes written to stderr (answered Yes or OK) and _exit.
// It is the platform in use until the process entry installs another (the
// desktop platform of x11/, or a test's), and the base of the desktop one.
#pragma once

#include "platform.h"

class SystemPlatform : public Platform {
public:
    int64_t clock_ms() override;
    void yield() override;
    void wait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline_ms) override;
    void wake(std::atomic<uint32_t>& word) override;
    // Writes the box to stderr and answers Yes (yes/no box) or OK.
    BoxAnswer message_box(const MessageBoxRequest& request) override;
    [[noreturn]] void park_forever() override;
    void end_process(int code) override;
};

// Writes a box that cannot be shown to stderr; returns the answer it takes
// (Yes or OK).
BoxAnswer message_box_to_stderr(const MessageBoxRequest& request);
