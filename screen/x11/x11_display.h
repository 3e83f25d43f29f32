// What every X connection of the program shares: Xlib made safe for
// several threads (freeglut's connection for the window, on the main
// thread, where the event filter and the extra keys hook into it too; the
// display check's own connection during the window's start-up, on the main
// thread; and each message box's own connection, on the thread that shows
// the box, usually the program thread), and one way to end when the X
// server goes away.
#pragma once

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
// names the error: the program asks for nothing that may be refused.
void x11_threads_init();

// Ends the process at once with exit code 1 and the one line
// "PROGRAM: what" on stderr, from any thread, without exit handlers (the
// other threads still use what they would free). The first thread to end
// the process this way or by a lost connection writes its line; any other
// one waits for the end.
[[noreturn]] void x11_end_with_line(const char* what);

// The same with the line of a lost connection to the X server.
[[noreturn]] void x11_connection_lost();
