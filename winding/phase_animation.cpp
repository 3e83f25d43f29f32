// Lines 193-272: the three phases, each drawn in its colour one segment per
// step. Every step takes at most one key ("-" doubles the wait, "+" halves
// it), waits, draws the terminals (a circle and its label) in every wrap
// copy at the first and the last step, and then the step's segment.
#include "routine/delay.h"
#include "routine/drawing.h"
#include "routine/keyboard.h"
#include "routine/page_setup.h"
#include "routine/text_output.h"
#include "point_position.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

// Lines 200-206: the bottom levels of phase 2 (end base 3.99999, apex base
// 4), as lines 93-100 set those of phase 1 but without line 97: the
// offset_unit of phase 1 stays.
void set_bottom_levels_phase2()
{
    // offset_counter starts at -1 so that the increment at the top of the loop gives connection 1
    // the offset 0.
    offset_counter = store(X(-1));  check(200);
    // connection_index runs from 1 to slots_per_pole_phase * pole_count - 1, with the bound taken
    // once. With m = 2 and p' = 4 the bound is 7, so connections 1 to 7 are set.
    for (ForLoop connection(201, connection_index, X(slots_per_pole_phase) * pole_count - 1); connection.next();) {
        offset_counter = store(X(offset_counter) + 1);  check(202);
        // At the middle connection the counter takes one extra step. With m * p' = 8 the test is
        // connection_index == 5, so connections 1 to 7 get 0, 1, 2, 3, 5, 6, 7. When m * p' is
        // odd, the right side ends in a half and the test never holds.
        if (IF(203, X(connection_index) == X(slots_per_pole_phase) * pole_count / 2 + 1)) {
            offset_counter = store(X(offset_counter) + 1);  check(203);
        }
        // Connection k sets points 6k - 1, 6k and 6k + 1, ends at 3.99999 and middle at 4. Each
        // also gets 2 * offset_unit * offset_counter / pole_count, rounded once. Each subscript is
        // tested first, so 6k + 1 must stay within 1000; k = 7 reaches 43.
        point_level.set(X(connection_index) * 6 - 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 3.99999; });  check(204);
        point_level.set(X(connection_index) * 6, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 4.0f; });  check(205);
        point_level.set(X(connection_index) * 6 + 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 3.99999; });  check(206);
    }
}

// Lines 211-217: the bottom levels of phase 3 (end base 4.49999, apex base
// 4.5), likewise.
void set_bottom_levels_phase3()
{
    offset_counter = store(X(-1));  check(211);
    for (ForLoop connection(212, connection_index, X(slots_per_pole_phase) * pole_count - 1); connection.next();) {
        offset_counter = store(X(offset_counter) + 1);  check(213);
        if (IF(214, X(connection_index) == X(slots_per_pole_phase) * pole_count / 2 + 1)) {
            offset_counter = store(X(offset_counter) + 1);  check(214);
        }
        point_level.set(X(connection_index) * 6 - 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 4.49999; });  check(215);
        point_level.set(X(connection_index) * 6, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 4.5f; });  check(216);
        point_level.set(X(connection_index) * 6 + 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 4.49999; });  check(217);
    }
}

