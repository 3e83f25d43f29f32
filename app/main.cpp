// The process entry: chooses the desktop back-end (the X11 message box and
// the freeglut window), then the screen runtime runs the routine on its
// program thread and the window on this one.
#include "platform.h"
#include "runtime.h"
#include "program_main.h"
#include "desktop_platform.h"
#include "window_glut.h"
#include "x11_display.h"

int main(int argc, char** argv)
{
    x11_threads_init();   // before any thread may use Xlib
    set_platform(&desktop_platform());
    return runtime_main(argc, argv, winding::program_main, x11_window_backend());
}
