// The keyboard: key_queue and the handling of every key press.
//
// The window layer turns each key press into a KeyEvent and calls
// post_key_down on the main thread; the program thread reads the queue with
// read_key_nowait. One writer, one reader, no lock: head and tail are atomic
// bytes, each written by one side only.
#pragma once

#include <atomic>
#include <cstdint>

#include "text_values.h"
// read_key_nowait, the routine's side of the queue.
#include "screen/routine/keyboard.h"

// Keys that have no character of their own.
enum class Key : int32_t {
    none = 0,
    up, down, left, right, page_up, page_down, home, end, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    pause, break_key, scroll_lock, num_lock, caps_lock,
    shift, ctrl, alt,
    keypad_plus, keypad_minus, keypad_enter,
};

struct KeyEvent {
    int32_t character = -1;   // the byte of the key as the window back-end delivers it, or -1
    Key key = Key::none;      // for keys without a character (character -1)
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct KeySlot {
    uint8_t character;
    uint8_t scan_code;
};

// key_queue: 16 slots, at most 15 keys pending.
struct KeyQueue {
    KeySlot slots[16];
    std::atomic<uint8_t> head{0};   // next slot to read (reader only)
    std::atomic<uint8_t> tail{0};   // next slot to write (writer only)
};
extern KeyQueue key_queue;

// Appends a pair; false (dropped) when 15 keys are pending.
bool key_queue_push(uint8_t character, uint8_t scan_code);
// Takes the pair at the head; false when empty.
bool key_queue_pop(KeySlot& slot);

// Main thread: one key press (auto-repeats included).
void post_key_down(const KeyEvent& event);

// Empties the queue (start of a run, before the threads start).
void keys_reset();
