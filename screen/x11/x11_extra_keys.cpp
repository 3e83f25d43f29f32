// The second Xlib connection for the keys that freeglut does not deliver.
// Main thread only.
#include "x11_extra_keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
Display* extra_display = nullptr;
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

bool extra_keys_open(unsigned long window)
{
    if (extra_display != nullptr || window == 0) return extra_display != nullptr;
    extra_display = XOpenDisplay(nullptr);
    if (extra_display == nullptr) return false;
    XSelectInput(extra_display, static_cast<Window>(window), KeyPressMask);
    XFlush(extra_display);
    return true;
}

void extra_keys_poll()
{
    if (extra_display == nullptr) return;
    while (XPending(extra_display) > 0) {
        XEvent xe;
        XNextEvent(extra_display, &xe);
        if (xe.type != KeyPress) continue;
        KeyEvent event;
        const KeySym sym = XLookupKeysym(&xe.xkey, 0);
        if (extra_key_event(sym, xe.xkey.state, event)) post_key_down(event);
    }
}

int extra_keys_fd() { return extra_display != nullptr ? ConnectionNumber(extra_display) : -1; }
