// The close-message filter: an Xlib wire-to-event hook on freeglut's
// connection. Xlib calls it, on the thread that reads the connection (the
// main thread), for every ClientMessage it converts; returning False drops
// the event before it is queued, so no window of freeglut's ever sees it.
#include "x11_close_filter.h"

#include "run_control.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>   // XESetWireToEvent, xEvent (defines min and max)
#undef min
#undef max

namespace {

Atom wm_protocols_atom = None;
Atom wm_delete_atom = None;
Bool (*previous_proc)(Display*, XEvent*, xEvent*) = nullptr;

Bool filter_client_message(Display* display, XEvent* event, xEvent* wire)
{
    const Bool keep = previous_proc(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.message_type == wm_protocols_atom &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_atom) {
        close_request_flag.fetch_or(1);
        return False;
    }
    return keep;
}

}  // namespace

bool install_close_filter()
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || previous_proc != nullptr) return false;
    wm_protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    auto* previous = XESetWireToEvent(display, ClientMessage, filter_client_message);
    if (previous == nullptr) {
        XESetWireToEvent(display, ClientMessage, nullptr);   // back to Xlib's own
        return false;
    }
    previous_proc = previous;
    return true;
}
