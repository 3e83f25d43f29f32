// xdriver: drives an X display from the end-to-end test scripts.
//
// Finds windows by title, reads their size, captures their client area as
// PNG, sends keys and pointer clicks through the XTest extension and asks a
// window to close the way a window manager does. One command per run:
//
//   xdriver find-window --title T [--focused] [--timeout-ms N]
//                                        prints the id of the viewable window
//                                        titled T (WM_NAME or _NET_WM_NAME);
//                                        --focused: once it has the focus
//   xdriver size ID                                  prints "W H"
//   xdriver geometry ID                  prints "X Y W H": the client area's
//                                        place on the screen and its size
//   xdriver wait-size ID W H [--timeout-ms N]
//   xdriver screenshot ID out.png
//   xdriver key [--delay-ms N] [--print-time] NAME...
//                                        e.g. KP_Add plus Return alt+Return ctrl+Break
//   xdriver type [--delay-ms N] TEXT
//   xdriver close ID [--print-time]      WM_DELETE_WINDOW to the client window
//   xdriver key-then-wait-change ID NAME [--timeout-ms N]
//                                        captures the window, sends the key,
//                                        captures it again and again until a
//                                        capture differs; prints "MS CAPTURE_MS":
//                                        the time from the key's arrival at the
//                                        server to the end of the first capture
//                                        that differs, and the mean time of one
//                                        capture (the figure's resolution)
//   xdriver click ID X Y [--button N]    pointer to (X, Y) in the window, click
//   xdriver move ID X Y                  pointer to (X, Y) in the window
//   xdriver resize ID W H                asks for a client size (1 to 65535)
//   xdriver destroy ID                   destroys the window, as another
//                                        client may
//   xdriver flap ID MS                   unmaps the window and maps it again at
//                                        once, again and again for MS ms, with
//                                        gaps of 0-30 ms (as a window manager
//                                        minimises and restores it); ends
//                                        with it mapped
//   xdriver place ID X Y                 moves the window to (X, Y) on the
//                                        screen (without a window manager)
//   xdriver cover ID MS                  maps a window of another client over
//                                        the window for MS ms, then unmaps it
//   xdriver focus ID                     raises the window and gives it focus
//   xdriver wait-wm [--timeout-ms N]     until a window manager runs
//   xdriver grab-keyboard MS             holds the keyboard for MS ms, as
//                                        another client may; prints
//                                        "grabbed" once it holds it
//
// --print-time prints the wall-clock time (microseconds since 1970, the
// clock of bash's EPOCHREALTIME) at which the server had taken the last key
// or the close request, so that a script can time what follows from the send
// rather than from the start of xdriver.
//
// Exit codes: 0 done, 1 not found / timed out / X failure, 2 usage.
// Window ids are printed in decimal and read in decimal or 0x-hex. Timeouts
// default to 5000 ms. Depends on Xlib, XKB (in Xlib) and libXtst, and on
// screen/png (libpng) for the screenshots.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "png_file.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

bool x_error_seen = false;

int note_x_error(Display*, XErrorEvent*)
{
    x_error_seen = true;   // windows come and go while we look at them
    return 0;
}

void usage()
{
    std::fputs(
        "usage: xdriver find-window --title T [--focused] [--timeout-ms N]\n"
        "       xdriver size ID\n"
        "       xdriver geometry ID\n"
        "       xdriver wait-size ID W H [--timeout-ms N]\n"
        "       xdriver screenshot ID out.png\n"
        "       xdriver key [--delay-ms N] [--print-time] NAME...   (modifier prefixes: shift+ ctrl+ alt+ super+)\n"
        "       xdriver type [--delay-ms N] TEXT\n"
        "       xdriver close ID [--print-time]\n"
        "       xdriver key-then-wait-change ID NAME [--timeout-ms N]\n"
        "       xdriver click ID X Y [--button N]\n"
        "       xdriver move ID X Y\n"
        "       xdriver resize ID W H\n"
        "       xdriver place ID X Y\n"
        "       xdriver cover ID MS\n"
        "       xdriver focus ID\n"
        "       xdriver wait-wm [--timeout-ms N]\n"
        "       xdriver grab-keyboard MS\n",
        stderr);
}

