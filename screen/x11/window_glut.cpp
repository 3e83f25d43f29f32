// The window on X11 through freeglut and OpenGL, main thread only.
//
// The redraw timer asks for a redraw about every 16 ms; the redraw takes the
// newest complete frame (presentation.h), lets the window follow the
// frame's size and the aspect rule (presentation_rules.h), carries out a
// pending Alt+Enter change, and draws the frame as a texture: pixel for
// pixel when the client area has the frame's size, else stretched or
// letterboxed, on black. While the picture is paused the buffers are not
// swapped. Key presses become KeyEvents for post_key_down; the keys freeglut
// does not deliver come through x11_extra_keys. The close box only sets
// close_request_flag: the window stays until the housekeeping thread ends
// the process.
//
// No C++ exception may cross freeglut's C callbacks: each callback catches
// everything.
#include "x11/window_glut.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "keys.h"
#include "platform.h"
#include "presentation.h"
#include "presentation_mode.h"
#include "presentation_rules.h"
#include "run_control.h"
#include "window_settings.h"
#include "x11/display_check.h"
#include "x11/x11_event_filter.h"
#include "x11/x11_display.h"
#include "x11/x11_extra_keys.h"

namespace {

using Clock = std::chrono::steady_clock;

// The redraw timer: it asks for a redraw, sleeps 4 ms on the main thread and
// arms itself again for the rest of a 60 Hz display frame, so a redraw is
// asked for about every 16 ms. The sleep gives the processor to the other
// threads before freeglut's loop runs the redraw; the first tick comes soon
// after the window is made.
constexpr int redraw_period_ms = 1000 / 60;
constexpr int redraw_timer_sleep_ms = 4;
constexpr int first_redraw_timer_ms = 8;

constexpr int start_width = 640;
constexpr int start_height = 400;
// A resize that the window system never grants (a maximised window, a size
// it refuses) holds the window's following and Alt+Enter up no longer than
// this.
constexpr auto resize_answer_limit = std::chrono::milliseconds(500);
// Leaving full screen, the window manager may restore the size from before
// full screen after our request: the request is repeated this often.
constexpr int leave_full_screen_retries = 3;

struct WindowState {
    int id = 0;
    Size client{start_width, start_height};
    Size previous_client{start_width, start_height};
    Size frame_size{start_width, start_height};
    float last_set_ratio = 1.6f;
    // A size asked of the window and not yet reported. Only the report of
    // that size answers it: reports of other sizes on the way (the size of
    // full screen while leaving it) are not taken for the user's resizing.
    bool resize_outstanding = true;   // the start size, until it is reported
    Size resize_asked{start_width, start_height};
    Clock::time_point resize_asked_at = Clock::now();
    int resize_retries = 0;
    bool size_report_since_redraw = false;
    bool redraw_again = false;        // a redraw must not skip (asked again, after a pause)
    bool timer_asked = false;         // the redraw comes from the timer, not an expose
    bool swap_skipped = false;        // the last drawing was not shown (paused)
    uint32_t applied_title_generation = 0;
    bool full_screen = false;
    GLuint texture = 0;
    Size texture_size{};
    uint64_t uploaded_sequence = 0;
};

WindowState ws;

// ---------------------------------------------------------------------------
// Title.

void apply_title_if_changed()
{
    const uint32_t generation = window_title_generation.load();
    if (generation == ws.applied_title_generation) return;
    ws.applied_title_generation = generation;
    const std::string title = window_title();
    glutSetWindowTitle(title.c_str());
}

// ---------------------------------------------------------------------------
// Redraw.

void ask_client_size(Size size, int retries = 0)
{
    if (size == ws.client && retries == 0) return;   // no report would come
    glutReshapeWindow(size.w, size.h);
    ws.resize_outstanding = true;
    ws.resize_asked = size;
    ws.resize_asked_at = Clock::now();
    ws.resize_retries = retries;
    ws.redraw_again = true;
}

bool resize_still_outstanding()
{
    if (ws.resize_outstanding && Clock::now() - ws.resize_asked_at > resize_answer_limit)
        ws.resize_outstanding = false;
    return ws.resize_outstanding;
}

void upload(const Frame& frame)
{
    if (ws.texture == 0) glGenTextures(1, &ws.texture);
    glBindTexture(GL_TEXTURE_2D, ws.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const Size size{frame.width, frame.height};
    if (size != ws.texture_size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.w, size.h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     frame.pixels.get());
        ws.texture_size = size;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.w, size.h, GL_BGRA, GL_UNSIGNED_BYTE,
                        frame.pixels.get());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ws.uploaded_sequence = frame.sequence();
}

void draw(const Frame& frame, const Destination& dest)
{
    glViewport(0, 0, ws.client.w, ws.client.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.sequence() != ws.uploaded_sequence) upload(frame);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, ws.client.w, ws.client.h, 0.0, -1.0, 1.0);   // rows from the top
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, ws.texture);
    const GLint filter = dest.filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const auto x0 = static_cast<GLfloat>(dest.x);
    const auto y0 = static_cast<GLfloat>(dest.y);
    const auto x1 = static_cast<GLfloat>(dest.x + dest.w);
    const auto y1 = static_cast<GLfloat>(dest.y + dest.h);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f); glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f); glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f); glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void redraw(bool exposed)
{
    FrameBuffers& frames = presentation_frames();
    const bool paused = (pause_flag.load() & 1) != 0;
    RedrawInputs in;
    in.newer_frame_complete = frames.newer_complete();
    in.mode_change_pending = pending_presentation_mode() != mode_none;
    in.size_report_since_last = ws.size_report_since_redraw;
    in.forced = exposed || ws.redraw_again || (ws.swap_skipped && !paused);
    if (!redraw_needed(in)) return;
    ws.size_report_since_redraw = false;
    ws.redraw_again = false;

    const Frame* frame = frames.take_newest();
    if (frame == nullptr) return;   // nothing built yet: the client area stays as it is
    const Size fs{frame->width, frame->height};

    // In the window, the window follows the frame.
    int32_t mode = presentation_mode();
    const int32_t pending = pending_presentation_mode();
    const int32_t scaling = window_scaling_mode();
    if (mode == mode_window && pending == mode_none && resize_still_outstanding()) {
        // The window has not answered the last resize yet: a size report that
        // came meanwhile waits for a later redraw (the next timer tick asks
        // again), so the user's last size is never lost.
        ws.size_report_since_redraw = ws.size_report_since_redraw || in.size_report_since_last;
    } else if (mode == mode_window && pending == mode_none) {
        const bool size_changed = fs != ws.frame_size;
        ws.frame_size = fs;
        const FollowDecision d =
            follow_frame(scaling, ws.previous_client, ws.client, fs, ws.last_set_ratio, size_changed);
        if (d.kind == FollowDecision::aspect_resize) {
            ws.last_set_ratio = size_ratio(d.size);
            ask_client_size(d.size);
        } else if (d.kind == FollowDecision::frame_resize) {
            ask_client_size(d.size);
        }
    }

    // A pending Alt+Enter change, once the window has answered the last resize.
    if (pending != mode_none && !resize_still_outstanding()) {
        if (pending == mode_window && ws.full_screen) {
            glutLeaveFullScreen();
            ws.full_screen = false;
            ask_client_size(ws.frame_size, leave_full_screen_retries);
        } else if (pending != mode_window && !ws.full_screen) {
            glutFullScreen();
            ws.full_screen = true;
        }
        presentation_mode_applied(pending);
        mode = pending;
        ws.redraw_again = true;
    }

    const Destination dest = picture_destination(ws.client, fs, mode, scaling, full_screen_smoothing());
    draw(*frame, dest);
    if (paused) {
        ws.swap_skipped = true;   // the window keeps the picture from before the pause
    } else {
        glutSwapBuffers();
        ws.swap_skipped = false;
    }
}

