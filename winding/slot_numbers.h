// The slot numbers on text rows 12 and 13: printed by the fixed drawing
// (lines 167-177) and once more by the closing steps (lines 326-336).
#pragma once

namespace winding {

// Source line numbers of the nine statements of the slot-number group.
struct SlotNumberLines {
    int test;          // IF slot_count < 50 (167 / 326)
    int loop;          // FOR loop_index = 1 TO slot_count (168 / 327)
    int column;        // number_column = (left_margin + n * slot_width) / 8.1 (169 / 328)
    int positive;      // IF number_column * loop_index > 0 (170 / 329)
    int round;         // wrap_index = round_to_int16(number_column) (171 / 330)
    int parity;        // IF loop_index is even (172 / 331)
    int even_cursor;   // text cursor to row 13 (173 / 332)
    int odd_cursor;    // text cursor to row 12 (175 / 334)
    int print;         // PRINT loop_index (177 / 336)
};

inline constexpr SlotNumberLines fixed_drawing_slot_number_lines{167, 168, 169, 170, 171, 172, 173, 175, 177};
inline constexpr SlotNumberLines closing_slot_number_lines{326, 327, 328, 329, 330, 331, 332, 334, 336};

// The whole group, from its IF on: slot number n for n = 1 to slot_count,
// only when slot_count is below 50, odd numbers on row 12 and even ones on
// row 13, in the foreground colour in force.
void print_slot_numbers(const SlotNumberLines& lines);

}  // namespace winding
