// The keys that freeglut drops, taken in their place among the others; main
// thread only.
//
// The hook notes every key press as Xlib queues it. freeglut takes the
// events from the front of that queue, one after the other, so the presses
// that are no longer queued are those it has taken, and during one of its
// key callbacks the last of them is the callback's own. The presses before
// it that freeglut dropped are posted first; the others, including the
// callback's own, freeglut has posted or will post itself.
#include "x11_extra_keys.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>   // XESetWireToEvent, xEvent (defines min and max)
#include <X11/keysym.h>
#undef min
#undef max

#include <deque>

namespace {

Display* hooked_display = nullptr;
Bool (*previous_proc)(Display*, XEvent*, xEvent*) = nullptr;
// The key presses Xlib has queued, oldest first, not yet accounted for.
std::deque<XKeyEvent> noted_presses;

Bool note_key_press(Display* display, XEvent* event, xEvent* wire)
{
    const Bool keep = previous_proc(display, event, wire);
    if (keep && event->type == KeyPress) noted_presses.push_back(event->xkey);
    return keep;
}

Bool count_key_press(Display*, XEvent* event, XPointer count)
{
    if (event->type == KeyPress) ++*reinterpret_cast<size_t*>(count);
    return False;   // only counting: nothing is taken from the queue
}

// How many of the noted presses freeglut has taken from the queue. Events
// that the count reads from the connection are noted and counted alike.
size_t presses_taken()
{
    if (hooked_display == nullptr || noted_presses.empty()) return 0;
    size_t queued = 0;
    XEvent unused;
    XCheckIfEvent(hooked_display, &unused, count_key_press, reinterpret_cast<XPointer>(&queued));
    return queued < noted_presses.size() ? noted_presses.size() - queued : 0;
}

// The first `count` noted presses are accounted for: those freeglut drops
// are posted, in order.
void post_dropped(size_t count)
{
    for (; count > 0; --count) {
        XKeyEvent press = noted_presses.front();
        noted_presses.pop_front();
        KeyEvent event;
        if (extra_key_event(XLookupKeysym(&press, 0), press.state, event)) post_key_down(event);
    }
}

}  // namespace

bool extra_key_event(unsigned long keysym, unsigned int state, KeyEvent& event)
{
    event = KeyEvent{};
    event.shift = (state & ShiftMask) != 0;
    event.ctrl = (state & ControlMask) != 0;
    event.alt = (state & Mod1Mask) != 0;
    switch (keysym) {
    case XK_Pause:
        // With Ctrl the Pause key is Break.
        event.key = event.ctrl ? Key::break_key : Key::pause;
        return true;
    case XK_Break:
        event.key = Key::break_key;
        return true;
    case XK_Scroll_Lock:
        event.key = Key::scroll_lock;
        return true;
    case XK_Caps_Lock:
        event.key = Key::caps_lock;
        return true;
    default:
        return false;
    }
}

bool extra_keys_install()
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || hooked_display != nullptr) return hooked_display != nullptr;
    auto* previous = XESetWireToEvent(display, KeyPress, note_key_press);
    if (previous == nullptr) {
        XESetWireToEvent(display, KeyPress, nullptr);   // back to Xlib's own
        return false;
    }
    previous_proc = previous;
    hooked_display = display;
    return true;
}

void extra_keys_before_glut_key()
{
    const size_t taken = presses_taken();
    if (taken == 0) return;
    post_dropped(taken - 1);
    noted_presses.pop_front();   // the callback's own: freeglut posts it
}

void extra_keys_after_glut_step() { post_dropped(presses_taken()); }
