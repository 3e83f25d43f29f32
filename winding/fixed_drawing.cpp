// Lines 167-189: the fixed frame of the scheme. The slot numbers on rows 12
// and 13 (fewer than 50 slots only), a dashed slot line for every slot and a
// dashed pole boundary at the start of every pole pitch and after the last.
#include "routine/drawing.h"
#include "routine/page_setup.h"
#include "routine/text_output.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

namespace {

// Line styles, passed sign-extended to 32 bits.
constexpr int32_t slot_line_style = static_cast<int16_t>(0x8888);
constexpr int32_t pole_boundary_style = static_cast<int16_t>(0xFF99);
constexpr uint32_t line_flags = first_point_given | colour_given | style_given;

}  // namespace

void fixed_drawing()
{
    // The slot numbers, fewer than 50 slots only: odd ones on row 12, even
    // ones on row 13. The closing steps print them once more (lines
    // 326-336).
    if (IF(167, X(slot_count) < 50)) {
        for (ForLoop slot(168, loop_index, X(slot_count)); slot.next();) {
            number_column = store((X(left_margin) + X(loop_index) * slot_width) / X(8.1));  check(169);
            if (IF(170, X(number_column) * loop_index > 0)) {
                wrap_index = store(X(round_to_int16(static_cast<double>(number_column))));  check(171);
                if (IF(172, X(loop_index) == X(store(X(floor_of(X(loop_index) / 2)) * 2)))) {
                    set_text_cursor(13, static_cast<int32_t>(round_to_int64(X(wrap_index))), 0, 0, 0, row_given | column_given);  check(173);
                } else {
                    set_text_cursor(12, static_cast<int32_t>(round_to_int64(X(wrap_index))), 0, 0, 0, row_given | column_given);  check(175);
                }
                print_statement({number_item(loop_index)}, Ending::line_end);  check(177);
            }
        }
    }

    for (ForLoop slot(182, loop_index, X(slot_count)); slot.next();) {
        draw_line_or_box(store(X(left_margin) + X(loop_index) * slot_width), store(X(level_height) * X(1.75)), store(X(left_margin) + X(loop_index) * slot_width), store(X(level_height) * X(3.25)), 3, 0, slot_line_style, line_flags);  check(183);
    }

    for (ForLoop boundary(187, loop_index, X(pole_count) + 1); boundary.next();) {
        boundary_slot = store((X(loop_index) - 1) * slot_count / pole_count);  check(188);
        draw_line_or_box(store(X(left_margin) + (X(boundary_slot) + X(0.5)) * slot_width), store(X(level_height) * X(0.5)), store(X(left_margin) + (X(boundary_slot) + X(0.5)) * slot_width), store(X(level_height) * X(5.5)), 2, 0, pole_boundary_style, line_flags);  check(189);
    }
}

}  // namespace winding
