// The window on X11 through freeglut and OpenGL, main thread only.
//
// The event loop is our own: it sleeps in poll() on the X connection and an
// eventfd that other threads write when a frame is complete or the title
// changed, and runs freeglut one step at a time (glutMainLoopEvent) when
// something came. No timer wakes it while
// nothing happens. When there is something new to show, the redraw takes
// the newest complete frame (frames.h), lets the window follow the
// frame's size and the aspect rule (presentation_rules.h), carries out a
// pending Alt+Enter change, and draws the frame as a texture: pixel for
// pixel when the client area has the frame's size, else stretched or
// letterboxed, on black. While the picture is paused the window keeps the
// picture of the moment the pause began: the frame on display is drawn
// again whenever the window must be repainted, and newer frames wait. Key
// presses become KeyEvents for post_key_down; the keys freeglut does not
// deliver are put in their place among them by x11_extra_keys. The close
// box only sets the close request: the window stays until the housekeeping
// thread ends the process.
//
// The double-buffered RGBA surface with a depth buffer is what the program
// asks of the display (without one it ends with exit code 1), and the
// OpenGL entry points are loaded through GLEW as the program always has
// (a failure shows the "Alert" box); the drawing itself needs neither.
//
// No C++ exception may cross freeglut's C callbacks: each callback catches
// everything.
#include "window_glut.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "backend.h"
#include "display_check.h"
#include "x11_event_filter.h"
#include "x11_display.h"
#include "x11_extra_keys.h"
#include "x11_full_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    WindowSizes sizes;   // client, previous client, frame, last set ratio
    // A size asked of the window and not yet reported. Only the report of
    // that size answers it: reports of other sizes on the way (the size of
    // full screen while leaving it) are not taken for the user's resizing.
    bool resize_outstanding = true;   // the start size, until it is reported
    Size resize_asked{start_width, start_height};
    Clock::time_point resize_asked_at = Clock::now();
    int resize_retries = 0;
    bool size_report_since_redraw = false;
    bool redraw_again = false;        // the last redraw asked for a resize or a mode change
    bool loop_asked = false;          // the redraw comes from our loop, not an expose
    bool window_gone = false;         // freeglut destroyed it (a close that got past the filter)
    // freeglut carries out a resize or a change of full screen at its next
    // step, not when it is asked: the loop takes that step before it sleeps.
    bool glut_work_deferred = false;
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
    std::string title;
    if (take_window_title(ws.applied_title_generation, title)) glutSetWindowTitle(title.c_str());
}

// ---------------------------------------------------------------------------
// Redraw.

// The screen's size, as the server last told it (no server request): no
// client area larger is asked for (window_sizing.h).
Size screen_size()
{
    return Size{glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)};
}

void ask_client_size(Size size, int retries = 0)
{
    size = fit_within(size, ws.sizes.screen);
    if (size == ws.sizes.client && retries == 0) return;   // no report would come
    glutReshapeWindow(size.w, size.h);
    ws.glut_work_deferred = true;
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
    glViewport(0, 0, ws.sizes.client.w, ws.sizes.client.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.sequence() != ws.uploaded_sequence) upload(frame);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, ws.sizes.client.w, ws.sizes.client.h, 0.0, -1.0, 1.0);   // rows from the top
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

// What the redraw rule (presentation_rules.h) looks at, as it is now.
RedrawInputs redraw_inputs(bool exposed, bool paused)
{
    const FrameBuffers& frames = presentation_frames();
    RedrawInputs in;
    in.exposed = exposed;
    in.frame_on_display = frames.on_display() != nullptr;
    in.newer_frame_complete = frames.newer_complete();
    in.picture_paused = paused;
    in.mode_change_pending = pending_presentation_mode() != mode_none;
    in.size_report_since_last = ws.size_report_since_redraw;
    in.asked_again = ws.redraw_again;
    in.resize_outstanding = resize_still_outstanding();
    return in;
}

