// What every X connection of the program shares: Xlib made safe for
// several threads (the window's connection on the main thread, the extra
// keys' connection, and each message box's own connection on the program
// thread).
#pragma once

// Call before any other Xlib call and before any other thread starts; later
// calls do nothing.
void x11_threads_init();
