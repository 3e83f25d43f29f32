// Full screen and back for the window on X11; main thread, on freeglut's
// connection.
#pragma once

// Covers the whole screen with the window. With a window manager, through
// freeglut (the manager's full-screen state). Without one, freeglut would
// move the window by the opposite of its place (a way meant for a window in
// a manager's frame) and bring back only its size: there the window itself
// is moved to (0,0) at the screen's size, above the other windows, and its
// place is kept for the way back.
void enter_full_screen();

// Back in the window, where it stood before full screen, whichever way full
// screen was entered. Its size is the caller's to ask for.
void leave_full_screen();