void phase_animation()
{
    // phase held 3 as a divisor and now counts the phases 1 to 3, then ends at 4. phase_offset
    // moves each phase right by (phase - 1) * 2 * m slot widths, for example 2 * 2 * 580/24 ≈ 96.7
    // pixels for phase 2 with Z = 24.
    for (ForLoop phase_loop(193, phase, X(3)); phase_loop.next();) {
        if (IF(194, X(phase) == 1)) {
            phase_color = store(X(15));  check(195);
        }
        // The colour also tags the phase: the terminal blocks compare phase_color with 15, 12 and
        // 9 to pick the U, V or W label.
        if (IF(198, X(phase) == 2)) {
            phase_color = store(X(12));  check(199);
            set_bottom_levels_phase2();
        }
        if (IF(209, X(phase) == 3)) {
            phase_color = store(X(9));  check(210);
            set_bottom_levels_phase3();
        }

        // loop_index runs from 1 to 2Z - 2, and each step joins point loop_index to loop_index +
        // 1. Z = 24 gives 46 steps over points 1 to 47.
        for (ForLoop step(222, loop_index, X(slot_count) + slot_count - 2); step.next();) {
            assign_string(last_key, read_key_nowait()); release_temp_strings(temp_mark, 0);  check(224);
            // Codes 45 and 43 are "-" and "+". Only one key is read per step, so at most one of
            // the two tests holds. From the start value 1, "-" gives 2, 4, ... seconds and "+"
            // gives 0.5, 0.25, ...
            if (IF(225, release_temp_strings(temp_mark, strings_equal(last_key, one_char_string(45))) != 0)) { step_delay = store(X(step_delay) * 2);  check(225); }
            if (IF(226, release_temp_strings(temp_mark, strings_equal(last_key, one_char_string(43))) != 0)) { step_delay = store(X(step_delay) / 2);  check(226); }
            delay_seconds(static_cast<double>(step_delay));  check(228);

            // wrap_index runs from 0 to m, and point_x moves each copy left by Z slot widths,
            // which is about 580 pixels.
            for (ForLoop copy(232, copy_counter, X(slots_per_pole_phase) + 1); copy.next();) {
                wrap_index = store(X(copy_counter) - 1);  check(233);

                // The start terminal, at drawing point 1.
                if (IF(234, X(loop_index) == 1)) {
                    draw_circle(static_cast<double>(point_x(X(1))), static_cast<double>(point_y(X(1))), 3.0, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(235);
                    // The pixel x becomes a text column through 79 / 640, and the level becomes a
                    // row through level_height * 24 / 340. x = 116.67 gives column 14, and level 4
                    // gives 240 * 24 / 340 ≈ 16.9, which is row 17.
                    label_column = store(X(round_to_int16(static_cast<double>(point_x(X(1)) * 79 / 640))));  check(236);
                    label_row = store(X(round_to_int16(static_cast<double>(X(point_level(X(1))) * level_height * 24 / 340))));  check(237);
                    // A column at or below 0 or above 77 gets the circle but no label. This keeps
                    // the cursor column label_column + 2 at most 79.
                    if (IF(238, (X(label_column) <= 0) | (X(label_column) > 77))) goto label_1966;
                    set_text_cursor(static_cast<int32_t>(round_to_int64(X(label_row))), static_cast<int32_t>(round_to_int64(X(label_column) + 2)), 0, 0, 0, row_given | column_given);  check(239);
                    if (IF(240, X(phase_color) == 15)) {
                        set_colors(15, 0, 0, foreground_given);  check(241);
                        print_statement({text_item("U1")}, Ending::line_end);  check(242);
                    }
                    if (IF(244, X(phase_color) == 12)) {
                        set_colors(12, 0, 0, foreground_given);  check(245);
                        print_statement({text_item("V1")}, Ending::line_end);  check(246);
                    }
                    if (IF(248, X(phase_color) == 9)) {
                        set_colors(9, 0, 0, foreground_given);  check(249);
                        print_statement({text_item("W1")}, Ending::line_end);  check(250);
                    }
                label_1966:
                    check(252);
                }

                // The end terminal, at drawing point loop_index + 1.
                if (IF(254, X(loop_index) == X(slot_count) * 2 - 2)) {
                    draw_circle(static_cast<double>(point_x(X(loop_index) + 1)), static_cast<double>(point_y(X(loop_index) + 1)), 3.0, phase_colour(), 0.0, 0.0, 0.0, circle_colour_given);  check(255);
                    label_column = store(X(round_to_int16(static_cast<double>(point_x(X(loop_index) + 1) * 79 / 640))));  check(256);
                    label_row = store(X(round_to_int16(static_cast<double>(X(point_level(X(1))) * level_height * 24 / 340))));  check(257);
                    if (IF(258, (X(label_column) <= 0) | (X(label_column) > 77))) goto label_1967;
                    set_text_cursor(static_cast<int32_t>(round_to_int64(X(label_row))), static_cast<int32_t>(round_to_int64(X(label_column) + 2)), 0, 0, 0, row_given | column_given);  check(259);
                    if (IF(260, X(phase_color) == 15)) {
                        set_colors(15, 0, 0, foreground_given);  check(261);
                        print_statement({text_item("U2")}, Ending::line_end);  check(262);
                    }
                    if (IF(264, X(phase_color) == 12)) {
                        set_colors(12, 0, 0, foreground_given);  check(265);
                        print_statement({text_item("V2")}, Ending::line_end);  check(266);
                    }
                    if (IF(268, X(phase_color) == 9)) {
                        set_colors(9, 0, 0, foreground_given);  check(269);
                        print_statement({text_item("W2")}, Ending::line_end);  check(270);
                    }
                label_1967:
                    check(272);
                }
            }

            // The segment is drawn after the terminals, with the same loop_index. segment_drawing
            // runs its own loop over copy_counter and wrap_index.
            segment_drawing();
        }
    }
}

}  // namespace winding