// ---------------------------------------------------------------------------
// Callbacks (main thread).

void on_display()
{
    try {
        const bool exposed = !ws.timer_asked || take_expose_seen();
        ws.timer_asked = false;
        redraw(exposed);
    } catch (...) {
    }
}

void on_reshape(int w, int h)
{
    ws.previous_client = ws.client;
    ws.client = Size{w, h};
    ws.size_report_since_redraw = true;
    if (!ws.resize_outstanding) return;
    if (ws.client == ws.resize_asked) {
        ws.resize_outstanding = false;
    } else if (ws.resize_retries > 0) {
        --ws.resize_retries;
        glutReshapeWindow(ws.resize_asked.w, ws.resize_asked.h);
        ws.resize_asked_at = Clock::now();
    }
}

void on_timer(int)
{
    try {
        extra_keys_poll();
        apply_title_if_changed();
        ws.timer_asked = true;
        glutPostRedisplay();
        std::this_thread::sleep_for(std::chrono::milliseconds(redraw_timer_sleep_ms));
    } catch (...) {
    }
    glutTimerFunc(redraw_period_ms - redraw_timer_sleep_ms, on_timer, 0);
}

void set_modifiers(KeyEvent& e)
{
    const int mods = glutGetModifiers();   // Num Lock adds a bit of its own: masked away
    e.shift = (mods & GLUT_ACTIVE_SHIFT) != 0;
    e.ctrl = (mods & GLUT_ACTIVE_CTRL) != 0;
    e.alt = (mods & GLUT_ACTIVE_ALT) != 0;
}

