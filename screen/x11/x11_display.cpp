// The X set-up that every connection shares and the one way the process
// ends on a display failure; any thread.
#include "x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>   // request codes
#include <errno.h>    // program_invocation_short_name
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic_flag ending = ATOMIC_FLAG_INIT;

// The program's window (0 until it exists, or once freeglut destroys it).
std::atomic<unsigned long> program_window{0};

// The connections of the message boxes open now (a box at a time, as a
// rule; a few slots spare).
constexpr int box_slots = 4;
std::atomic<Display*> box_connections[box_slots] = {};

bool is_box_connection(Display* display)
{
    for (const std::atomic<Display*>& slot : box_connections)
        if (slot.load() == display) return true;
    return false;
}

// Xlib's own handler calls exit(), and when the server goes away every
// connection sees it at once: the window's on the main thread and a message
// box's on the program thread. Two threads in exit() deadlock in the exit
// handlers of freeglut and libGL (one closes its display and waits for
// libGL's lock, the other waits for the display's). So the first thread
// here ends the process with _exit(), and any other one waits for that.
// Nothing is flushed: the program writes nothing to stdout (the test
// programs flush each line they write), stderr has no buffer, and a stdio
// lock may be held by a thread that is stuck in Xlib.
[[noreturn]] int connection_lost(Display*) { x11_connection_lost(); }

// Xlib's own handler of a refused request prints a report and calls exit(),
// whose exit handlers let freeglut close the window: the close box's way,
// exit code 0. The program expects no refusal (what may fail is asked so
// that it cannot), so one is a fault: said in one line, exit code 1. Two
// kinds are not faults of the program:
//  - a message box's focus or keyboard grab, refused because another
//    program unmapped the box in between (a window manager minimising it):
//    harmless, the box takes its keys again once it is shown;
//  - a request on the program's window after another program destroyed it:
//    the window is gone, and said so.
int request_refused(Display* display, XErrorEvent* error)
{
    if ((error->request_code == X_SetInputFocus || error->request_code == X_GrabKeyboard) &&
        is_box_connection(display)) {
        return 0;
    }
    // A window or drawable that does not exist (the core's errors, or an
    // extension's such as GLX's), named by the error's resource.
    const bool no_such_window = error->error_code == BadWindow || error->error_code == BadDrawable ||
                                error->error_code >= FirstExtensionError;
    const unsigned long window = program_window.load();
    if (window != 0 && no_such_window && error->resourceid == window) x11_window_gone();
    char name[160] = "";
    XGetErrorText(display, error->error_code, name, sizeof name);
    char line[256];
    std::snprintf(line, sizeof line, "the X display refused a request (%s; request %u.%u)", name,
                  static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code));
    x11_end_with_line(line);
}

}  // namespace

void x11_end_with_line(const char* what)
{
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    static const char separator[] = ": ";
    static const char newline[] = "\n";
    char* const name = program_invocation_short_name;
    iovec line[4] = {{name, std::strlen(name)},
                     {const_cast<char*>(separator), sizeof separator - 1},
                     {const_cast<char*>(what), std::strlen(what)},
                     {const_cast<char*>(newline), sizeof newline - 1}};
    const ssize_t written = writev(STDERR_FILENO, line, 4);   // one write: one whole line
    (void)written;
    _exit(1);
}

void x11_window_made(unsigned long window) { program_window.store(window); }

void x11_window_gone() { x11_end_with_line("the window is gone: another program destroyed it"); }

void x11_box_connection_opened(Display* display)
{
    for (std::atomic<Display*>& slot : box_connections) {
        Display* none = nullptr;
        if (slot.compare_exchange_strong(none, display)) return;
    }
}

void x11_box_connection_closing(Display* display)
{
    for (std::atomic<Display*>& slot : box_connections) {
        Display* mine = display;
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

void x11_connection_lost() { x11_end_with_line("the connection to the X display was lost"); }

void x11_threads_init()
{
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        const bool threads = XInitThreads() != 0;
        XSetIOErrorHandler(connection_lost);
        XSetErrorHandler(request_refused);
        return threads;
    }();
    (void)done;
}