void redraw(bool exposed)
{
    FrameBuffers& frames = presentation_frames();
    // While paused, the frame on display (the picture of the moment the pause
    // began) is drawn again and shown, for a server that does not keep a
    // covered window's pixels.
    const bool paused = picture_paused();
    const RedrawInputs in = redraw_inputs(exposed, paused);
    if (!redraw_needed(in)) return;
    ws.size_report_since_redraw = false;
    ws.redraw_again = false;

    const Frame* frame = paused ? frames.on_display() : frames.take_newest();
    if (frame == nullptr) return;   // nothing built yet: the client area stays as it is
    const Size fs{frame->width, frame->height};
    ws.sizes.screen = screen_size();

    // In the window, the window follows the frame.
    int32_t mode = presentation_mode();
    const int32_t pending = pending_presentation_mode();
    const int32_t scaling = window_scaling_mode();
    if (mode == mode_window && pending == mode_none && resize_still_outstanding()) {
        // The window has not answered the last resize yet: a size report that
        // came meanwhile waits for a later redraw (the event loop asks again
        // once the resize is answered or its time runs out), so the user's
        // last size is never lost.
        ws.size_report_since_redraw = ws.size_report_since_redraw || in.size_report_since_last;
    } else if (mode == mode_window && pending == mode_none) {
        const FollowDecision d = ws.sizes.follow(scaling, fs);
        if (d.kind != FollowDecision::keep) ask_client_size(d.size);
    } else if (ws.full_screen && pending == mode_none && !resize_still_outstanding()) {
        // Full screen made larger than the screen by another program.
        if (ws.sizes.client_beyond_screen()) ask_client_size(ws.sizes.screen);
    }

    // A pending Alt+Enter change, once the window has answered the last resize.
    if (pending != mode_none && !resize_still_outstanding()) {
        if (pending == mode_window && ws.full_screen) {
            leave_full_screen();
            ws.glut_work_deferred = true;
            ws.full_screen = false;
            ask_client_size(ws.sizes.frame, leave_full_screen_retries);
        } else if (pending != mode_window && !ws.full_screen) {
            enter_full_screen();
            ws.glut_work_deferred = true;
            ws.full_screen = true;
        }
        presentation_mode_applied(pending);
        mode = pending;
        ws.redraw_again = true;
    }

    // A client area larger than the screen (another program's doing, brought
    // back within the screen above) is not drawn into: the software renderer
    // would hold buffers of its size, gigabytes for the largest, and one
    // image of it overruns what one X request can carry.
    if (ws.sizes.client_beyond_screen()) return;
    const Destination dest = picture_destination(ws.sizes.client, fs, mode, scaling, full_screen_smoothing());
    draw(*frame, dest);
    glutSwapBuffers();
}

// ---------------------------------------------------------------------------
// Callbacks (main thread).

void on_display()
{
    try {
        const bool exposed = !ws.loop_asked || take_expose_seen();
        ws.loop_asked = false;
        redraw(exposed);
    } catch (...) {
    }
}

void on_reshape(int w, int h)
{
    ws.sizes.reported(Size{w, h});
    ws.size_report_since_redraw = true;
    if (!ws.resize_outstanding) return;
    if (ws.sizes.client == ws.resize_asked) {
        ws.resize_outstanding = false;
    } else if (ws.resize_retries > 0) {
        --ws.resize_retries;
        glutReshapeWindow(ws.resize_asked.w, ws.resize_asked.h);
        ws.glut_work_deferred = true;
        ws.resize_asked_at = Clock::now();
    }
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
        extra_keys_before_glut_key();   // a Pause pressed just before comes first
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
        extra_keys_before_glut_key();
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
    ws.window_gone = true;
    x11_window_made(0);   // its errors from now on are not another program's doing
    request_close();
}

// Another program destroyed the window (the event filter saw its
// DestroyNotify): nothing is left to draw into or to take keys from.
void on_window_destroyed()
{
    if (!ws.window_gone) x11_window_gone();
}

// ---------------------------------------------------------------------------
// The event loop.

