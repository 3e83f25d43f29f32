// The window on X11 through freeglut and OpenGL: creation, the event loop,
// the redraw, the keyboard and the close box. Everything here runs on the
// main thread.
#pragma once

#include "backend.h"

// Creates the window and runs its event loop for the rest of the process.
// Returns only when the window cannot be made: 1, after a one-line message
// on stderr (no display; no double-buffered RGBA surface with a depth
// buffer).
int run_window(int argc, char** argv);

// The X11 back-end as the process entry hands it to runtime_main: the
// window above and the wake-up of its event loop.
const WindowBackend& x11_window_backend();
