// Text output on the page: 8 x 14 cells, the text view, the cursor with its
// deferred wrap, print zones, and the number text of a single-precision value.
#pragma once

#include <cstdint>

#include "font.h"
#include "page.h"
#include "text_values.h"
// What the routine calls: the cursor, printing, the number text.
#include "routine/text_output.h"

// The same on any page (input_numbers reprints its entry on a scratch page);
// ignores the pending-error convention.
void print_bytes_on(Page& page, const uint8_t* bytes, int32_t length, int32_t line_end);
// Paints one character cell at (row, column) in the page's colours.
void paint_cell(Page& page, int row, int column, uint8_t byte);

// A cell shows rows 2 to 15 of a glyph of the font (font.h), counted from 1.
