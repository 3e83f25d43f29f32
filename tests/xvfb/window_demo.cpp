// A small routine on the real runtime and window, for the end-to-end test of
// the window: it sets mode 9, its title and the scaling as the program does,
// paints a picture that uses every colour and the page's last row and
// column, writes the page as PNG (argument 1) and then prints every key it
// reads, one line per key ("key" and the decimal codes), until the window
// is closed.
//
//   window_demo [PAGE_PNG [MODE_DELAY_MS]]
//
// With a mode delay the title is set first and the start screen stays that
// long before mode 9 is set, so that a test can see the window at its start
// size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "step_delay.h"
#include "keys.h"
#include "page.h"
#include "png_file.h"
#include "run_control.h"
#include "runtime.h"
#include "text.h"
#include "text_values.h"
#include "window_settings.h"
#include "desktop_platform.h"
#include "window_glut.h"
#include "x11_display.h"

namespace {

std::string png_path;
double mode_delay_seconds = 0;

void paint_picture()
{
    Page& page = current_page();
    // Sixteen bands of the sixteen colours, a frame on the outermost pixels,
    // a diagonal and a checkerboard patch (which filtering would blur).
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) page.set(x, y, (x / 40) & 15);
    for (int x = 0; x < page.width; ++x) {
        page.set(x, 0, 15);
        page.set(x, page.height - 1, 14);
    }
    for (int y = 0; y < page.height; ++y) {
        page.set(0, y, 13);
        page.set(page.width - 1, y, 12);
    }
    for (int i = 0; i < page.height; ++i) page.set(i + 100, i, 15);
    for (int y = 200; y < 240; ++y)
        for (int x = 500; x < 540; ++x) page.set(x, y, ((x + y) & 1) != 0 ? 15 : 0);
}

void demo_routine()
{
    const size_t mark = temp_string_mark();
    if (mode_delay_seconds > 0) {
        set_window_title(temp_string_from_cstr("WINDOW DEMO"));
        delay_seconds(mode_delay_seconds);
    }
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_window_scaling(0, 2);
    set_window_title(temp_string_from_cstr("WINDOW DEMO"));
    set_colors(3, 8, 0, 3);   // background entry: dark blue
    paint_picture();
    set_text_cursor(2, 3, 0, 0, 0, 3);
    print_text(temp_string_from_cstr("window demo"), 0);
    release_temp_strings(mark, 0);
    if (!png_path.empty() && !write_page_png(current_page(), png_path))
        std::fprintf(stderr, "window_demo: cannot write %s\n", png_path.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const Text* key = read_key_nowait();
        if (key->length() > 0) {
            std::printf("key");
            for (const char c : key->bytes) std::printf(" %d", static_cast<unsigned char>(c));
            std::printf("\n");
            std::fflush(stdout);
        }
        release_temp_strings(mark, 0);
        statement_check(1);
        delay_seconds(0.01);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    x11_threads_init();
    set_platform(&desktop_platform());
    if (argc > 1) png_path = argv[1];
    if (argc > 2) mode_delay_seconds = std::atof(argv[2]) / 1000.0;
    return runtime_main(argc, argv, demo_routine, x11_window_backend());
}