// The window's wake-up from other threads: an eventfd. A waker writes it
// after the change it announces (a frame's tag stored with release, a
// title's generation bumped); the loop empties it before it looks at the
// frames and the title. A change made after that look leaves the eventfd
// readable, so the poll() that follows returns at once: no wake is lost.
// Made by run_window before the loop starts; a wake before it exists has
// nothing to wake.
std::atomic<int> wake_fd{-1};

void wake_main_thread()
{
    const int fd = wake_fd.load();
    if (fd < 0) return;
    const uint64_t one = 1;
    const ssize_t written = write(fd, &one, sizeof one);
    (void)written;   // the counter cannot overflow in practice; a failure leaves it readable
}

void empty_wake_fd(int fd)
{
    uint64_t count = 0;
    const ssize_t got = read(fd, &count, sizeof count);   // non-blocking
    (void)got;
}

// Something new to show: what redraw() would act on now, by the same rule.
bool redraw_wanted() { return redraw_needed(redraw_inputs(false, picture_paused())); }

// Milliseconds until a pending resize's time limit, -1 for none.
int poll_timeout_ms()
{
    if (!ws.resize_outstanding) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        ws.resize_asked_at + resize_answer_limit - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

[[noreturn]] void run_event_loop()
{
    Display* display = glXGetCurrentDisplay();
    const int wake = wake_fd.load();
    pollfd fds[2] = {};
    nfds_t count = 0;
    fds[count++] = pollfd{ConnectionNumber(display), POLLIN, 0};
    if (wake >= 0) fds[count++] = pollfd{wake, POLLIN, 0};
    for (;;) {
        if (wake >= 0) empty_wake_fd(wake);
        apply_title_if_changed();
        const bool asked = redraw_wanted();
        if (asked) {
            ws.loop_asked = true;
            glutPostRedisplay();
        }
        glutMainLoopEvent();   // the X events read so far, then the redraw
        extra_keys_after_glut_step();
        if (ws.window_gone) {
            // Nothing left to draw into: the housekeeping thread ends the
            // process.
            for (;;) pause();
        }
        // freeglut draws only a window that is on screen: a redraw it held
        // back comes with the Expose that shows the window again, so it is
        // not asked for again and again meanwhile.
        const bool held_back = asked && ws.loop_asked;
        if (ws.glut_work_deferred) {
            ws.glut_work_deferred = false;
            continue;
        }
        // A key that ended the pause, a size report or a new frame that came
        // meanwhile: look again before sleeping.
        if (XPending(display) > 0 || (!held_back && redraw_wanted())) continue;
        // Without the eventfd the frames are looked for every 16 ms.
        const int timeout = wake >= 0 ? poll_timeout_ms() : 16;
        poll(fds, count, timeout);
    }
}

const char* program_name(char** argv)
{
    if (argv == nullptr || argv[0] == nullptr) return "wave_winding";
    const char* name = argv[0];
    for (const char* p = argv[0]; *p != '\0'; ++p)
        if (*p == '/') name = p + 1;
    return name;
}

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
        end_if_a_connection_was_lost();
        std::fprintf(stderr, "%s: the display offers no double-buffered RGBA surface with a depth buffer\n",
                     name);
        return 1;
    }
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // The start size, within a screen smaller than it.
    ws.sizes.screen = screen_size();
    ws.resize_asked = fit_within(Size{start_width, start_height}, ws.sizes.screen);
    glutInitWindowSize(ws.resize_asked.w, ws.resize_asked.h);

    // A title set while the window is being made is picked up right after.
    std::string title;
    if (!take_window_title(ws.applied_title_generation, title)) title = "Untitled";
    ws.id = glutCreateWindow(title.c_str());
    x11_window_made(glXGetCurrentDrawable());
    start_up_done();
    apply_title_if_changed();

    install_event_filter(on_window_destroyed);
    extra_keys_install();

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
    wake_fd.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    run_event_loop();
}

}  // namespace

const WindowBackend& x11_window_backend()
{
    static const WindowBackend backend{run_window, wake_main_thread};
    return backend;
}
