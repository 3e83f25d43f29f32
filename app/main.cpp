// The process entry: the screen runtime runs the routine on its program
// thread and the window on this one.
#include "program_main.h"
#include "runtime.h"
#include "window_glut.h"

int main(int argc, char** argv)
{
    window_threads_init();   // before any thread may use Xlib
    WindowHooks hooks;
    hooks.run_window = run_window;
    return runtime_main(argc, argv, winding::program_main, hooks);
}
