// The process entry: the screen runtime runs the routine on its program
// thread and the window on this one.
#include "program_main.h"
#include "runtime.h"

int main(int argc, char** argv)
{
    WindowHooks hooks;   // the window arrives with the window layer
    return runtime_main(argc, argv, winding::program_main, hooks);
}
