// The desktop message box on X11: a small dialog window of our own, drawn
// with Xlib and the runtime's 8 x 16 font (no X font is needed).
//
// Each box opens its own Display connection on the calling thread (usually
// the program thread, while the main thread runs freeglut on another
// connection), so nothing here shares Xlib state with the window. The box
// asks the window manager for a modal dialog above the others, grabs the
// keyboard once it is on screen (and keeps trying while another client
// holds it) and waits for the answer:
//   mouse    click on a button;
//   keyboard Y / N (yes/no box), Enter or Space = the focused button (the
//            first one at start), Esc = No or OK, Tab / arrows move focus;
//   close    the window manager's close request = No or OK.
// Without a display the box goes to stderr and answers Yes or OK.
//
// The process-wide X error handler (x11_display.h) ends the program on a
// refused request. The requests made here cannot fail on a window of our
// own, but for two: the keyboard grab and the focus that follows it meet a
// box that is not viewable when another program unmaps it in between (a
// window manager minimising it). The box's connection is registered so
// that the handler lets those two pass; the box takes its keys again when
// it is mapped again.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "backend.h"
#include "message_box.h"
#include "x11_display.h"

namespace {

// Layout, in pixels.
constexpr int glyph_w = 8;
constexpr int glyph_h = 16;
constexpr int line_h = 20;
constexpr int text_left = 20;
constexpr int text_top = 20;
constexpr int text_bottom_gap = 20;
constexpr int strip_h = 46;        // the button strip along the bottom
constexpr int button_w = 88;
constexpr int button_h = 26;
constexpr int button_gap = 8;
constexpr int button_right = 12;   // right margin of the last button
constexpr int min_width = 240;
constexpr int max_width = 680;     // longer lines wrap

struct Button {
    const char* label;
    BoxAnswer answer;
    int x = 0;
    int y = 0;
};

// Splits the text into lines and wraps lines wider than `max_chars`,
// at a space when there is one.
std::vector<std::string> layout_lines(const std::string& text, size_t max_chars)
{
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        while (line.size() > max_chars) {
            size_t cut = line.rfind(' ', max_chars);
            if (cut == std::string::npos || cut == 0) cut = max_chars;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\n') flush();
        else if (c == '\t') line += "    ";
        else if (c != '\r') line += c;
    }
    flush();
    return lines;
}

// The title as UTF-8 for _NET_WM_NAME (bytes above 127 taken as Latin-1).
std::string utf8_of(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

class Box {
public:
    Box(Display* dpy, const MessageBoxRequest& request) : dpy_(dpy), request_(request) {}

    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    ~Box()
    {
        if (grabbed_) XUngrabKeyboard(dpy_, CurrentTime);
        if (gc_ != nullptr) XFreeGC(dpy_, gc_);
        if (window_ != None && !window_destroyed_) XDestroyWindow(dpy_, window_);
        give_focus_back();
        if (!colours_.empty()) {
            XFreeColors(dpy_, DefaultColormap(dpy_, screen_), colours_.data(),
                        static_cast<int>(colours_.size()), 0);
        }
        XSync(dpy_, False);
    }

    BoxAnswer run()
    {
        make_window();
        XEvent event;
        while (!answered_) {
            if (!grabbed_ && mapped_ && drawn_ && XPending(dpy_) == 0) {
                // Another client may hold the keyboard for a while: try
                // again and again, each time a little later, and meanwhile
                // serve the box's events.
                const auto now = std::chrono::steady_clock::now();
                if (now >= next_grab_) {
                    try_grab();
                    if (grabbed_) continue;
                    next_grab_ = now + grab_interval_;
                    grab_interval_ = std::min(grab_interval_ * 2, longest_grab_interval);
                    if (XPending(dpy_) != 0) continue;
                }
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_grab_ - now);
                wait_for_events(static_cast<int>(std::max<int64_t>(wait.count(), 1)));
                continue;
            }
            XNextEvent(dpy_, &event);
            handle(event);
        }
        return answer_;
    }

private:
    // The keyboard grab is tried again after 10, 20, 40, 80 ms, then every
    // 100 ms for as long as the box is open.
    static constexpr std::chrono::milliseconds first_grab_interval{10};
    static constexpr std::chrono::milliseconds longest_grab_interval{100};

    unsigned long colour(unsigned short r, unsigned short g, unsigned short b, unsigned long fallback)
    {
        XColor c{};
        c.red = static_cast<unsigned short>(r * 257);
        c.green = static_cast<unsigned short>(g * 257);
        c.blue = static_cast<unsigned short>(b * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(dpy_, DefaultColormap(dpy_, screen_), &c) == 0) return fallback;
        colours_.push_back(c.pixel);
        return c.pixel;
    }

    void make_window()
    {
        screen_ = DefaultScreen(dpy_);
        const int screen_w = DisplayWidth(dpy_, screen_);
        const int screen_h = DisplayHeight(dpy_, screen_);
        const unsigned long black = BlackPixel(dpy_, screen_);
        const unsigned long white = WhitePixel(dpy_, screen_);
        text_bg_ = white;
        ink_ = black;
        strip_bg_ = colour(0xF0, 0xF0, 0xF0, white);
        face_ = colour(0xE1, 0xE1, 0xE1, white);
        face_pressed_ = colour(0xC4, 0xD8, 0xEE, white);
        edge_ = colour(0xAD, 0xAD, 0xAD, black);
        focus_edge_ = colour(0x00, 0x78, 0xD7, black);

        if (request_.buttons == BoxButtons::yes_no) {
            buttons_ = {{"Yes", BoxAnswer::yes}, {"No", BoxAnswer::no}};
            escape_answer_ = BoxAnswer::no;
        } else {
            buttons_ = {{"OK", BoxAnswer::ok}};
            escape_answer_ = BoxAnswer::ok;
        }

        const int widest_allowed = std::max(min_width, std::min(screen_w - 40, max_width));
        lines_ = layout_lines(request_.text,
                              static_cast<size_t>(std::max(8, (widest_allowed - 2 * text_left) / glyph_w)));
        size_t widest = 0;
        for (const std::string& line : lines_) widest = std::max(widest, line.size());
        const int n = static_cast<int>(buttons_.size());
        const int buttons_span = n * button_w + (n - 1) * button_gap + 2 * button_right;
        width_ = std::max({min_width, static_cast<int>(widest) * glyph_w + 2 * text_left, buttons_span});
        width_ = std::min(width_, widest_allowed);
        height_ = text_top + static_cast<int>(lines_.size()) * line_h - (line_h - glyph_h) +
                  text_bottom_gap + strip_h;
        int x = width_ - button_right - n * button_w - (n - 1) * button_gap;
        for (Button& b : buttons_) {
            b.x = x;
            b.y = height_ - strip_h + (strip_h - button_h) / 2;
            x += button_w + button_gap;
        }

        XSetWindowAttributes attributes{};
        attributes.background_pixel = strip_bg_;
        attributes.border_pixel = black;
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                                StructureNotifyMask;
        const int left = std::max(0, (screen_w - width_) / 2);
        const int top = std::max(0, (screen_h - height_) / 3);
        window_ = XCreateWindow(dpy_, RootWindow(dpy_, screen_), left, top, static_cast<unsigned>(width_),
                                static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);

        // Title, class, fixed size and position, input, close protocol.
        XStoreName(dpy_, window_, request_.title.c_str());
        const std::string utf8_title = utf8_of(request_.title);
        const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8_title.data()),
                        static_cast<int>(utf8_title.size()));
        XClassHint class_hint;
        char res_name[] = "message_box";
        char res_class[] = "MessageBox";
        class_hint.res_name = res_name;
        class_hint.res_class = res_class;
        XSetClassHint(dpy_, window_, &class_hint);
        XSizeHints size_hints{};
        size_hints.flags = PPosition | PSize | PMinSize | PMaxSize;
        size_hints.x = left;
        size_hints.y = top;
        size_hints.width = size_hints.min_width = size_hints.max_width = width_;
        size_hints.height = size_hints.min_height = size_hints.max_height = height_;
        XSetWMNormalHints(dpy_, window_, &size_hints);
        XWMHints wm_hints{};
        wm_hints.flags = InputHint | StateHint;
        wm_hints.input = True;
        wm_hints.initial_state = NormalState;
        XSetWMHints(dpy_, window_, &wm_hints);
        wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy_, window_, &wm_delete_, 1);

        // A modal dialog above the other windows.
        const Atom dialog = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
        const Atom states[2] = {XInternAtom(dpy_, "_NET_WM_STATE_ABOVE", False),
                                XInternAtom(dpy_, "_NET_WM_STATE_MODAL", False)};
        XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);

        gc_ = XCreateGC(dpy_, window_, 0, nullptr);
        int revert_to = 0;
        XGetInputFocus(dpy_, &previous_focus_, &revert_to);
        XMapRaised(dpy_, window_);
        XFlush(dpy_);
    }

    // Keyboard to the box once it is painted; then the focus, which also
    // tells an observer that the box is on screen and ready for keys.
    void try_grab()
    {
        if (XGrabKeyboard(dpy_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
            return;
        }
        grabbed_ = true;
        XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
        XFlush(dpy_);
    }

    // Asks the window manager to activate the window that had the focus
    // before the box, so that the user's next keys go where they went
    // before. Sent as a user's action (source 2): the answer was one, and
    // managers such as evilwm ignore the request from an application. A
    // request to the root window cannot fail, whatever became of that
    // window meanwhile.
    void give_focus_back()
    {
        const Window root = RootWindow(dpy_, screen_);
        if (previous_focus_ == None || previous_focus_ == PointerRoot || previous_focus_ == root) return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = previous_focus_;
        event.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;   // source: the user
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    void wait_for_events(int ms)
    {
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, ms);
    }

    void handle(const XEvent& event)
    {
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) {
                draw();
                drawn_ = true;
            }
            break;
        case MapNotify:
            mapped_ = true;
            break;
        case UnmapNotify:   // the grab ends with it; take it again when back
            mapped_ = false;
            drawn_ = false;
            grabbed_ = false;
            grab_interval_ = first_grab_interval;
            next_grab_ = {};
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                window_destroyed_ = true;
                answer(escape_answer_);
            }
            break;
        case ClientMessage:
            if (event.xclient.message_type == wm_protocols_ && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_) {
                answer(escape_answer_);
            }
            break;
        case KeyPress:
            key(event.xkey);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                pressed_ = button_at(event.xbutton.x, event.xbutton.y);
                if (pressed_ >= 0) focus_ = pressed_;
                draw();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressed_ >= 0) {
                const int released = button_at(event.xbutton.x, event.xbutton.y);
                const int was = pressed_;
                pressed_ = -1;
                if (released == was) answer(buttons_[static_cast<size_t>(was)].answer);
                else draw();
            }
            break;
        default:
            break;
        }
    }

    void key(XKeyEvent key_event)
    {
        const KeySym sym = XLookupKeysym(&key_event, 0);
        const int count = static_cast<int>(buttons_.size());
        const bool yes_no = request_.buttons == BoxButtons::yes_no;
        switch (sym) {
        case XK_y:
            if (yes_no) answer(BoxAnswer::yes);
            break;
        case XK_n:
            if (yes_no) answer(BoxAnswer::no);
            break;
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
            answer(buttons_[static_cast<size_t>(focus_)].answer);
            break;
        case XK_Escape:
            answer(escape_answer_);
            break;
        case XK_Tab:
        case XK_Right:
        case XK_Down:
            focus_ = (key_event.state & ShiftMask) != 0 && sym == XK_Tab ? (focus_ + count - 1) % count
                                                                        : (focus_ + 1) % count;
            draw();
            break;
        case XK_ISO_Left_Tab:
        case XK_Left:
        case XK_Up:
            focus_ = (focus_ + count - 1) % count;
            draw();
            break;
        default:
            break;
        }
    }

    int button_at(int x, int y) const
    {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if (x >= b.x && x < b.x + button_w && y >= b.y && y < b.y + button_h) return static_cast<int>(i);
        }
        return -1;
    }

    void answer(BoxAnswer a)
    {
        answer_ = a;
        answered_ = true;
    }

    // Draws the bytes with the font, set pixels only, left edge at x.
    void draw_text(int x, int y, const std::string& text)
    {
        std::vector<XRectangle> runs;
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* glyph = font_8x16[static_cast<unsigned char>(text[i])];
            const int left = x + static_cast<int>(i) * glyph_w;
            for (int row = 0; row < glyph_h; ++row) {
                const unsigned bits = glyph[row];
                for (int col = 0; col < glyph_w;) {
                    if ((bits & (0x80u >> col)) == 0) {
                        ++col;
                        continue;
                    }
                    int end = col;
                    while (end < glyph_w && (bits & (0x80u >> end)) != 0) ++end;
                    runs.push_back({static_cast<short>(left + col), static_cast<short>(y + row),
                                    static_cast<unsigned short>(end - col), 1});
                    col = end;
                }
            }
        }
        if (!runs.empty()) XFillRectangles(dpy_, window_, gc_, runs.data(), static_cast<int>(runs.size()));
    }

    void fill(unsigned long pixel, int x, int y, int w, int h)
    {
        XSetForeground(dpy_, gc_, pixel);
        XFillRectangle(dpy_, window_, gc_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }

    void frame(unsigned long pixel, int x, int y, int w, int h, int thickness)
    {
        fill(pixel, x, y, w, thickness);
        fill(pixel, x, y + h - thickness, w, thickness);
        fill(pixel, x, y, thickness, h);
        fill(pixel, x + w - thickness, y, thickness, h);
    }

    void draw()
    {
        const int text_area_h = height_ - strip_h;
        fill(text_bg_, 0, 0, width_, text_area_h);
        fill(strip_bg_, 0, text_area_h, width_, strip_h);
        XSetForeground(dpy_, gc_, ink_);
        for (size_t i = 0; i < lines_.size(); ++i) {
            draw_text(text_left, text_top + static_cast<int>(i) * line_h, lines_[i]);
        }
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            const bool focused = static_cast<int>(i) == focus_;
            fill(static_cast<int>(i) == pressed_ ? face_pressed_ : face_, b.x, b.y, button_w, button_h);
            frame(focused ? focus_edge_ : edge_, b.x, b.y, button_w, button_h, focused ? 2 : 1);
            const std::string label = b.label;
            XSetForeground(dpy_, gc_, ink_);
            draw_text(b.x + (button_w - static_cast<int>(label.size()) * glyph_w) / 2,
                      b.y + (button_h - glyph_h) / 2, label);
        }
        XFlush(dpy_);
    }

    Display* dpy_;
    const MessageBoxRequest& request_;
    int screen_ = 0;
    Window window_ = None;
    Window previous_focus_ = None;
    bool window_destroyed_ = false;
    GC gc_ = nullptr;
    std::vector<unsigned long> colours_;
    unsigned long text_bg_ = 0, strip_bg_ = 0, ink_ = 0, face_ = 0, face_pressed_ = 0, edge_ = 0,
                  focus_edge_ = 0;
    Atom wm_protocols_ = None;
    Atom wm_delete_ = None;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    int width_ = 0;
    int height_ = 0;
    int focus_ = 0;     // the default button is the first
    int pressed_ = -1;  // button under a held mouse button
    bool mapped_ = false;
    bool drawn_ = false;   // on screen (exposed) and painted
    bool grabbed_ = false;
    std::chrono::steady_clock::time_point next_grab_{};   // the first try comes at once
    std::chrono::milliseconds grab_interval_ = first_grab_interval;
    bool answered_ = false;
    BoxAnswer answer_ = BoxAnswer::ok;
    BoxAnswer escape_answer_ = BoxAnswer::ok;
};

}  // namespace

BoxAnswer show_desktop_message_box(const MessageBoxRequest& request)
{
    x11_threads_init();   // once per process, shared with the window
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return message_box_to_stderr(request);
    x11_box_connection_opened(dpy);
    BoxAnswer answer;
    {
        Box box(dpy, request);
        answer = box.run();
    }   // its last requests answered (XSync)
    x11_box_connection_closing(dpy);
    XCloseDisplay(dpy);
    return answer;
}
