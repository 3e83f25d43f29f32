// The headless runtime: a back-end without a window, as a dummy video
// driver is a real driver. Like the window back-end it sees only the
// contract (backend/, platform/): it starts each run as the program does
// (start_run, housekeeping_turns.h) and runs the routine on its program
// thread, on a virtual clock.
//
// The platform it installs supplies only time, waiting and scripted input:
// every wait and yield of the program thread moves the virtual clock on at
// once to the next thing that happens (a scripted key press or close, the
// housekeeping thread's next turn, the wait's own deadline); the
// housekeeping turns are the runtime's own (Housekeeping,
// housekeeping_turns.h), run inside those waits whenever they are due or
// woken. The program thread is the only thread that touches the runtime,
// so a run is deterministic. Message boxes are recorded and answered from a
// script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "housekeeping_turns.h"
#include "key_event.h"
#include "platform.h"

struct ScriptedKey {
    int64_t at_ms = 0;
    KeyEvent event;
};

struct HeadlessOptions {
    std::vector<ScriptedKey> keys;
    // Answers to yes/no boxes, in order; yes once the list is used up.
    std::vector<BoxAnswer> box_answers;
    // The window is "closed" (request_close) at this virtual time;
    // -1: never, beyond time_limit_ms.
    int64_t close_at_ms = -1;
    // Safety net: the window is closed at this virtual time.
    int64_t time_limit_ms = 24LL * 3600 * 1000;
    // Build frames on the frame turns (presentation tests); without them the
    // housekeeping turns only watch for the end.
    bool build_frames = false;
    // A yield (key poll without sleep) costs this much virtual time, in
    // microseconds, so that a polling loop sees time pass.
    int64_t yield_cost_us = 50;
    // Keep at most this many box records (a run may show millions).
    size_t max_recorded_boxes = 10000;
};

struct HeadlessResult {
    bool ended = false;          // the process would have ended
    int exit_code = -1;
    int64_t end_time_ms = 0;     // virtual time at the end
    std::vector<MessageBoxRequest> boxes;   // the first max_recorded_boxes
    size_t box_count = 0;
    bool end_requested = false;     // the end request had come
    bool close_requested = false;   // the close request had come
    // How often the program thread waited, slept or yielded, and how many
    // housekeeping turns ran: a wait that nothing wakes costs one of each
    // however long it lasts.
    uint64_t program_waits = 0;
    uint64_t housekeeping_turns = 0;
};

// Runs the routine to its end (or the time limit). The page, the window
// title and the other runtime state stay readable until the next run.
HeadlessResult run_headless(ProgramEntry program, const HeadlessOptions& options);

// Key events for typed text: each byte becomes one key press; '\r' Enter,
// '\b' Backspace; '+', '"', '&' and 'A'-'Z' with Shift. Pressed `gap_ms`
// apart from `start_ms` on.
std::vector<ScriptedKey> typed_keys(std::string_view text, int64_t start_ms, int64_t gap_ms = 20);
ScriptedKey special_key(int64_t at_ms, Key key, bool shift = false, bool ctrl = false, bool alt = false);

// Virtual time of the run in progress (for tests of waits).
int64_t headless_now_ms();
