// The X set-up that every connection shares and the one way the process
// ends on a display failure; any thread.
#include "x11_display.h"

#include <X11/Xlib.h>
#include <errno.h>    // program_invocation_short_name
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic_flag ending = ATOMIC_FLAG_INIT;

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
// that it cannot), so one is a fault: said in one line, exit code 1.
[[noreturn]] int request_refused(Display* display, XErrorEvent* error)
{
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
