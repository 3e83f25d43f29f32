// The platform in use, and the end of the process when memory runs out.
#include "platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "system_platform.h"

namespace {
SystemPlatform system_platform;
std::atomic<Platform*> installed{nullptr};
}  // namespace

Platform& platform()
{
    Platform* p = installed.load();
    return p != nullptr ? *p : system_platform;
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