bool parse_long(const char* text, long& out)
{
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool parse_window(const char* text, Window& out)
{
    if (text == nullptr || *text == '\0' || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || *end != '\0' || value == 0) return false;
    out = static_cast<Window>(value);
    return true;
}

using Clock = std::chrono::steady_clock;

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The wall clock in microseconds since 1970, as bash's EPOCHREALTIME gives it.
void print_time_now()
{
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                               std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count()));
}

// ---- Window titles ----

std::string text_property(Display* dpy, Window w, Atom property, Atom type)
{
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, type, &actual_type, &actual_format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (actual_type == type && actual_format == 8) {
            result.assign(reinterpret_cast<const char*>(data), count);
        }
    }
    if (data != nullptr) XFree(data);
    return result;
}

bool has_title(Display* dpy, Window w, const std::string& title, Atom net_wm_name, Atom utf8)
{
    if (text_property(dpy, w, net_wm_name, utf8) == title) return true;
    return text_property(dpy, w, XA_WM_NAME, XA_STRING) == title;
}

bool is_viewable(Display* dpy, Window w)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, w, &attributes) == 0) return false;
    return attributes.map_state == IsViewable;
}

// Depth-first search of the tree below `w` (the window manager reparents
// client windows into its frames).
Window search_tree(Display* dpy, Window w, const std::string& title, Atom net_wm_name, Atom utf8)
{
    Window root_return = None;
    Window parent_return = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, w, &root_return, &parent_return, &children, &count) == 0) return None;
    Window found = None;
    for (unsigned int i = count; i > 0 && found == None; --i) {   // topmost first
        const Window child = children[i - 1];
        if (has_title(dpy, child, title, net_wm_name, utf8) && is_viewable(dpy, child)) {
            found = child;
        } else {
            found = search_tree(dpy, child, title, net_wm_name, utf8);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// True when the keyboard focus is on `w` or a window inside it.
bool has_focus(Display* dpy, Window w)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    while (focus != None && focus != PointerRoot) {
        if (focus == w) return true;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy, focus, &root, &parent, &children, &count) == 0) return false;
        if (children != nullptr) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return false;
}

int find_window(Display* dpy, const std::string& title, bool focused, long timeout_ms)
{
    const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        XGrabServer(dpy);   // a still tree while we walk it
        const Window w = search_tree(dpy, DefaultRootWindow(dpy), title, net_wm_name, utf8);
        XUngrabServer(dpy);
        XSync(dpy, False);
        if (w != None && (!focused || has_focus(dpy, w))) {
            std::printf("%lu\n", static_cast<unsigned long>(w));
            return exit_ok;
        }
        if (Clock::now() >= deadline) break;
        sleep_ms(10);
    }
    std::fprintf(stderr, "xdriver: no window titled \"%s\"\n", title.c_str());
    return exit_failed;
}

// ---- Size ----

bool window_size(Display* dpy, Window w, int& width, int& height)
{
    XWindowAttributes attributes;
    x_error_seen = false;
    const Status ok = XGetWindowAttributes(dpy, w, &attributes);
    if (ok == 0 || x_error_seen) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

int wait_size(Display* dpy, Window w, int want_width, int want_height, long timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int width = -1;
    int height = -1;
    for (;;) {
        if (!window_size(dpy, w, width, height)) {
            std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
            return exit_failed;
        }
        if (width == want_width && height == want_height) return exit_ok;
        if (Clock::now() >= deadline) break;
        sleep_ms(5);
    }
    std::fprintf(stderr, "xdriver: window is %d x %d, not %d x %d\n", width, height, want_width,
                 want_height);
    return exit_failed;
}

// Scales the masked channel of a true-colour pixel to 0..255.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

int screenshot(Display* dpy, Window w, const char* path)
{
    XWindowAttributes attributes;
    x_error_seen = false;
    if (XGetWindowAttributes(dpy, w, &attributes) == 0 || x_error_seen) {
        std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
        return exit_failed;
    }
    const int width = attributes.width;
    const int height = attributes.height;
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XSync(dpy, False);
    if (image == nullptr) {
        std::fprintf(stderr, "xdriver: cannot capture window %lu (off screen or unmapped?)\n",
                     static_cast<unsigned long>(w));
        return exit_failed;
    }
    const Visual* visual = attributes.visual;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = channel(pixel, visual->red_mask);
            rgb[at++] = channel(pixel, visual->green_mask);
            rgb[at++] = channel(pixel, visual->blue_mask);
        }
    }
    XDestroyImage(image);
    // Unfiltered and uncompressed: the scripts poll screenshots, and read
    // the colours' bytes straight from the file.
    if (!write_file_bytes(path, encode_png_rgb(width, height, rgb, PngCompression::none))) {
        std::fprintf(stderr, "xdriver: cannot write %s\n", path);
        return exit_failed;
    }
    return exit_ok;
}

