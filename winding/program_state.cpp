// The routine's state: the six tables and the variables, made and zeroed by
// the prologue's storage step. Program thread only.
#include "program_state.h"

namespace winding {

Table point_slot;
Table point_level;
Table side_slot;
Table side_slot_copy;
Table side_pass;
Table point_pass;

float loop_index;
float aux_index;
float slot_count;
float pole_count;
float phase;
float pole_pitch;
float slots_per_pole_phase;
float left_margin;
float slot_width;
float level_height;
float step_delay;
float level_counter;
float level_angle;
float offset_counter;
float connection_index;
float offset_unit;
float pass_index;
float wrap_index;
float side_counter;
float turn_point;
float number_column;
float boundary_slot;
float phase_color;
float copy_counter;
float label_column;
float label_row;
float arrow_y;

Text* last_key = nullptr;

namespace {
// Place number of the "Critical Error" box when the storage cannot be made.
constexpr int storage_place = 1;
}  // namespace

void make_program_storage()
{
    float* tables = static_cast<float*>(alloc_variable_storage(6 * Table::size * sizeof(float), storage_place));
    Table* all[] = {&point_slot, &point_level, &side_slot, &side_slot_copy, &side_pass, &point_pass};
    for (int t = 0; t < 6; ++t) all[t]->attach(tables + t * Table::size);

    for (float* v : {&loop_index, &aux_index, &slot_count, &pole_count, &phase, &pole_pitch,
                     &slots_per_pole_phase, &left_margin, &slot_width, &level_height, &step_delay,
                     &level_counter, &level_angle, &offset_counter, &connection_index, &offset_unit,
                     &pass_index, &wrap_index, &side_counter, &turn_point, &number_column,
                     &boundary_slot, &phase_color, &copy_counter, &label_column, &label_row,
                     &arrow_y})
        *v = 0.0f;
    last_key = new_string(0, 0);
}

}  // namespace winding
