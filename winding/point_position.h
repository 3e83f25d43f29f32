// Where and in which colour the current phase is drawn: the screen
// position of drawing point i in the current wrap copy, and the colour
// argument of its lines and circles. Program thread only.
//
// Nothing is stored: every use evaluates the expression afresh in extended
// precision, and the caller rounds the value once, to float for a line end,
// to double for a circle centre (the terminal label column takes point_x
// unrounded).
#pragma once

#include "routine/conversions.h"
#include "program_state.h"

namespace winding {

// The colour argument of every line and circle of a phase: phase_color
// rounded to the nearest whole number.
inline int32_t phase_colour() { return static_cast<int32_t>(round_to_int64(X(phase_color))); }

// x of slot position 0 of the phase's copy 0: phase - 1 doubled, times
// slots_per_pole_phase, times slot_width, plus left_margin; rounded to
// single precision.
inline ext phase_offset()
{
    return X(store((X(phase) - 1) * 2 * slots_per_pole_phase * slot_width + left_margin));
}

// wrap_index * slot_count first, subtracted from point_slot(i), the
// difference times slot_width, then the single-precision phase_offset added.
inline ext point_x(ext i)
{
    const ext shift = X(wrap_index) * slot_count;
    const ext offset = phase_offset();
    return offset + (X(point_slot(i)) - shift) * slot_width;
}

inline ext point_y(ext i)
{
    return X(point_level(i)) * level_height;
}

}  // namespace winding