// ---- Keys ----

struct KeyStroke {
    std::vector<KeyCode> modifiers;   // held, in press order
    KeyCode key = 0;
};

// The key of the first modifier of `mask` (ShiftMask, ControlMask, Mod1Mask...).
std::vector<KeyCode> modifier_keys(Display* dpy, unsigned int mask)
{
    std::vector<KeyCode> keys;
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (map == nullptr) return keys;
    for (int bit = 0; bit < 8; ++bit) {
        if ((mask & (1u << bit)) == 0 || bit == LockMapIndex) continue;
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[bit * map->max_keypermod + k];
            if (code != 0) {
                keys.push_back(code);
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return keys;
}

// The key that gives `sym` in group 1 and the modifiers that select its level
// (so "plus" is Shift+equal and "Break" is Control+Pause).
bool find_keysym(XkbDescPtr xkb, KeySym sym, KeyCode& code, unsigned int& mods)
{
    int best_level = 1 << 30;
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) {
        if (XkbKeyNumGroups(xkb, kc) < 1) continue;
        const int width = XkbKeyGroupWidth(xkb, kc, 0);
        for (int level = 0; level < width && level < best_level; ++level) {
            if (XkbKeySymEntry(xkb, kc, level, 0) != sym) continue;
            unsigned int level_mods = 0;
            bool reachable = level == 0;
            const XkbKeyTypePtr type = XkbKeyKeyType(xkb, kc, 0);
            for (int i = 0; i < type->map_count && !reachable; ++i) {
                if (type->map[i].active && type->map[i].level == level) {
                    level_mods = type->map[i].mods.mask;
                    reachable = true;
                }
            }
            if (!reachable) continue;
            best_level = level;
            code = static_cast<KeyCode>(kc);
            mods = level_mods;
        }
    }
    return best_level != 1 << 30;
}

KeySym keysym_of_name(const std::string& name)
{
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (c >= 0x20 && c < 0x7F) return c;   // Latin-1 keysyms equal the code
    }
    if (name == "Enter") return XK_Return;
    if (name == "Esc") return XK_Escape;
    return XStringToKeysym(name.c_str());
}

bool same_text_ignoring_case(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// "ctrl+alt+Delete" -> Control and Alt held around Delete.
bool parse_stroke(Display* dpy, XkbDescPtr xkb, const std::string& text, KeyStroke& stroke)
{
    std::string rest = text;
    unsigned int explicit_mods = 0;
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 == rest.size()) break;
        const std::string prefix = rest.substr(0, plus);
        unsigned int mod = 0;
        if (same_text_ignoring_case(prefix, "shift")) mod = ShiftMask;
        else if (same_text_ignoring_case(prefix, "ctrl") || same_text_ignoring_case(prefix, "control")) mod = ControlMask;
        else if (same_text_ignoring_case(prefix, "alt")) mod = Mod1Mask;
        else if (same_text_ignoring_case(prefix, "super")) mod = Mod4Mask;
        else break;
        explicit_mods |= mod;
        rest = rest.substr(plus + 1);
    }
    const KeySym sym = keysym_of_name(rest);
    if (sym == NoSymbol) return false;
    unsigned int level_mods = 0;
    if (!find_keysym(xkb, sym, stroke.key, level_mods)) return false;
    stroke.modifiers = modifier_keys(dpy, explicit_mods | level_mods);
    return true;
}

void press(Display* dpy, const KeyStroke& stroke)
{
    for (KeyCode m : stroke.modifiers) XTestFakeKeyEvent(dpy, m, True, CurrentTime);
    XTestFakeKeyEvent(dpy, stroke.key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, stroke.key, False, CurrentTime);
    for (size_t i = stroke.modifiers.size(); i > 0; --i) {
        XTestFakeKeyEvent(dpy, stroke.modifiers[i - 1], False, CurrentTime);
    }
    XSync(dpy, False);
}

