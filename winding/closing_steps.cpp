// Lines 326-357: the slot numbers once more over the finished drawing, the
// margins beside the outer pole boundaries cleared, the help line erased,
// a key awaited, then END with its closing prompt.
#include <climits>

#include "screen/routine/end_program.h"
#include "screen/routine/keyboard.h"
#include "screen/routine/page_setup.h"
#include "screen/routine/text_output.h"
#include "winding/program_main.h"
#include "winding/program_state.h"
#include "winding/slot_numbers.h"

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

void closing_steps()
{
    print_slot_numbers(closing_slot_number_lines);

    set_view_port(0, 30, corner(X(left_margin) + X(slot_width) * X(0.5) - 1), 349, 0, 0, 1);  check(342);
    clear_view(0, 0, 0);  check(343);
    set_view_port(corner(X(left_margin) + (X(slot_count) + X(0.5)) * slot_width + 1), 30, 639, 349, 0, 0, 1);  check(344);
    clear_view(0, 0, 0);  check(345);
    set_view_port(0, 0, 639, 349, 0, 0, 1);  check(346);

    set_text_cursor(2, 8, 0, 0, 0, 3);  check(352);
    print_statement({text_item(blank_help_line)}, Ending::line_end);  check(353);

label_666:
    check(356);
    if (IF(356, release_temp_strings(temp_mark, strings_equal(read_key_nowait(), temp_string_from_bytes("", 0))) != 0)) goto label_666;

    end_program();
}

}  // namespace winding
