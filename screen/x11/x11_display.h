// What every X connection of the program shares: Xlib made safe for
// several threads (the window's connection on the main thread, the extra
// keys' connection, and each message box's own connection on the program
// thread), and one way to end when the X server goes away.
#pragma once

// Call before any other Xlib call and before any other thread starts; later
// calls do nothing.
//
// A lost connection to the X server (the server killed, the session ended)
// ends the process with exit code 1 and one line on stderr, on whichever
// connection and thread it is seen first; no exit handlers run.
void x11_threads_init();