void on_keyboard(unsigned char key, int, int)
{
    try {
        extra_keys_poll();   // a Pause pressed just before comes first
        KeyEvent e;
        e.character = key;
        set_modifiers(e);
        post_key_down(e);
    } catch (...) {
    }
}

Key key_of_special(int code)
{
    switch (code) {
    case GLUT_KEY_F1: return Key::f1;
    case GLUT_KEY_F2: return Key::f2;
    case GLUT_KEY_F3: return Key::f3;
    case GLUT_KEY_F4: return Key::f4;
    case GLUT_KEY_F5: return Key::f5;
    case GLUT_KEY_F6: return Key::f6;
    case GLUT_KEY_F7: return Key::f7;
    case GLUT_KEY_F8: return Key::f8;
    case GLUT_KEY_F9: return Key::f9;
    case GLUT_KEY_F10: return Key::f10;
    case GLUT_KEY_F11: return Key::f11;
    case GLUT_KEY_F12: return Key::f12;
    case GLUT_KEY_LEFT: return Key::left;
    case GLUT_KEY_UP: return Key::up;
    case GLUT_KEY_RIGHT: return Key::right;
    case GLUT_KEY_DOWN: return Key::down;
    case GLUT_KEY_PAGE_UP: return Key::page_up;
    case GLUT_KEY_PAGE_DOWN: return Key::page_down;
    case GLUT_KEY_HOME: return Key::home;
    case GLUT_KEY_END: return Key::end;
    case GLUT_KEY_INSERT: return Key::insert;
    case GLUT_KEY_DELETE: return Key::del;
    case GLUT_KEY_NUM_LOCK: return Key::num_lock;
    case GLUT_KEY_SHIFT_L: case GLUT_KEY_SHIFT_R: return Key::shift;
    case GLUT_KEY_CTRL_L: case GLUT_KEY_CTRL_R: return Key::ctrl;
    case GLUT_KEY_ALT_L: case GLUT_KEY_ALT_R: return Key::alt;
    default: return Key::none;
    }
}

void on_special(int code, int, int)
{
    try {
        extra_keys_poll();
        KeyEvent e;
        e.key = key_of_special(code);
        set_modifiers(e);
        // Keys without a meaning here still end a pause.
        post_key_down(e);
    } catch (...) {
    }
}

void on_close()
{
    // Reached only if the close message got past the filter; freeglut then
    // destroys the window, and the process ends all the same.
    close_request_flag.fetch_or(1);
}

[[noreturn]] void wait_for_the_end()
{
    // The housekeeping thread ends the process.
    close_request_flag.fetch_or(1);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

const char* program_name(char** argv)
{
    if (argv == nullptr || argv[0] == nullptr) return "wave_winding";
    const char* name = argv[0];
    for (const char* p = argv[0]; *p != '\0'; ++p)
        if (*p == '/') name = p + 1;
    return name;
}

}  // namespace

int run_window(int argc, char** argv)
{
    x11_threads_init();
    const char* name = program_name(argv);
    // freeglut ends the process on its own (exit() under the running
    // threads) when the display cannot serve it: look first, to say so in
    // our own words, and take over its fatal errors for what remains.
    if (!display_offers_opengl(name)) return 1;
    take_glut_errors();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) {
        std::fprintf(stderr, "%s: the display offers no double-buffered RGBA surface with a depth buffer\n",
                     name);
        return 1;
    }
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitWindowSize(start_width, start_height);

    // A title set while the window is being made is picked up right after.
    ws.applied_title_generation = window_title_generation.load();
    const std::string title = ws.applied_title_generation != 0 ? window_title() : std::string("Untitled");
    ws.id = glutCreateWindow(title.c_str());
    start_up_done();
    apply_title_if_changed();

    install_event_filter();
    extra_keys_open(static_cast<unsigned long>(glXGetCurrentDrawable()));

    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        const auto* text = reinterpret_cast<const char*>(glewGetErrorString(glew));
        platform().message_box({"Alert", text != nullptr ? text : "OpenGL entry points not loaded", BoxButtons::ok});
    }

    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutCloseFunc(on_close);
    glutTimerFunc(first_redraw_timer_ms, on_timer, 0);
    glutMainLoop();
    wait_for_the_end();
}
