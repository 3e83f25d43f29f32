// The platform without a window system, and the choice of the platform in
// use.
#include "system_platform.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <thread>

namespace {

// The clock and the waits' deadlines are both CLOCK_MONOTONIC, counted from
// the clock's first reading in the process.
timespec monotonic_now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// Taken on first use, not during static initialisation: no code of the core
// runs before main.
const timespec& clock_zero()
{
    static const timespec start = monotonic_now();
    return start;
}

int64_t ms_since_start(const timespec& t)
{
    const timespec& start = clock_zero();
    const int64_t ns = (static_cast<int64_t>(t.tv_sec) - start.tv_sec) * 1000000000 +
                       (static_cast<int64_t>(t.tv_nsec) - start.tv_nsec);
    return ns / 1000000;
}

timespec at_ms_since_start(int64_t ms)
{
    const timespec& start = clock_zero();
    int64_t ns = static_cast<int64_t>(start.tv_nsec) + (ms % 1000) * 1000000;
    timespec t{};
    t.tv_sec = start.tv_sec + static_cast<time_t>(ms / 1000 + ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

// The futex word is the atomic's own 32 bits (std::atomic<uint32_t> holds
// exactly one uint32_t).
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
uint32_t* futex_address(const std::atomic<uint32_t>& word)
{
    return const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(&word));
}

constinit SystemPlatform system_platform;
constinit std::atomic<Platform*> installed{nullptr};

}  // namespace

Platform& platform()
{
    Platform* p = installed.load();
    return p != nullptr ? *p : system_platform;
}

void set_platform(Platform* p) { installed.store(p); }

int64_t SystemPlatform::clock_ms() { return ms_since_start(monotonic_now()); }

void SystemPlatform::yield() { std::this_thread::yield(); }

void SystemPlatform::wait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline_ms)
{
    // The kernel compares the word with `seen` and sleeps in one step, so a
    // wake between the caller's look and this call is not lost. The
    // deadline is absolute: a signal that interrupts the wait does not
    // lengthen it.
    timespec deadline{};
    const timespec* timeout = nullptr;
    if (deadline_ms >= 0) {
        deadline = at_ms_since_start(deadline_ms);
        timeout = &deadline;
    }
    syscall(SYS_futex, futex_address(word), FUTEX_WAIT_BITSET_PRIVATE, seen, timeout, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

void SystemPlatform::wake(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, futex_address(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

BoxAnswer SystemPlatform::message_box(const MessageBoxRequest& request)
{
    return message_box_to_stderr(request);
}

void SystemPlatform::park_forever()
{
    // Blocks on a word that nobody changes: the thread costs nothing until
    // the process ends.
    static const std::atomic<uint32_t> never_changes{0};
    for (;;) wait(never_changes, 0, -1);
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
