// What the rest of the runtime asks of the frame builder (presentation.h),
// without depending on it: a hold while set_screen_mode replaces the page,
// and a rebuild of the next frame even if the page did not change.
//
// The hold hand-shake: once frame building has started, set_screen_mode
// asks for a hold and waits until the builder acknowledges it at the start
// of a frame turn; no frame is built while the hold stands, so the old page
// can be freed.
#pragma once

#include <atomic>
#include <cstdint>

// Set by the first frame turn.
extern std::atomic<bool> frame_building_started;
// The ticket of the hold asked for (0: none), and the last one acknowledged.
extern std::atomic<uint32_t> page_hold_requested;
extern std::atomic<uint32_t> page_hold_acknowledged;
// The next frame turn builds a frame even if nothing changed.
extern std::atomic<bool> frame_rebuild_forced;

// Program thread: asks for a hold with a new ticket and waits until the
// builder has acknowledged it; false when the process stops meanwhile (the
// housekeeping thread then builds no more frames and would never answer).
bool hold_frame_building();
// Program thread: the hold is over.
void release_frame_building();

// Frame builder, at the start of each frame turn: true when a hold stands
// (the turn must build nothing).
bool frame_builder_check_hold();

// No hold, no rebuild asked for, frame building not started (start of a run).
void frame_requests_reset();
