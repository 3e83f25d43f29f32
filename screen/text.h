// Text output on the page: 8 x 14 cells, the text view, the cursor with its
// deferred wrap, print zones, and the number text of a single-precision value.
#pragma once

#include <cstdint>

#include "page.h"
#include "text_values.h"

// set_text_cursor(row, column, 0, 0, 0, 3): error 5 when out of range.
void set_text_cursor(int32_t row, int32_t column, int32_t a3, int32_t a4, int32_t a5, uint32_t flags);
// Paints the text at the cursor (line_end 1: then one line end).
void print_text(const Text* text, int32_t line_end);
// The same on any page (input_numbers reprints its entry on a scratch page);
// ignores the pending-error convention.
void print_bytes_on(Page& page, const uint8_t* bytes, int32_t length, int32_t line_end);
// Starts a new line first when the item does not fit on the rest of the row.
void print_fit_check(const Text* text);
// Spaces up to the next print zone (columns 1, 15, 29, 43, 57).
void print_next_zone();
// New temporary text: the number text of x (" 24", "-.5", " 1.234568E+07").
Text* float_to_text(float x);
// A new line on the page (scrolls the text view when needed).
void new_line_on(Page& page);
// Paints one character cell at (row, column) in the page's colours.
void paint_cell(Page& page, int row, int column, uint8_t byte);

// The font: 256 glyphs of 8 x 16 in code-page-437 order; a cell shows rows
// 2 to 15 (counted from 1). Bit 7 of a row byte is the cell's left pixel.
extern const uint8_t font_8x16[256][16];
