// The platform without a window system, and the choice of the platform in
// use.
#include "system_platform.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
const auto process_start = std::chrono::steady_clock::now();
SystemPlatform system_platform;
std::atomic<Platform*> installed{nullptr};
}  // namespace

Platform& platform()
{
    Platform* p = installed.load();
    return p != nullptr ? *p : system_platform;
}

void set_platform(Platform* p) { installed.store(p); }

int64_t SystemPlatform::clock_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 process_start)
        .count();
}

void SystemPlatform::sleep_ms(int64_t ms)
{
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemPlatform::yield() { std::this_thread::yield(); }

BoxAnswer SystemPlatform::message_box(const MessageBoxRequest& request)
{
    return message_box_to_stderr(request);
}

void SystemPlatform::park_forever()
{
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void SystemPlatform::end_process(int code)
{
    std::fflush(nullptr);
    // Not exit(): the window library's exit handlers would tear the window
    // down from this thread while the main thread is in its event loop.
    _exit(code);
}

BoxAnswer message_box_to_stderr(const MessageBoxRequest& request)
{
    const bool yes_no = request.buttons == BoxButtons::yes_no;
    std::fprintf(stderr, "%s\n%s\n(no display for the box: answered %s)\n", request.title.c_str(),
                 request.text.c_str(), yes_no ? "Yes" : "OK");
    std::fflush(stderr);
    return yes_no ? BoxAnswer::yes : BoxAnswer::ok;
}
