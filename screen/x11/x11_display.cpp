#include "x11/x11_display.h"

#include <X11/Xlib.h>

void x11_threads_init()
{
    static const bool done = XInitThreads() != 0;
    (void)done;
}
