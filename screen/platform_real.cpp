// The real platform: monotonic clock, thread sleeps, the desktop message
// box, and the end of the process.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "message_box.h"
#include "platform.h"

namespace {

const auto process_start = std::chrono::steady_clock::now();

class RealPlatform final : public Platform {
public:
    int64_t clock_ms() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - process_start)
            .count();
    }
    void sleep_ms(int64_t ms) override
    {
        if (ms <= 0) {
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void yield() override { std::this_thread::yield(); }
    BoxAnswer message_box(const MessageBoxRequest& request) override
    {
        return show_desktop_message_box(request);
    }
    [[noreturn]] void park_forever() override
    {
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    void end_process(int code) override
    {
        std::fflush(nullptr);
        // Not exit(): the window library's exit handlers would tear the
        // window down from this thread while the main thread is in its loop.
        _exit(code);
    }
};

RealPlatform real_platform;
std::atomic<Platform*> installed{nullptr};

}  // namespace

Platform& platform()
{
    Platform* p = installed.load();
    return p != nullptr ? *p : real_platform;
}

void set_platform(Platform* p) { installed.store(p); }

void fatal_out_of_memory(int place)
{
    char title[32];
    std::snprintf(title, sizeof title, "Critical Error #%d", place);
    platform().message_box({title, "Out of memory", BoxButtons::ok});
    platform().end_process(0);
    platform().park_forever();
    std::abort();   // park_forever never returns
}
