// Lines 87-163: the winding tables. From Z, p', y1 and q the block works out
// the path of one phase: the level of every drawing point, the slot sequence
// of the coil sides over the forward and the return pass, and the drawing
// points' slot positions and passes. It draws and prints nothing.
//
// Z = slot_count, p' = pole_count, y1 = pole_pitch, q = slots_per_pole_phase.
#include "program_main.h"
#include "program_state.h"

namespace winding {

void winding_tables()
{
    // Levels of all points: 4.0, 3.25, 1.75, 1.0, 1.75, 3.25 by i mod 6.
    for (ForLoop level(87, level_counter, X(slot_count) + slot_count); level.next();) {
        level_angle = store((X(level_counter) - 1) * X(3.141592654) / 3);  check(88);
        point_level.set(X(level_counter) - 1, [&] { return X(cos_of(X(level_angle))) * X(1.5) + X(2.5); });  check(89);
    }

    // The levels of the bottom end connections 1 to qp' - 1 of phase 1
    // (end base 3.49999, apex base 3.5). Phases 2 and 3 repeat this at the
    // start of their loop, without line 97: they keep its offset_unit.
    offset_counter = store(X(-1));  check(93);
    for (ForLoop connection(94, connection_index, X(slots_per_pole_phase) * pole_count - 1); connection.next();) {
        offset_counter = store(X(offset_counter) + 1);  check(95);
        if (IF(96, X(connection_index) == X(slots_per_pole_phase) * pole_count / 2 + 1)) {
            offset_counter = store(X(offset_counter) + 1);  check(96);
        }
        offset_unit = store(X(0.3) / (X(slots_per_pole_phase) + 1));  check(97);
        point_level.set(X(connection_index) * 6 - 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 3.49999; });  check(98);
        point_level.set(X(connection_index) * 6, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 3.5f; });  check(99);
        point_level.set(X(connection_index) * 6 + 1, [&] { return ((X(offset_unit) + offset_unit) * offset_counter) / pole_count + 3.49999; });  check(100);
    }

    // The two terminals.
    point_level.set(X(1), [&] { return X(5.2f); });  check(102);
    point_level.set(X(slot_count) + slot_count - 1, [&] { return X(5.2f); });  check(103);

    // Slot sequence of the coil sides: the forward pass walks up by y1 per
    // side, the return pass back down.
    for (ForLoop pass(107, pass_index, X(2)); pass.next();) {
        if (IF(108, X(pass_index) == 1)) {
            for (ForLoop group(109, wrap_index, X(slots_per_pole_phase)); group.next();) {
                side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter) + 1)) + 1; });  check(110);
                for (ForLoop side(111, loop_index, X(pole_count)); side.next();) {
                    side_counter = store(X(side_counter) + 1);  check(112);
                    if (IF(113, X(loop_index) == X(store(X(floor_of(X(loop_index) / 2)) * 2)))) {
                        side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter))) + pole_pitch; });  check(114);
                        side_pass.set(X(side_counter), [&] { return X(1); });  check(115);
                    } else {
                        side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter))) + pole_pitch; });  check(117);
                        side_pass.set(X(side_counter), [&] { return X(1); });  check(118);
                    }
                }
            }
        } else {
            side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter) + 1)) + 1; });  check(123);
            for (ForLoop group(124, wrap_index, X(slots_per_pole_phase)); group.next();) {
                side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter) + 1)) - 1; });  check(125);
                for (ForLoop side(126, loop_index, X(pole_count)); side.next();) {
                    side_counter = store(X(side_counter) + 1);  check(127);
                    if (IF(128, X(loop_index) == X(store(X(floor_of(X(loop_index) / 2)) * 2)))) {
                        side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter))) - pole_pitch; });  check(129);
                        side_pass.set(X(side_counter), [&] { return X(2); });  check(130);
                    } else {
                        side_slot.set(X(side_counter) + 1, [&] { return X(side_slot(X(side_counter))) - pole_pitch; });  check(132);
                        side_pass.set(X(side_counter), [&] { return X(2); });  check(133);
                    }
                }
            }
        }
    }

    // Copy of the slot sequence.
    for (ForLoop copy(139, aux_index, X(side_counter)); copy.next();) {
        side_slot_copy.set(X(aux_index), [&] { return X(side_slot(X(aux_index))); });  check(140);
    }

    // Drawing points: 3k - 2 and 3k - 1 at side k, 3k halfway to side k + 1.
    side_counter = store(X(1));  check(144);
    for (ForLoop point(145, loop_index, X(slot_count) + slot_count - 1); point.next();) {
        if (IF(146, X(loop_index) == X(store(X(floor_of(X(loop_index) / 3)) * 3 + 1)))) {
            point_slot.set(X(loop_index), [&] { return X(side_slot_copy(X(side_counter))); });  check(148);
            point_pass.set(X(loop_index), [&] { return X(side_pass(X(side_counter))); });  check(149);
        }
        if (IF(151, X(loop_index) == X(store(X(floor_of(X(loop_index) / 3)) * 3 + 2)))) {
            point_slot.set(X(loop_index), [&] { return X(side_slot_copy(X(side_counter))); });  check(153);
            point_pass.set(X(loop_index), [&] { return X(side_pass(X(side_counter))); });  check(154);
        }
        if (IF(156, X(loop_index) == X(store(X(floor_of(X(loop_index) / 3)) * 3)))) {
            point_slot.set(X(loop_index), [&] { return (X(side_slot_copy(X(side_counter))) + side_slot_copy(X(side_counter) + 1)) / 2; });  check(157);
            point_pass.set(X(loop_index), [&] { return X(side_pass(X(side_counter))); });  check(158);
            side_counter = store(X(side_counter) + 1);  check(159);
        }
    }

    // The turn: from the apex of point Z on, the path counts as return pass.
    turn_point = store(X(slot_count));  check(162);
    point_pass.set(X(turn_point), [&] { return X(2); });  check(163);
}

}  // namespace winding
