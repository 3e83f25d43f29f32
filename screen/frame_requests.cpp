#include "frame_requests.h"

#include "platform.h"
#include "run_control.h"

std::atomic<bool> frame_building_started{false};
std::atomic<uint32_t> page_hold_requested{0};
std::atomic<uint32_t> page_hold_acknowledged{0};
std::atomic<bool> frame_rebuild_forced{false};

namespace {
// Numbers the holds, so that a late acknowledgement of an earlier hold is
// never taken for the acknowledgement of the current one (program thread
// only).
uint32_t last_hold_ticket = 0;
}  // namespace

bool hold_frame_building()
{
    if (++last_hold_ticket == 0) last_hold_ticket = 1;   // 0 means "no hold"
    page_hold_requested.store(last_hold_ticket);
    while (page_hold_acknowledged.load() != last_hold_ticket) {
        if (exit_requested_flag.load() != 0) return false;
        runtime_sleep_ms(1);
    }
    return true;
}

void release_frame_building() { page_hold_requested.store(0); }

bool frame_builder_check_hold()
{
    const uint32_t ticket = page_hold_requested.load();
    if (ticket == 0) return false;
    page_hold_acknowledged.store(ticket);
    return true;
}

void frame_requests_reset()
{
    page_hold_requested.store(0);
    page_hold_acknowledged.store(0);
    frame_rebuild_forced.store(false);
    frame_building_started.store(false);
    last_hold_ticket = 0;
}
