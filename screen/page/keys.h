// The keyboard: key_queue and the handling of every key press.
//
// The window layer turns each key press into a KeyEvent and calls
// post_key_down on the main thread, which hands it to keyboard_key_down; the
// program thread reads the queue with read_key_nowait. One writer, one
// reader, no lock: head and tail are atomic bytes, each written by one side
// only.
#pragma once

#include <atomic>
#include <cstdint>

#include "key_event.h"
#include "text_values.h"
// read_key_nowait, the routine's side of the queue.
#include "routine/keyboard.h"

struct KeySlot {
    uint8_t character = 0;
    uint8_t scan_code = 0;
};

// key_queue: 16 slots, at most 15 keys pending.
struct KeyQueue {
    KeySlot slots[16]{};
    std::atomic<uint8_t> head{0};   // next slot to read (reader only)
    std::atomic<uint8_t> tail{0};   // next slot to write (writer only)
};
// A word of the run's state (run_part.h): empty at the start of a run.
extern KeyQueue key_queue;

// Appends a pair; false (dropped) when 15 keys are pending.
bool key_queue_push(uint8_t character, uint8_t scan_code);
// Takes the pair at the head; false when empty.
bool key_queue_pop(KeySlot& slot);


// Main thread: one key press, as post_key_down passes it on (key_event.h):
// Ctrl+Break ends the program, Pause freezes the picture, while paused any
// key only ends the pause, every other key goes to the queue. Alt+Enter
// outside a pause is the presentation's (post_key_down steps the mode): the
// keyboard leaves it alone and returns false; true for every other key.
bool keyboard_key_down(const KeyEvent& event);

// The keyboard's part of the run's state (run_part.h): the program thread's
// wake word as its last key read saw it.
struct KeysState {
    uint32_t wake_seen_by_last_read = 0;
};

// Empties the queue and renews the keyboard's part.
void renew_keys();
