// Lines 276-317: the segment of the current step, from drawing point
// loop_index to loop_index + 1, in every wrap copy. A segment is solid when
// its direction agrees with its pass (forward and rising, return and
// falling) and dashed otherwise. A segment within one slot is a conductor:
// it also gets an arrow head in the arrow row and a current mark below the
// field, a cross for a rising conductor and a dot for a falling one, in the
// row y 335 when it is solid and y 345 when it is dashed.
#include "routine/drawing.h"
#include "routine/page_setup.h"
#include "point_position.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

namespace {

// The dash of the segments against the pass, passed sign-extended.
constexpr int32_t dash_style = static_cast<int16_t>(0xFF00);
// dash_style is 0xFF00 sign-extended, which is -256. solid_flags leaves out style_given, so the
// style argument 0 is not applied; dashed_flags gives it.
constexpr uint32_t solid_flags = first_point_given | colour_given;
constexpr uint32_t dashed_flags = first_point_given | colour_given | style_given;

}  // namespace

void segment_drawing()
{
    // Colour 11 becomes the foreground, but every line and circle below passes phase_colour() with
    // its colour flag given.
    set_colors(11, 0, 0, foreground_given);  check(276);
    // The arrow heads span y 140 to 143.
    arrow_y = store(X(140));  check(278);
    // This is the same copy loop as the terminals: wrap_index runs from 0 to m, and each copy is
    // shifted left by Z slot widths.
    for (ForLoop copy(279, copy_counter, X(slots_per_pole_phase) + 1); copy.next();) {
        wrap_index = store(X(copy_counter) - 1);  check(280);
        // A pass of 1 is forward, and any other value, 0 included, takes the return branch. Since
        // y is level * level_height, a level that falls from point i to i + 1 gives a segment
        // whose y shrinks.
        if (IF(281, X(point_pass(X(loop_index))) == 1)) {
            // Forward pass.
            if (IF(282, X(point_level(X(loop_index))) > X(point_level(X(loop_index) + 1)))) {
                // Line ends are rounded once to float, while the circle centres below take point_x
                // rounded to double.
                draw_line_or_box(store(point_x(X(loop_index))), store(point_y(X(loop_index))), store(point_x(X(loop_index) + 1)), store(point_y(X(loop_index) + 1)), phase_colour(), 0, 0, solid_flags);  check(283);
                // Equal slot positions make a vertical segment, the conductor that gets an arrow
                // and a current mark.
                if (IF(284, X(point_slot(X(loop_index))) == X(point_slot(X(loop_index) + 1)))) {
                    // Strokes from (x - 3, 143) and (x + 3, 143) meet at (x, 140), a head toward
                    // smaller y. Each branch with a falling level uses this head, in either pass.
                    draw_line_or_box(store(point_x(X(loop_index)) - 3), store(X(arrow_y) + 3), store(point_x(X(loop_index))), arrow_y, phase_colour(), 0, 0, solid_flags);  check(285);
                    draw_line_or_box(store(point_x(X(loop_index))), arrow_y, store(point_x(X(loop_index)) + 3), store(X(arrow_y) + 3), phase_colour(), 0, 0, solid_flags);  check(286);
                    // The cross mark is a circle of radius 5 at y 335 with two diagonals spanning
                    // x ± 2 and y 333 to 337.
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 335, 5, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(287);
                    draw_line_or_box(store(point_x(X(loop_index)) - 2), 337, store(point_x(X(loop_index)) + 2), 333, phase_colour(), 0, 0, solid_flags);  check(288);
                    draw_line_or_box(store(point_x(X(loop_index)) - 2), 333, store(point_x(X(loop_index)) + 2), 337, phase_colour(), 0, 0, solid_flags);  check(289);
                }
            } else {
                draw_line_or_box(store(point_x(X(loop_index))), store(point_y(X(loop_index))), store(point_x(X(loop_index) + 1)), store(point_y(X(loop_index) + 1)), phase_colour(), 0, dash_style, dashed_flags);  check(293);
                if (IF(294, X(point_slot(X(loop_index))) == X(point_slot(X(loop_index) + 1)))) {
                    // Here the strokes meet at (x, 143), a head toward larger y, as in each branch
                    // where the level does not fall.
                    draw_line_or_box(store(point_x(X(loop_index)) - 3), arrow_y, store(point_x(X(loop_index))), store(X(arrow_y) + 3), phase_colour(), 0, 0, solid_flags);  check(295);
                    draw_line_or_box(store(point_x(X(loop_index))), store(X(arrow_y) + 3), store(point_x(X(loop_index)) + 3), arrow_y, phase_colour(), 0, 0, solid_flags);  check(296);
                    // The dot mark is two circles, of radius 5 and 1, at y 345 in the dashed row.
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 345, 5, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(297);
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 345, 1, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(298);
                }
            }
        } else {
            // Return pass.
            if (IF(302, X(point_level(X(loop_index))) > X(point_level(X(loop_index) + 1)))) {
                // A return pass with a falling level is dashed, and its cross goes in row 345,
                // spanning y 343 to 347.
                draw_line_or_box(store(point_x(X(loop_index))), store(point_y(X(loop_index))), store(point_x(X(loop_index) + 1)), store(point_y(X(loop_index) + 1)), phase_colour(), 0, dash_style, dashed_flags);  check(303);
                if (IF(304, X(point_slot(X(loop_index))) == X(point_slot(X(loop_index) + 1)))) {
                    draw_line_or_box(store(point_x(X(loop_index)) - 3), store(X(arrow_y) + 3), store(point_x(X(loop_index))), arrow_y, phase_colour(), 0, 0, solid_flags);  check(305);
                    draw_line_or_box(store(point_x(X(loop_index))), arrow_y, store(point_x(X(loop_index)) + 3), store(X(arrow_y) + 3), phase_colour(), 0, 0, solid_flags);  check(306);
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 345, 5, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(307);
                    draw_line_or_box(store(point_x(X(loop_index)) - 2), 347, store(point_x(X(loop_index)) + 2), 343, phase_colour(), 0, 0, solid_flags);  check(308);
                    draw_line_or_box(store(point_x(X(loop_index)) - 2), 343, store(point_x(X(loop_index)) + 2), 347, phase_colour(), 0, 0, solid_flags);  check(309);
                }
            } else {
                // A return pass whose level does not fall is solid, with its dot in row 335.
                draw_line_or_box(store(point_x(X(loop_index))), store(point_y(X(loop_index))), store(point_x(X(loop_index) + 1)), store(point_y(X(loop_index) + 1)), phase_colour(), 0, 0, solid_flags);  check(312);
                if (IF(313, X(point_slot(X(loop_index))) == X(point_slot(X(loop_index) + 1)))) {
                    draw_line_or_box(store(point_x(X(loop_index)) - 3), arrow_y, store(point_x(X(loop_index))), store(X(arrow_y) + 3), phase_colour(), 0, 0, solid_flags);  check(314);
                    draw_line_or_box(store(point_x(X(loop_index))), store(X(arrow_y) + 3), store(point_x(X(loop_index)) + 3), arrow_y, phase_colour(), 0, 0, solid_flags);  check(315);
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 335, 5, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(316);
                    draw_circle(static_cast<double>(point_x(X(loop_index))), 335, 1, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(317);
                }
            }
        }
    }
}

}  // namespace winding
