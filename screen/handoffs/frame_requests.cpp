// The requests to the frame builder: the hold while set_screen_mode
// replaces the page, the forced rebuild, and the builder's rest. Program
// thread (hold), main thread (rebuild on Alt+Enter), housekeeping thread
// (the builder's side).
#include "frame_requests.h"

#include "run_control.h"
#include "run_part.h"
#include "wake.h"

constinit std::atomic<bool> frame_building_started{false};
constinit std::atomic<uint32_t> page_hold_requested{0};
constinit std::atomic<uint32_t> page_hold_acknowledged{0};
constinit std::atomic<bool> frame_rebuild_forced{false};
constinit std::atomic<bool> frame_builder_resting{false};

namespace {
// Numbers the holds, so that a late acknowledgement of an earlier hold is
// never taken for the acknowledgement of the current one (program thread
// only). Not part of a run: like the page serials, the tickets go on
// across runs.
constinit uint32_t last_hold_ticket = 0;
}  // namespace

void renew_frame_requests()
{
    renew(frame_building_started);
    renew(page_hold_requested);
    renew(page_hold_acknowledged);
    renew(frame_rebuild_forced);
    renew(frame_builder_resting);
}

bool hold_frame_building()
{
    uint32_t& ticket = last_hold_ticket;
    if (++ticket == 0) ticket = 1;   // 0 means "no hold"
    page_hold_requested.store(ticket);
    wake_frame_builder();
    // The acknowledgement is stored before the builder wakes this thread.
    program_wake.wait_for(
        [ticket] { return page_hold_acknowledged.load() == ticket || exit_requested_flag.load() != 0; });
    return page_hold_acknowledged.load() == ticket;
}

void release_frame_building()
{
    page_hold_requested.store(0);
    wake_frame_builder();
}

bool frame_builder_check_hold()
{
    const uint32_t ticket = page_hold_requested.load();
    if (ticket == 0) return false;
    if (page_hold_acknowledged.load() != ticket) {
        page_hold_acknowledged.store(ticket);
        wake_program();
    }
    return true;
}

void force_frame_rebuild()
{
    frame_rebuild_forced.store(true);
    wake_frame_builder();
}

void wake_frame_builder()
{
    frame_builder_resting.store(false);
    wake_housekeeping();
}
