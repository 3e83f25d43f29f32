// Full screen with and without a window manager (main thread).
#include "x11_full_screen.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Full screen that the window entered on its own (no window manager), and
// the window's place before it.
bool own_full_screen = false;
int place_x = 0;
int place_y = 0;

// A window manager holds the root window's substructure redirect.
bool window_manager_runs(Display* display)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

}  // namespace

void enter_full_screen()
{
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    XWindowAttributes attributes{};
    if (display == nullptr || window == None || window_manager_runs(display) ||
        XGetWindowAttributes(display, window, &attributes) == 0) {
        glutFullScreen();
        return;
    }
    // Without a manager the root window is the parent: the place is on the
    // screen.
    place_x = attributes.x;
    place_y = attributes.y;
    XWindowChanges changes{};
    changes.x = 0;
    changes.y = 0;
    changes.width = WidthOfScreen(attributes.screen);
    changes.height = HeightOfScreen(attributes.screen);
    changes.stack_mode = Above;
    XConfigureWindow(display, window, CWX | CWY | CWWidth | CWHeight | CWStackMode, &changes);
    XFlush(display);
    own_full_screen = true;
}

void leave_full_screen()
{
    if (!own_full_screen) {
        glutLeaveFullScreen();
        return;
    }
    own_full_screen = false;
    XMoveWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable(), place_x, place_y);
    XFlush(glXGetCurrentDisplay());
}
