// A key press as a window back-end delivers it to the core (backend.h), and
// the call that hands it over. Main thread.
#pragma once

#include <cstdint>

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

// Main thread: one key press (auto-repeats included): Pause, Ctrl+Break
// and Alt+Enter act at once, every other key goes to the key queue
// (keys.h).
void post_key_down(const KeyEvent& event);
