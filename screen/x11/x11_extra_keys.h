// The keys that freeglut does not deliver on X11: Pause, Break (Ctrl+Pause),
// Scroll Lock and Caps Lock. A second Xlib connection selects KeyPress on
// the window (the X server lets several clients select it); the window's
// event loop on the main thread waits on its socket too and reads it. Num Lock is left to freeglut, which
// delivers it itself, so that no press arrives twice.
#pragma once

#include "backend.h"

// The key event of a key press on the second connection: `keysym` as the
// key's first keysym, `state` the X modifier mask. False for the keys that
// freeglut delivers (and any other key).
bool extra_key_event(unsigned long keysym, unsigned int state, KeyEvent& event);

// Opens the second connection and selects KeyPress on `window`; false when
// that cannot be done (the program then goes without these keys).
bool extra_keys_open(unsigned long window);
// Main thread: hands every key press that has arrived to post_key_down.
void extra_keys_poll();
// The connection's socket, for the event loop's poll(); -1 when it is not
// open.
int extra_keys_fd();
