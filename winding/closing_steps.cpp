// Lines 326-357: the slot numbers once more over the finished drawing, the
// margins beside the outer pole boundaries cleared, the help line erased,
// a key awaited, then END with its closing prompt.
#include <climits>

#include "routine/end_program.h"
#include "routine/keyboard.h"
#include "routine/page_setup.h"
#include "routine/text_output.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

namespace {

// A view port corner: the nearest whole number, held within the 32-bit range
// so that a corner far off the page stays off the page (and is refused).
int32_t corner(ext value)
{
    const int64_t rounded = round_to_int64(value);
    if (rounded < INT32_MIN) return INT32_MIN;
    if (rounded > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

constexpr char blank_help_line[] = "                                                                  ";
static_assert(sizeof blank_help_line - 1 == 66);

}  // namespace

// The slot numbers of the fixed drawing (lines 167-177) once more, over the
// finished drawing.
void reprint_slot_numbers()
{
    if (IF(326, X(slot_count) < 50)) {
        for (ForLoop slot(327, loop_index, X(slot_count)); slot.next();) {
            number_column = store((X(left_margin) + X(loop_index) * slot_width) / X(8.1));  check(328);
            if (IF(329, X(number_column) * loop_index > 0)) {
                wrap_index = store(X(round_to_int16(static_cast<double>(number_column))));  check(330);
                if (IF(331, X(loop_index) == X(store(X(floor_of(X(loop_index) / 2)) * 2)))) {
                    set_text_cursor(13, static_cast<int32_t>(round_to_int64(X(wrap_index))), 0, 0, 0, row_given | column_given);  check(332);
                } else {
                    set_text_cursor(12, static_cast<int32_t>(round_to_int64(X(wrap_index))), 0, 0, 0, row_given | column_given);  check(334);
                }
                print_statement({number_item(loop_index)}, Ending::line_end);  check(336);
            }
        }
    }
}

void closing_steps()
{
    reprint_slot_numbers();   // lines 326-336

    set_view_port(0, 30, corner(X(left_margin) + X(slot_width) * X(0.5) - 1), 349, 0, 0, corners_given);  check(342);
    clear_view(0, 0, nothing_given);  check(343);
    set_view_port(corner(X(left_margin) + (X(slot_count) + X(0.5)) * slot_width + 1), 30, 639, 349, 0, 0, corners_given);  check(344);
    clear_view(0, 0, nothing_given);  check(345);
    set_view_port(0, 0, 639, 349, 0, 0, corners_given);  check(346);

    set_text_cursor(2, 8, 0, 0, 0, row_given | column_given);  check(352);
    print_statement({text_item(blank_help_line)}, Ending::line_end);  check(353);

label_666:
    check(356);
    // The poll for a key; between two polls the thread sleeps until a key
    // or a request comes (the statement check follows each poll).
    if (IF(356, release_temp_strings(temp_mark, strings_equal(read_key_nowait(), temp_string_from_bytes("", 0))) != 0)) {
        wait_for_key_or_request();
        goto label_666;
    }

    end_program();  // line 357: END, which never returns (so no check follows)
}

}  // namespace winding
