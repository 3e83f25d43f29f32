// program_main: the prologue, then the blocks in source-line order.
#include "program_main.h"

#include "routine/end_program.h"
#include "program_state.h"

namespace winding {

void prologue()
{
    floating_point_setup();
    temp_mark = temp_string_mark();
    make_program_storage();
}

void program_main()
{
    prologue();
    startup_screen();
    parameter_input();
    winding_tables();
    fixed_drawing();
    phase_animation();
    closing_steps();   // ends with END (line 357), which never returns
}

}  // namespace winding
