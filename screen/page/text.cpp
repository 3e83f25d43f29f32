// Text output on the page: painting 8 x 14 cells, the cursor with its
// deferred wrap, new lines that scroll the text view, the fit check and the
// print zones.
//
// Cells are painted straight into the page, whole, in the foreground and
// background indexes: the view port neither clips nor moves them. The text
// view scrolls by moving pixel rows of the whole page width; the rows below
// it (row 25 of mode 9) never move. Pixels are written only through the
// page's accessors (atomic, and counted as changes) because the frame
// builder reads the page on another thread.
//
// The deferred wrap: a text whose last character lands in the last column
// leaves the cursor there with the flag set, and the new line it owes is
// made only by what comes next (a further text, a line end, a zone jump),
// so that a line end after a full row gives one new line, not two.
#include "text.h"

#include "platform.h"
#include "run_control.h"

namespace {

constexpr uint8_t bell_byte = 7;
constexpr int bell_pause_ms = 250;
constexpr int print_zone_width = 14;
constexpr int glyph_rows = 16;

bool page_ready(const Page& page) { return page.pixels != nullptr && page.width > 0; }

// Moves the pixel rows of text rows top + 1 to bottom up by one cell and
// fills the bottom row with the background index.
void scroll_text_view(Page& page)
{
    if (!page_ready(page)) return;
    const int top = page.view_top_row;
    const int bottom = page.view_bottom_row;
    if (top < 1 || bottom > page.rows || top > bottom) return;
    const int shift = page.cell_h * page.width;
    const int first = top * page.cell_h * page.width;      // first pixel of row top + 1
    const int end = bottom * page.cell_h * page.width;     // one past row bottom
    page.move_at(first - shift, first, end - first);
    page.fill_at(end - shift, shift, static_cast<uint8_t>(page.background & 15));
}

// A new line on the page (scrolls the text view when needed).
void new_line_on(Page& page)
{
    page.cursor_row += 1;
    page.cursor_column = 1;
    if (page.cursor_row > page.view_bottom_row) {
        scroll_text_view(page);
        page.cursor_row = page.view_bottom_row;
    }
}

void print_space_on(Page& page)
{
    const uint8_t space = ' ';
    print_bytes_on(page, &space, 1, 0);
}

bool in_print_zone(const Page& page, int column)
{
    return (column - 1) % print_zone_width == 0 && column <= page.columns - (print_zone_width - 1);
}

}  // namespace

void paint_cell(Page& page, int row, int column, uint8_t byte)
{
    if (!page_ready(page) || row < 1 || row > page.rows || column < 1 || column > page.columns) return;
    // A 14-pixel cell shows glyph rows 2 to 15; a 16-pixel cell all of them.
    const int first_glyph_row = (glyph_rows - page.cell_h) / 2;
    const uint8_t foreground = static_cast<uint8_t>(page.foreground & 15);
    const uint8_t background = static_cast<uint8_t>(page.background & 15);
    const uint8_t* glyph = font_8x16[byte];
    const int left = (column - 1) * page.cell_w;
    const int top = (row - 1) * page.cell_h;
    const int width = page.cell_w < 8 ? page.cell_w : 8;
    const int height = page.cell_h;
    const int pitch = page.width;
    Page::Batch cell(page);
    for (int j = 0; j < height; ++j) {
        const int glyph_row = first_glyph_row + j;
        const uint8_t bits = glyph_row >= 0 && glyph_row < glyph_rows ? glyph[glyph_row] : 0;
        const int line = (top + j) * pitch + left;
        unsigned mask = 0x80;
        for (int i = 0; i < width; ++i, mask >>= 1)
            cell.set_at(line + i, (bits & mask) != 0 ? foreground : background);
    }
}

void print_bytes_on(Page& page, const uint8_t* bytes, int32_t length, int32_t line_end)
{
    if (bytes == nullptr || length < 0) length = 0;
    if (page.deferred_wrap) {
        if (length > 0) {
            page.deferred_wrap = false;
            new_line_on(page);
        } else if (line_end != 0) {
            page.deferred_wrap = false;   // the line end below is the one new line
        }
    }
    bool last_made_new_line = false;
    for (int32_t k = 0; k < length; ++k) {
        const uint8_t byte = bytes[k];
        last_made_new_line = false;
        if (byte == bell_byte) {
            hold_program_thread_ms(bell_pause_ms);   // the close box cuts it short
            continue;
        }
        // Bytes 9-13 and 28-31 have control meanings elsewhere; no text here
        // relies on them, so every byte other than 7 shows its glyph.
        paint_cell(page, page.cursor_row, page.cursor_column, byte);
        page.cursor_column += 1;
        if (page.cursor_column > page.columns) {
            if (line_end == 0 && k == length - 1) {
                page.cursor_column = page.columns;
                page.deferred_wrap = true;
            } else {
                new_line_on(page);
                last_made_new_line = true;
            }
        }
    }
    if (line_end != 0 && !last_made_new_line) new_line_on(page);
}

void print_text(const Text* text, int32_t line_end)
{
    if (error_pending()) return;
    const uint8_t* bytes = text != nullptr ? reinterpret_cast<const uint8_t*>(text->bytes.data()) : nullptr;
    print_bytes_on(current_page(), bytes, text != nullptr ? text->length() : 0, line_end);
}

void set_text_cursor(int32_t row, int32_t column, int32_t, int32_t, int32_t, uint32_t flags)
{
    if (error_pending()) return;
    Page& page = current_page();
    const int32_t new_row = (flags & row_given) != 0 ? row : page.cursor_row;
    const int32_t new_column = (flags & column_given) != 0 ? column : page.cursor_column;
    // Rows of the text view are allowed, and the page's last row below it.
    const bool row_ok = new_row >= page.view_top_row &&
                        (new_row == page.rows || new_row <= page.view_bottom_row);
    const bool column_ok = new_column >= 1 && new_column <= page.columns;
    if (!row_ok || !column_ok) {
        raise_error(error_illegal_function_call);
        return;
    }
    page.cursor_row = new_row;
    page.cursor_column = new_column;
    page.deferred_wrap = false;
}

void print_fit_check(const Text* text)
{
    if (error_pending()) return;
    Page& page = current_page();
    if (page.deferred_wrap || page.cursor_column == 1) return;
    const int64_t length = text != nullptr ? text->length() : 0;
    if (page.cursor_column + length - 1 > page.columns) new_line_on(page);
}

void print_next_zone()
{
    if (error_pending()) return;
    Page& page = current_page();
    if (page.deferred_wrap) {
        new_line_on(page);
        page.deferred_wrap = false;
        return;
    }
    // At least one space, then on to column 1, a zone or the last column.
    do {
        print_space_on(page);
    } while (page.cursor_column != 1 && !in_print_zone(page, page.cursor_column) &&
             page.cursor_column != page.columns);
}
