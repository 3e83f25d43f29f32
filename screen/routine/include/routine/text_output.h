// The routine's text output: the text cursor, printing at it with print
// zones and the fit check, and the number text of a single-precision value.
// Program thread only.
#pragma once

#include <cstdint>

#include "routine/text_values.h"

// Flag bits of set_text_cursor.
constexpr uint32_t row_given = 1;
constexpr uint32_t column_given = 2;

// set_text_cursor(row, column, 0, 0, 0, row_given | column_given): error 5
// when out of range.
void set_text_cursor(int32_t row, int32_t column, int32_t a3, int32_t a4, int32_t a5, uint32_t flags);
// Paints the text at the cursor (line_end 1: then one line end).
void print_text(const Text* text, int32_t line_end);
// Starts a new line first when the item does not fit on the rest of the row.
void print_fit_check(const Text* text);
// Spaces up to the next print zone (columns 1, 15, 29, 43, 57).
void print_next_zone();
// New temporary text: the number text of x (" 24", "-.5", " 1.234568E+07").
Text* float_to_text(float x);
