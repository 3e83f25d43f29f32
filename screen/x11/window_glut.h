// The window on X11 through freeglut and OpenGL: creation, the event loop,
// the redraw, the keyboard and the close box. Everything here runs on the
// main thread except the wake-up.
#pragma once

#include "backend.h"

// The X11 back-end as the process entry hands it to runtime_main: its
// run_window creates the window and runs its event loop for the rest of the
// process, and returns only when the window cannot be made: 1, after a
// one-line message on stderr (no display; no OpenGL (GLX) on it; no
// double-buffered RGBA surface with a depth buffer); its wake, from any
// thread, wakes that event loop.
const WindowBackend& x11_window_backend();
