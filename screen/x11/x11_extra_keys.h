// The keys that freeglut does not deliver on X11: Pause, Break (Ctrl+Pause),
// Scroll Lock and Caps Lock. Their presses reach freeglut's connection like
// any other key's, but freeglut calls no callback for them. An Xlib
// wire-to-event hook on that connection notes every key press in the order
// Xlib queues it, which is the order the X server delivered them; the
// presses freeglut drops are posted at their place among the others, so
// every key takes effect in the order it was typed, however fast the keys
// come. Num Lock is left to freeglut, which delivers it itself, so that no
// press arrives twice. Main thread only: the hook runs on the thread that
// reads the connection.
#pragma once

#include "backend.h"

// The key event of a key press that freeglut drops: `keysym` as the key's
// first keysym, `state` the X modifier mask. False for the keys that
// freeglut delivers (and any other key).
bool extra_key_event(unsigned long keysym, unsigned int state, KeyEvent& event);

// Installs the hook on the connection of the current GL context (freeglut's),
// once its window exists; false when that cannot be done (the program then
// goes without these keys).
bool extra_keys_install();

// In freeglut's keyboard and special callbacks, before the callback posts
// its own key: posts the dropped presses that came before it.
void extra_keys_before_glut_key();

// After each of freeglut's steps: posts the dropped presses that freeglut
// has taken from its queue.
void extra_keys_after_glut_step();
