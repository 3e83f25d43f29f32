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
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11_display.h"

namespace {

Display* own_connection = nullptr;   // open from the check to start_up_done()
volatile sig_atomic_t own_fd = -1;   // its file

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

// The program's connections to the display during start-up: ours, and the
// one freeglut opens (whose Display is freeglut's own and not reachable from
// here). Each is a socket whose peer is the display's address, the one our
// connection reached: found by that address, among the process's files.
sockaddr_storage display_address{};
socklen_t display_address_length = 0;
constexpr int highest_fd_looked_at = 1023;
constexpr int connections_watched = 16;

// The server closes its connections one after the other as it goes: the
// one looked at may follow the one that failed a little later.
constexpr int hang_up_wait_ms = 250;

// True when one of the program's connections to the display was lost (the
// server gone, or the connection killed as xkill does), after waiting up to
// hang_up_wait_ms for one to be. Async-signal-safe: the crash watch's
// handler calls it.
bool a_connection_lost()
{
    pollfd watched[connections_watched];
    nfds_t count = 0;
    if (display_address_length > 0) {
        for (int fd = 0; fd <= highest_fd_looked_at && count < connections_watched; ++fd) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
                length == display_address_length && std::memcmp(&peer, &display_address, length) == 0)
                watched[count++] = pollfd{fd, POLLRDHUP, 0};
        }
    } else if (own_fd >= 0) {
        watched[count++] = pollfd{own_fd, POLLRDHUP, 0};   // the address unknown: ours alone
    }
    if (count == 0 || poll(watched, count, hang_up_wait_ms) <= 0) return false;
    for (nfds_t i = 0; i < count; ++i)
        if ((watched[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return true;
    return false;
}

void on_glut_error(const char* format, va_list args)
{
    // A connection lost during start-up fails freeglut in whatever it was
    // doing (making the GL context, say): then the loss is what to say.
    if (own_fd >= 0) end_if_a_connection_was_lost();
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
volatile sig_atomic_t watching = 0;
volatile sig_atomic_t watched_thread = 0;

void on_crash(int, siginfo_t*, void*)
{
    if (watching != 0 && syscall(SYS_gettid) == watched_thread && a_connection_lost()) x11_connection_lost();
    // Any other crash: the fault comes again on return and takes the way it
    // took before (a core dump, a sanitizer's report).
    sigaction(SIGSEGV, &previous_segv_action, nullptr);
}

void watch_crashes()
{
    if (own_connection == nullptr) return;
    watched_thread = static_cast<sig_atomic_t>(syscall(SYS_gettid));
    watching = 1;
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous_segv_action);
}

void stop_watching_crashes()
{
    if (watching == 0) return;
    sigaction(SIGSEGV, &previous_segv_action, nullptr);
    watching = 0;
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
    own_fd = ConnectionNumber(dpy);
    display_address_length = sizeof display_address;
    if (getpeername(ConnectionNumber(dpy), reinterpret_cast<sockaddr*>(&display_address),
                    &display_address_length) != 0)
        display_address_length = 0;
    return true;
}

void take_glut_errors()
{
    glutInitErrorFunc(on_glut_error);
    glutInitWarningFunc(on_glut_warning);
    watch_crashes();
}

void end_if_a_connection_was_lost()
{
    if (a_connection_lost()) x11_connection_lost();
}

void start_up_done()
{
    stop_watching_crashes();
    if (own_connection != nullptr) XCloseDisplay(own_connection);
    own_connection = nullptr;
    own_fd = -1;
    started = true;
    if (!held_warnings.empty()) std::fputs(held_warnings.c_str(), stderr);
    held_warnings.clear();
}