int send_keys(Display* dpy, const std::vector<std::string>& names, long delay_ms)
{
    XkbDescPtr xkb = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr) {
        std::fputs("xdriver: no keyboard map\n", stderr);
        return exit_failed;
    }
    std::vector<KeyStroke> strokes;
    for (const std::string& name : names) {
        KeyStroke stroke;
        if (!parse_stroke(dpy, xkb, name, stroke)) {
            std::fprintf(stderr, "xdriver: unknown key \"%s\"\n", name.c_str());
            XkbFreeKeyboard(xkb, 0, True);
            return exit_usage;
        }
        strokes.push_back(stroke);
    }
    XkbFreeKeyboard(xkb, 0, True);
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (i > 0 && delay_ms > 0) sleep_ms(delay_ms);
        press(dpy, strokes[i]);
    }
    return exit_ok;
}

// The client area's pixels as the server holds them, row after row; empty
// when the window cannot be captured.
std::vector<char> capture_bytes(Display* dpy, Window w, int width, int height)
{
    std::vector<char> bytes;
    x_error_seen = false;
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return bytes;
    if (!x_error_seen) {
        bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * height);
    }
    XDestroyImage(image);
    return bytes;
}

// Sends one key and times the first change of the window's picture: the
// clock starts when the server has taken the key and stops at the end of the
// first capture that differs from the one taken before the key.
int key_then_wait_change(Display* dpy, Window w, const std::string& name, long timeout_ms)
{
    int width = 0;
    int height = 0;
    if (!window_size(dpy, w, width, height)) {
        std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
        return exit_failed;
    }
    XkbDescPtr xkb = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr) {
        std::fputs("xdriver: no keyboard map\n", stderr);
        return exit_failed;
    }
    KeyStroke stroke;
    const bool known = parse_stroke(dpy, xkb, name, stroke);
    XkbFreeKeyboard(xkb, 0, True);
    if (!known) {
        std::fprintf(stderr, "xdriver: unknown key \"%s\"\n", name.c_str());
        return exit_usage;
    }
    const std::vector<char> before = capture_bytes(dpy, w, width, height);
    if (before.empty()) {
        std::fprintf(stderr, "xdriver: cannot capture window %lu\n", static_cast<unsigned long>(w));
        return exit_failed;
    }
    press(dpy, stroke);   // returns once the server has taken the key
    const auto sent = Clock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeout_ms);
    long captures = 0;
    for (;;) {
        const std::vector<char> now = capture_bytes(dpy, w, width, height);
        const auto taken = Clock::now();
        ++captures;
        if (now.empty()) {
            std::fprintf(stderr, "xdriver: cannot capture window %lu\n", static_cast<unsigned long>(w));
            return exit_failed;
        }
        if (now != before) {
            const double ms = std::chrono::duration<double, std::milli>(taken - sent).count();
            std::printf("%.2f %.2f\n", ms, ms / static_cast<double>(captures));
            return exit_ok;
        }
        if (taken >= deadline) break;
    }
    std::fprintf(stderr, "xdriver: the picture did not change within %ld ms of the key\n", timeout_ms);
    return exit_failed;
}

// ---- Pointer and window manager requests ----

bool to_root(Display* dpy, Window w, int x, int y, int& root_x, int& root_y)
{
    Window child = None;
    x_error_seen = false;
    const Bool ok = XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
    XSync(dpy, False);
    return ok != 0 && !x_error_seen;
}

int pointer(Display* dpy, Window w, int x, int y, int button)
{
    int root_x = 0;
    int root_y = 0;
    if (!to_root(dpy, w, x, y, root_x, root_y)) {
        std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
        return exit_failed;
    }
    XTestFakeMotionEvent(dpy, -1, root_x, root_y, CurrentTime);
    XSync(dpy, False);
    if (button > 0) {
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), False, CurrentTime);
        XSync(dpy, False);
    }
    return exit_ok;
}

// Requests of ours, answered: exit_failed when the server refused one.
template <typename Request>
int answered(Display* dpy, Request request)
{
    x_error_seen = false;
    request();
    XSync(dpy, False);
    return x_error_seen ? exit_failed : exit_ok;
}

