// The event filter on freeglut's X connection: Xlib wire-to-event hooks that
// see two kinds of event before freeglut does.
//  - The window manager's close message (WM_DELETE_WINDOW) is taken out of
//    the event stream: freeglut would destroy the window, which must stay
//    until the process ends. The message sets bit 0 of close_request_flag
//    instead.
//  - Expose events are noted (and passed on): freeglut answers them with a
//    call of the display callback that cannot be told from a timer's, and an
//    uncovered window must be repainted even when no new frame was built.
//  - The window's DestroyNotify calls `on_window_destroyed` as soon as Xlib
//    reads it, before freeglut or a redraw can act on a window that is gone
//    (freeglut itself ignores the event).
#pragma once

// Main thread, once the window exists and its GL context is current.
// False when the filter could not be installed (freeglut's close callback
// then still sets the flag, and the window goes a few milliseconds before
// the process; a destroyed window then ends the process at the first
// request that names it).
bool install_event_filter(void (*on_window_destroyed)());

// Main thread: whether an Expose event arrived since the last call.
bool take_expose_seen();
