// The display looked at before freeglut opens it, freeglut's fatal errors
// and warnings, and the crash watch of the start-up; main thread (freeglut
// reports on the thread that calls it), the watch's handler on whichever
// thread crashes.
#include "display_check.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <errno.h>   // program_invocation_short_name
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "x11_display.h"

namespace {

Display* own_connection = nullptr;   // open from the check to start_up_done()

// Warnings before the window exists, written once it does.
std::string held_warnings;
bool started = false;

std::string formatted(const char* format, va_list args)
{
    char text[512];
    if (std::vsnprintf(text, sizeof text, format, args) < 0) return "freeglut failed";
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The server closes its connections one after the other as it goes: ours
// may follow the one that failed a little later.
constexpr int hang_up_wait_ms = 250;

bool server_gone(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, hang_up_wait_ms) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void on_glut_error(const char* format, va_list args)
{
    // A server lost during start-up fails freeglut in whatever it was doing
    // (making the GL context, say): then the loss is what to say.
    if (own_connection != nullptr && server_gone(ConnectionNumber(own_connection))) x11_connection_lost();
    const std::string line = formatted(format, args);
    x11_end_with_line(line.c_str());
}

void on_glut_warning(const char* format, va_list args)
{
    // In freeglut's own form, as before it was taken over.
    const std::string line =
        std::string("freeglut (") + program_invocation_short_name + "): " + formatted(format, args) + "\n";
    if (started) std::fputs(line.c_str(), stderr);
    else held_warnings += line;
}

// ---------------------------------------------------------------------------
// The crash watch. Only async-signal-safe calls in the handler.

struct sigaction previous_segv_action;
volatile sig_atomic_t watched_fd = -1;
volatile sig_atomic_t watched_thread = 0;

void on_crash(int, siginfo_t*, void*)
{
    const int fd = watched_fd;
    if (fd >= 0 && syscall(SYS_gettid) == watched_thread && server_gone(fd)) x11_connection_lost();
    // Any other crash: the fault comes again on return and takes the way it
    // took before (a core dump, a sanitizer's report).
    sigaction(SIGSEGV, &previous_segv_action, nullptr);
}

void watch_crashes()
{
    if (own_connection == nullptr) return;
    watched_thread = static_cast<sig_atomic_t>(syscall(SYS_gettid));
    watched_fd = ConnectionNumber(own_connection);
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous_segv_action);
}

void stop_watching_crashes()
{
    if (watched_fd < 0) return;
    sigaction(SIGSEGV, &previous_segv_action, nullptr);
    watched_fd = -1;
}

}  // namespace

bool display_offers_opengl(const char* program_name)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        const char* d = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", program_name, d != nullptr ? d : "");
        return false;
    }
    // Only Xlib here: asking the GL library would load the driver for this
    // connection too, and freeglut loads it again for its own.
    int opcode = 0, first_event = 0, first_error = 0;
    if (XQueryExtension(dpy, "GLX", &opcode, &first_event, &first_error) == 0) {
        std::fprintf(stderr, "%s: no OpenGL (GLX) on the display \"%s\"\n", program_name, DisplayString(dpy));
        XCloseDisplay(dpy);
        return false;
    }
    own_connection = dpy;
    return true;
}

void take_glut_errors()
{
    glutInitErrorFunc(on_glut_error);
    glutInitWarningFunc(on_glut_warning);
    watch_crashes();
}

void start_up_done()
{
    stop_watching_crashes();
    if (own_connection != nullptr) XCloseDisplay(own_connection);
    own_connection = nullptr;
    started = true;
    if (!held_warnings.empty()) std::fputs(held_warnings.c_str(), stderr);
    held_warnings.clear();
}