int close_window(Display* dpy, Window w)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return answered(dpy, [&] { XSendEvent(dpy, w, False, NoEventMask, &event); });
}

int resize_window(Display* dpy, Window w, int width, int height)
{
    return answered(dpy,
                    [&] { XResizeWindow(dpy, w, static_cast<unsigned>(width), static_cast<unsigned>(height)); });
}

int flap_window(Display* dpy, Window w, long for_ms)
{
    x_error_seen = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(for_ms);
    unsigned seed = static_cast<unsigned>(w) ^ static_cast<unsigned>(getpid());
    const auto gap = [&seed] { return static_cast<long>(rand_r(&seed) % 31); };
    while (std::chrono::steady_clock::now() < end && !x_error_seen) {
        XUnmapWindow(dpy, w);
        XSync(dpy, False);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        sleep_ms(gap());
    }
    return x_error_seen ? exit_failed : exit_ok;
}

int place_window(Display* dpy, Window w, int x, int y)
{
    return answered(dpy, [&] { XMoveWindow(dpy, w, x, y); });
}

// An override-redirect window of a colour the page's palette does not have,
// over the whole window and a margin around it; unmapping it exposes the
// window again.
int cover_window(Display* dpy, Window w, long hold_ms)
{
    int width = 0;
    int height = 0;
    int root_x = 0;
    int root_y = 0;
    if (!window_size(dpy, w, width, height) || !to_root(dpy, w, 0, 0, root_x, root_y)) {
        std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
        return exit_failed;
    }
    constexpr int margin = 10;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x123456;
    const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), root_x - margin, root_y - margin,
                                       static_cast<unsigned>(width + 2 * margin),
                                       static_cast<unsigned>(height + 2 * margin), 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                       &attributes);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    sleep_ms(hold_ms);
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    return exit_ok;
}

int focus_window(Display* dpy, Window w)
{
    return answered(dpy, [&] {
        XRaiseWindow(dpy, w);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    });
}

// A window manager holds the substructure redirect of the root window. The
// root's attributes tell whether any client selected it; asking for it
// ourselves would race with a window manager that is just starting.
int wait_wm(Display* dpy, long timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        XWindowAttributes root{};
        if (XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &root) != 0 &&
            (root.all_event_masks & SubstructureRedirectMask) != 0)
            return exit_ok;
        if (Clock::now() >= deadline) break;
        sleep_ms(10);
    }
    std::fputs("xdriver: no window manager\n", stderr);
    return exit_failed;
}

int grab_keyboard(Display* dpy, long hold_ms)
{
    if (XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess) {
        std::fputs("xdriver: the keyboard is grabbed already\n", stderr);
        return exit_failed;
    }
    std::puts("grabbed");
    std::fflush(stdout);
    sleep_ms(hold_ms);
    XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    return exit_ok;
}

// Takes a "--name" flag out of the arguments; true when it was there.
bool take_flag(std::vector<std::string>& args, const char* name)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        args.erase(args.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

// Reads "--name VALUE" options after the positional arguments.
bool take_option(std::vector<std::string>& args, const char* name, long& value)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size() || !parse_long(args[i + 1].c_str(), value)) return false;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

