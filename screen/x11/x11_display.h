// What every X connection of the program shares: Xlib made safe for
// several threads (freeglut's connection for the window, on the main
// thread, where the event filter and the extra keys hook into it too; the
// display check's own connection during the window's start-up, on the main
// thread; and each message box's own connection, on the thread that shows
// the box, usually the program thread), and one way to end when the X
// server goes away.
#pragma once

#include <X11/Xlib.h>

// The process entry calls this first, before it starts any thread and
// before any other Xlib call (XInitThreads must come first). Later calls do
// nothing: the window and the message box call it too, which is enough only
// for a program with a single thread.
//
// It also ignores SIGPIPE for the whole process: a write on the socket of a
// lost X server then fails (EPIPE) and reaches the handler below, instead of
// killing the process without a word.
//
// A lost connection to the X server (the server killed, the session ended)
// ends the process with exit code 1 and one line on stderr, on whichever
// connection and thread it is seen first; no exit handlers run. So does a
// request that the server refuses (an X protocol error), with a line that
// names the error: the program asks for nothing that may be refused, but
// for a message box's focus and keyboard grab (ignored when refused, see
// x11_box_connection_opened) and what it asks of its window after another
// program destroyed it (the line of x11_window_gone).
void x11_threads_init();

// The program's window, once it exists (main thread; 0 when freeglut itself
// destroys it): an error that names it as a window or drawable that does
// not exist ends the process with the line of x11_window_gone.
void x11_window_made(unsigned long window);
// Exit code 1 with the line "PROGRAM: the window is gone: another program
// destroyed it": the window's DestroyNotify (x11_event_filter.h), or an
// error that names it.
[[noreturn]] void x11_window_gone();

// A message box's own connection, from its opening to its closing (the
// box's thread). Its focus and keyboard-grab requests may be refused
// harmlessly: another program may unmap the box between the grab and the
// focus, as a window manager does when it minimises and restores it.
void x11_box_connection_opened(Display* display);
void x11_box_connection_closing(Display* display);

// Ends the process at once with exit code 1 and the one line
// "PROGRAM: what" on stderr, from any thread, without exit handlers (the
// other threads still use what they would free). The first thread to end
// the process this way or by a lost connection writes its line; any other
// one waits for the end.
[[noreturn]] void x11_end_with_line(const char* what);

// The same with the line of a lost connection to the X server.
[[noreturn]] void x11_connection_lost();
