// Lines 1-50: screen mode 9, the window's scaling and title, the credits
// line, the speed help line and the emblem in the top left corner.
#include <cstring>

#include "routine/drawing.h"
#include "routine/page_setup.h"
#include "routine/text_output.h"
#include "routine/window.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

namespace {

constexpr char window_title_text[] = "SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING";
// 71 characters, the first nine of them spaces.
constexpr char credits_line[] = "         Three-phase wave windings drawn slot by slot: teaching program";
constexpr char help_line[] = " Change speed: for 2 x speed press (+), for 0,5 x speed press (-) ";

// The asserts pin the three texts to 44, 71 and 66 characters. The title's length is passed as
// sizeof minus the terminator, so a text of another length stops the build until its count is
// updated.
static_assert(sizeof window_title_text - 1 == 44);
static_assert(sizeof credits_line - 1 == 71);
static_assert(sizeof help_line - 1 == 66);

// The dashed verticals of the arch, passed sign-extended to 32 bits.
constexpr int32_t dotted_style = static_cast<int16_t>(0x8888);
// The emblem's lines: solid, in the foreground colour (the colour and style
// arguments, 0, are not given); its circles likewise.
constexpr uint32_t foreground_line_flags = first_point_given;
// With no flag given, the circles take the foreground colour in force, 15.
constexpr uint32_t foreground_circle_flags = 0;
// The dashed verticals: colour and style given.
constexpr uint32_t dotted_line_flags = first_point_given | colour_given | style_given;

}  // namespace

void startup_screen()
{
    set_screen_mode(9, 0, 0, 0, 0, mode_given);  check(1);
    check(3);
    set_window_scaling(0, 2);  check(5);
    // The title text is a temporary, released right after the call.
    set_window_title(temp_string_from_bytes(window_title_text, static_cast<int32_t>(sizeof window_title_text - 1))); release_temp_strings(temp_mark, 0);  check(8);

    // The credits go on row 1 in colour 3 and the help line on row 2 from column 8 in colour 14.
    // Colour 15 on 8 is then set for the emblem.
    set_text_cursor(1, 1, 0, 0, 0, row_given | column_given);  check(11);
    set_colors(3, 8, 0, foreground_given | background_given);  check(12);
    print_statement({text_item(credits_line)}, Ending::line_end);  check(13);
    set_colors(14, 8, 0, foreground_given | background_given);  check(15);
    set_text_cursor(2, 8, 0, 0, 0, row_given | column_given);  check(16);
    print_statement({text_item(help_line)}, Ending::line_end);  check(17);
    set_colors(15, 8, 0, foreground_given | background_given);  check(20);

    // The wave-shaped stroke.
    loop_index = store(X(-10));  check(23);
    // loop_index serves here as the x offset -10, so the stroke passes through x 5, 10, 14, 19 and
    // 23 with y between 1 and 19. The step loop later gives loop_index new values.
    draw_line_or_box(store(X(loop_index) + 15), 15, store(X(loop_index) + 15), 5, 0, 0, 0, foreground_line_flags);  check(24);
    draw_line_or_box(store(X(loop_index) + 15), 5, store(X(loop_index) + 20), 1, 0, 0, 0, foreground_line_flags);  check(25);
    draw_line_or_box(store(X(loop_index) + 20), 1, store(X(loop_index) + 24), 5, 0, 0, 0, foreground_line_flags);  check(26);
    draw_line_or_box(store(X(loop_index) + 24), 5, store(X(loop_index) + 24), 15, 0, 0, 0, foreground_line_flags);  check(27);
    draw_line_or_box(store(X(loop_index) + 24), 15, store(X(loop_index) + 29), 19, 0, 0, 0, foreground_line_flags);  check(28);
    draw_line_or_box(store(X(loop_index) + 29), 19, store(X(loop_index) + 33), 15, 0, 0, 0, foreground_line_flags);  check(29);
    draw_line_or_box(store(X(loop_index) + 33), 15, store(X(loop_index) + 33), 5, 0, 0, 0, foreground_line_flags);  check(30);

    // The U-shaped outline with two circles inside.
    aux_index = store(X(27));  check(33);
    // With aux_index at 27, the outline spans x 28 to 40 and y 3 to 17, and the two circles of
    // radius 3 sit at x 34, y 13 and y 7.
    draw_line_or_box(store(X(aux_index) + 1), 3, store(X(aux_index) + 3), 3, 0, 0, 0, foreground_line_flags);  check(34);
    draw_line_or_box(store(X(aux_index) + 3), 3, store(X(aux_index) + 3), 17, 0, 0, 0, foreground_line_flags);  check(35);
    draw_line_or_box(store(X(aux_index) + 3), 17, store(X(aux_index) + 11), 17, 0, 0, 0, foreground_line_flags);  check(36);
    draw_line_or_box(store(X(aux_index) + 11), 17, store(X(aux_index) + 11), 3, 0, 0, 0, foreground_line_flags);  check(37);
    draw_line_or_box(store(X(aux_index) + 11), 3, store(X(aux_index) + 13), 3, 0, 0, 0, foreground_line_flags);  check(38);
    draw_circle(static_cast<double>(X(aux_index) + 7), 13, 3, 0, 0, 0, 0, foreground_circle_flags);  check(39);
    draw_circle(static_cast<double>(X(aux_index) + 7), 7, 3, 0, 0, 0, 0, foreground_circle_flags);  check(40);

    // The pointed arch over two dashed verticals.
    aux_index = store(X(15));  check(44);
    // With aux_index at 15, the dashed verticals stand at x 45 and 55 from y 18 to 0 in colour 15.
    // Their style, 0x8888 sign-extended, is a negative 32-bit value.
    draw_line_or_box(store(X(aux_index) + 30), 18, store(X(aux_index) + 30), 0, 15, 0, dotted_style, dotted_line_flags);  check(45);
    draw_line_or_box(store(X(aux_index) + 40), 18, store(X(aux_index) + 40), 0, 15, 0, dotted_style, dotted_line_flags);  check(46);
    // The arch rises at x 45 from y 15 to 5, meets the apex (50, 1), and comes down at x 55 from y
    // 5 to 15.
    draw_line_or_box(store(X(aux_index) + 30), 15, store(X(aux_index) + 30), 5, 0, 0, 0, foreground_line_flags);  check(47);
    draw_line_or_box(store(X(aux_index) + 30), 5, store(X(aux_index) + 35), 1, 0, 0, 0, foreground_line_flags);  check(48);
    draw_line_or_box(store(X(aux_index) + 35), 1, store(X(aux_index) + 40), 5, 0, 0, 0, foreground_line_flags);  check(49);
    draw_line_or_box(store(X(aux_index) + 40), 5, store(X(aux_index) + 40), 15, 0, 0, 0, foreground_line_flags);  check(50);
}

}  // namespace winding
