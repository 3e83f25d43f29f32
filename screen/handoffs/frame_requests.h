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
// Any thread: forces the rebuild and wakes the frame builder.
void force_frame_rebuild();

// The frame builder rests (sleeps without a deadline) once a frame turn
// found the page unchanged; the first change of the page wakes it. This is
// a Dekker hand-shake, so the stores and loads named here are sequentially
// consistent:
//  - the builder reads its wake word (housekeeping_wake) before the turn,
//    then stores frame_builder_resting = true, loads the page's change
//    count and serial (frame_builder_may_rest) and rests only if they are
//    still those of its last copy;
//  - the page's writer stores its new change count, then loads
//    frame_builder_resting (Page::note_change) and wakes a resting builder.
// Besides the builder's true, only false is stored. The other threads store
// it in wake_frame_builder, each followed by a signal of housekeeping_wake:
// a hold asked for or released, and a rebuild forced, by set_screen_mode on
// the program thread; a rebuild forced by Alt+Enter on the main thread; the
// page writer's own wake. Without a signal, false is stored only by the
// builder itself when it does not rest after all (it keeps its deadline),
// and by the renewal of the run state, before the run's threads start.
// So the builder never rests on a change that it did not see. Take a rest
// that begins with the builder's store of true. In the single order of
// these operations a writer's load either comes before that store, and then
// the builder's load that follows it sees the new count: it does not rest;
// or it comes after, and finds true (the writer wakes the builder) or a
// false stored since. That false is not the builder's own (the builder
// rests), so a signal followed it, after the builder had read its wake
// word: the rest ends at once, and the builder takes another turn; the same
// holds for any rest that follows it.
extern std::atomic<bool> frame_builder_resting;
// Wakes the builder (any thread, after the change it is to see).
void wake_frame_builder();
// The same, only if it rests: one load while it does not.
inline void wake_resting_frame_builder()
{
    if (frame_builder_resting.load()) wake_frame_builder();
}

// Program thread: asks for a hold with a new ticket, wakes the builder and
// sleeps until it has acknowledged the hold; false when the process stops
// meanwhile (the housekeeping thread then builds no more frames and would
// never answer).
bool hold_frame_building();
// Program thread: the hold is over; wakes the builder.
void release_frame_building();

// Frame builder, at the start of each frame turn: true when a hold stands
// (the turn must build nothing); a new hold is acknowledged and the program
// thread woken.
bool frame_builder_check_hold();

// The frame requests' words above: words of the run's state (run_part.h),
// no hold, no rebuild asked for, frame building not started, the builder
// awake.
void renew_frame_requests();
