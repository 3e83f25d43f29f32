// Lines 52-83: the input of the slot count Z and the pole count p' on row 3,
// the values derived from them, and three of those printed on the same row.
#include "routine/keyboard.h"
#include "routine/page_setup.h"
#include "routine/text_output.h"
#include "program_main.h"
#include "program_state.h"

namespace winding {

namespace {

// The prompt, printed without a fit check, then the line input of one
// number into `target`; an exit request while the user types ends the
// routine's work here.
void prompt_and_input(const char* prompt, int32_t length, float* target)
{
    print_text(temp_string_from_bytes(prompt, length), 0);
    input_targets[1] = InputTarget{target, input_type_single};
    input_numbers(1, 1);
    if (exit_requested_flag.load() != 0) halt_program_thread();
    release_temp_strings(temp_mark, 0);
}

}  // namespace

void parameter_input()
{
    set_colors(14, 8, 0, foreground_given | background_given);  check(52);
    set_text_cursor(3, 7, 0, 0, 0, row_given | column_given);  check(54);
    prompt_and_input(" Z=", 3, &slot_count);  check(55);
    set_text_cursor(3, 22, 0, 0, 0, row_given | column_given);  check(57);
    prompt_and_input(" p'=", 4, &pole_count);  check(58);

    phase = store(X(3));  check(60);
    pole_pitch = store(X(slot_count) / pole_count);  check(61);
    slots_per_pole_phase = store(X(pole_pitch) / phase);  check(62);
    left_margin = store(X(20));  check(64);
    slot_width = store(X(580) / slot_count);  check(65);
    level_height = store(X(60));  check(66);

    set_colors(11, 8, 0, foreground_given | background_given);  check(70);
    set_text_cursor(3, 37, 0, 0, 0, row_given | column_given);  check(72);
    print_statement({text_item(" y1=", After::zone), number_item(pole_pitch)}, Ending::line_end);  check(73);
    set_text_cursor(3, 52, 0, 0, 0, row_given | column_given);  check(76);
    print_statement({text_item(" z="), number_item(pole_pitch, After::zone)}, Ending::none);  check(77);
    set_text_cursor(3, 67, 0, 0, 0, row_given | column_given);  check(80);
    print_statement({text_item(" m = "), number_item(slots_per_pole_phase)}, Ending::line_end);  check(81);

    step_delay = store(X(1));  check(83);
}

}  // namespace winding
