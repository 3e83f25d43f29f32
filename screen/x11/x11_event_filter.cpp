// The event filter: Xlib wire-to-event hooks on freeglut's connection. Xlib
// calls them, on the thread that reads the connection (the main thread),
// for every ClientMessage and Expose it converts; returning False drops the
// event before it is queued, so no window of freeglut's ever sees it.
#include "x11_event_filter.h"

#include "backend.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>   // XESetWireToEvent, xEvent (defines min and max)
#undef min
#undef max

namespace {

Atom wm_protocols_atom = None;
Atom wm_delete_atom = None;
using WireProc = Bool (*)(Display*, XEvent*, xEvent*);
WireProc previous_proc = nullptr;
WireProc previous_expose_proc = nullptr;
WireProc previous_destroy_proc = nullptr;
bool expose_seen = false;   // main thread only: the hook runs where events are read
Window watched_window = None;
void (*window_destroyed)() = nullptr;

Bool filter_client_message(Display* display, XEvent* event, xEvent* wire)
{
    const Bool keep = previous_proc(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.message_type == wm_protocols_atom &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_atom) {
        request_close();
        return False;
    }
    return keep;
}

Bool note_expose(Display* display, XEvent* event, xEvent* wire)
{
    const Bool keep = previous_expose_proc(display, event, wire);
    if (keep && event->type == Expose) expose_seen = true;
    return keep;
}

Bool note_destroy(Display* display, XEvent* event, xEvent* wire)
{
    const Bool keep = previous_destroy_proc(display, event, wire);
    if (keep && event->type == DestroyNotify && event->xdestroywindow.window == watched_window)
        window_destroyed();
    return keep;
}

// Puts `proc` in front of Xlib's conversion of the events of `type`, which
// it calls first (`previous`). Where Xlib had none to call, Xlib's own is
// put back and false returned.
bool hook(Display* display, int type, WireProc proc, WireProc& previous)
{
    previous = XESetWireToEvent(display, type, proc);
    if (previous != nullptr) return true;
    XESetWireToEvent(display, type, nullptr);
    return false;
}

}  // namespace

bool take_expose_seen()
{
    const bool seen = expose_seen;
    expose_seen = false;
    return seen;
}

bool install_event_filter(void (*on_window_destroyed)())
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || previous_proc != nullptr) return false;
    wm_protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!hook(display, ClientMessage, filter_client_message, previous_proc)) return false;
    hook(display, Expose, note_expose, previous_expose_proc);
    watched_window = glXGetCurrentDrawable();
    window_destroyed = on_window_destroyed;
    hook(display, DestroyNotify, note_destroy, previous_destroy_proc);
    return true;
}