int run(Display* dpy, const std::string& command, std::vector<std::string> args)
{
    long timeout_ms = 5000;
    long delay_ms = 0;
    long button = 1;
    if (!take_option(args, "--timeout-ms", timeout_ms) || timeout_ms < 0) return exit_usage;

    if (command == "find-window") {
        std::string title;
        bool have_title = false;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--title" && i + 1 < args.size()) {
                title = args[i + 1];
                have_title = true;
                args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
                break;
            }
        }
        const bool focused = take_flag(args, "--focused");
        if (!have_title || !args.empty()) return exit_usage;
        return find_window(dpy, title, focused, timeout_ms);
    }
    if (command == "wait-wm") return args.empty() ? wait_wm(dpy, timeout_ms) : exit_usage;
    const bool print_time = (command == "key" || command == "close") && take_flag(args, "--print-time");
    if (command == "grab-keyboard") {
        long hold_ms = 0;
        if (args.size() != 1 || !parse_long(args[0].c_str(), hold_ms) || hold_ms < 0) return exit_usage;
        return grab_keyboard(dpy, hold_ms);
    }
    if (command == "key" || command == "type") {
        if (!take_option(args, "--delay-ms", delay_ms) || delay_ms < 0 || args.empty()) return exit_usage;
        if (command == "key") {
            const int code = send_keys(dpy, args, delay_ms);
            if (code == exit_ok && print_time) print_time_now();
            return code;
        }
        if (args.size() != 1) return exit_usage;
        std::vector<std::string> names;
        for (char c : args[0]) names.push_back(c == '\n' ? "Return" : std::string(1, c));
        return send_keys(dpy, names, delay_ms);
    }

    if (!take_option(args, "--button", button) || button < 1 || button > 5) return exit_usage;
    Window w = None;
    if (args.empty() || !parse_window(args[0].c_str(), w)) return exit_usage;
    std::vector<long> numbers;
    for (size_t i = 1; i < args.size() && command != "screenshot" && command != "key-then-wait-change"; ++i) {
        long n = 0;
        if (!parse_long(args[i].c_str(), n)) return exit_usage;
        numbers.push_back(n);
    }
    const auto want = [&](size_t count) { return args.size() == count + 1; };

    if (command == "size" && want(0)) {
        int width = 0;
        int height = 0;
        if (!window_size(dpy, w, width, height)) {
            std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
            return exit_failed;
        }
        std::printf("%d %d\n", width, height);
        return exit_ok;
    }
    if (command == "geometry" && want(0)) {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        if (!window_size(dpy, w, width, height) || !to_root(dpy, w, 0, 0, x, y)) {
            std::fprintf(stderr, "xdriver: no window %lu\n", static_cast<unsigned long>(w));
            return exit_failed;
        }
        std::printf("%d %d %d %d\n", x, y, width, height);
        return exit_ok;
    }
    if (command == "wait-size" && want(2)) {
        return wait_size(dpy, w, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), timeout_ms);
    }
    if (command == "screenshot" && want(1)) return screenshot(dpy, w, args[1].c_str());
    if (command == "close" && want(0)) {
        const int code = close_window(dpy, w);
        if (code == exit_ok && print_time) print_time_now();
        return code;
    }
    if (command == "key-then-wait-change" && want(1)) return key_then_wait_change(dpy, w, args[1], timeout_ms);
    if (command == "focus" && want(0)) return focus_window(dpy, w);
    if (command == "place" && want(2)) return place_window(dpy, w, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
    if (command == "cover" && want(1)) {
        if (numbers[0] < 0) return exit_usage;
        return cover_window(dpy, w, numbers[0]);
    }
    if (command == "destroy" && want(0)) return answered(dpy, [&] { XDestroyWindow(dpy, w); });
    if (command == "flap" && want(1)) {
        if (numbers[0] < 0) return exit_usage;
        return flap_window(dpy, w, numbers[0]);
    }
    if ((command == "click" || command == "move") && want(2)) {
        return pointer(dpy, w, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                       command == "click" ? static_cast<int>(button) : 0);
    }
    if (command == "resize" && want(2)) {
        if (numbers[0] < 1 || numbers[1] < 1 || numbers[0] > 65535 || numbers[1] > 65535) return exit_usage;
        return resize_window(dpy, w, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
    }
    return exit_usage;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        usage();
        return exit_usage;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    static const char* const commands[] = {"find-window", "size",    "geometry", "wait-size", "screenshot",
                                           "key",         "type",    "close",    "click",     "move",
                                           "resize",      "focus",   "wait-wm",  "grab-keyboard",
                                           "key-then-wait-change",   "place",    "cover",
                                           "destroy",     "flap"};
    bool known = false;
    for (const char* c : commands) known = known || command == c;
    if (!known) {
        usage();
        return exit_usage;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fputs("xdriver: cannot open the display\n", stderr);
        return exit_failed;
    }
    XSetErrorHandler(note_x_error);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if ((command == "key" || command == "type" || command == "click" || command == "move" ||
         command == "key-then-wait-change") &&
        !XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor)) {
        std::fputs("xdriver: the display has no XTest extension\n", stderr);
        XCloseDisplay(dpy);
        return exit_failed;
    }
    const int code = run(dpy, command, args);
    if (code == exit_usage) usage();
    std::fflush(stdout);
    XCloseDisplay(dpy);
    return code;
}
