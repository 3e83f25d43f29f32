// The routine's state: six tables of 1001 floats, 27 number variables and
// the text variable last_key, all made once by the prologue (all 0, last_key
// empty) and touched by no thread but the program thread.
#pragma once

#include "numeric_model.h"

namespace winding {

// Tables (subscripts 0 to 1000).
extern Table point_slot;       // slot position of drawing point i
extern Table point_level;      // level of drawing point i (y = level * level_height)
extern Table side_slot;        // slot position of coil side k
extern Table side_slot_copy;   // copy of side_slot
extern Table side_pass;        // pass of coil side k: 1 forward, 2 return
extern Table point_pass;       // pass of drawing point i

// Number variables, in the order of their first use. Five of them serve
// several roles one after the other (see the blocks).
extern float loop_index;
extern float aux_index;
extern float slot_count;             // Z, typed by the user
extern float pole_count;             // p', typed by the user
extern float phase;                  // 3, then the phase loop counter
extern float pole_pitch;             // Z / p'
extern float slots_per_pole_phase;   // pole_pitch / phase
extern float left_margin;            // 20
extern float slot_width;             // 580 / Z
extern float level_height;           // 60
extern float step_delay;             // seconds per animation step
extern float level_counter;
extern float level_angle;
extern float offset_counter;
extern float connection_index;
extern float offset_unit;
extern float pass_index;
extern float wrap_index;
extern float side_counter;
extern float turn_point;
extern float number_column;
extern float boundary_slot;
extern float phase_color;
extern float copy_counter;
extern float label_column;
extern float label_row;
extern float arrow_y;

// The key text read at each animation step.
extern Text* last_key;

// The prologue's storage step: tables and variables made, all 0, last_key
// empty.
void make_program_storage();

}  // namespace winding
