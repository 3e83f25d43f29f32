// Text output on the page of mode 9: painted cells, the cursor and its
// deferred wrap, line ends, scrolling, the fit check and the print zones.
//
// Cells are read back from the page by matching them against the printable
// glyphs, so a test can state what a row shows as a string; a cell that is
// not a clean glyph in one colour on index 0 reads as '?'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page.h"
#include "platform.h"
#include "run_control.h"
#include "test_support.h"
#include "text.h"
#include "numeric_model.h"

namespace {

// Index 12 fills the background of a row, so cells that printing did not touch read as '?'.
constexpr int marker = 12;   // "something was drawn here"

class TextOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording clock takes the bell's waits, so they are recorded instead of slept.
        set_platform(&platform_);
        renew_run_control();
        renew_text_values();
        renew_page();
        set_screen_mode(9, 0, 0, 0, 0, 1);
    }
    void TearDown() override
    {
        // The platform is detached last, after the resets that run while it is still installed.
        renew_text_values();
        renew_run_control();
        set_platform(nullptr);
    }

    static Page& page() { return current_page(); }

    static void print(const std::string& s, int32_t line_end = 0)
    {
        Text* text = temp_string_from_bytes(s.data(), static_cast<int32_t>(s.size()));
        print_text(text, line_end);
        // The temporary text is released right away, so none outlives the call.
        release_temp_strings(0, 0);
    }

    // The character that a cell shows ('?' when none).
    static char cell_char(int row, int column)
    {
        // The cell's top-left pixel comes from the 1-based position. For example, row 3, column 5
        // gives (32, 28).
        const int left = (column - 1) * cell_width;
        const int top = (row - 1) * cell_height;
        int foreground = -1;
        for (int j = 0; j < cell_height; ++j) {
            for (int i = 0; i < cell_width; ++i) {
                const int index = page().get(left + i, top + j);
                if (index == 0) continue;
                // A cell with two different non-zero indexes is no clean one-colour glyph.
                if (foreground != -1 && index != foreground) return '?';
                foreground = index;
            }
        }
        // A cell that is all index 0 reads as a space.
        if (foreground == -1) return ' ';
        for (int c = 33; c <= 126; ++c) {
            bool same = true;
            for (int j = 0; j < cell_height && same; ++j)
                for (int i = 0; i < cell_width && same; ++i)
                    same = ((font_8x16[c][j + 1] & (0x80 >> i)) != 0) ==
                           (page().get(left + i, top + j) != 0);
            // The first matching code wins, which is sound because the first test shows every
            // glyph is distinct.
            if (same) return static_cast<char>(c);
        }
        return '?';
    }

    static std::string row_text(int row, int first_column = 1, int last_column = 80)
    {
        std::string s;
        for (int c = first_column; c <= last_column; ++c) s += cell_char(row, c);
        return s;
    }

    static void expect_cursor(int row, int column, bool deferred_wrap)
    {
        EXPECT_EQ(page().cursor_row, row);
        EXPECT_EQ(page().cursor_column, column);
        EXPECT_EQ(page().deferred_wrap, deferred_wrap);
    }

    RecordingClock platform_;
};

TEST_F(TextOutput, PrintableGlyphsAreDistinctAndVisibleInTheCell)
{
    // Each of 33-126 shows something in rows 2-15 and differs from the others
    // there: the font was put in code-page-437 order and read-back is sound.
    for (int c = 33; c <= 126; ++c) {
        int bits = 0;
        // Font rows 1-14 are the band a cell shows, so each glyph must set a bit there.
        for (int row = 1; row <= 14; ++row) bits |= font_8x16[c][row];
        EXPECT_NE(bits, 0) << "glyph " << c;
        // The cursor is reset for every character, so each glyph overwrites the last one in cell
        // (1, 1).
        set_text_cursor(1, 1, 0, 0, 0, 3);
        print(std::string(1, static_cast<char>(c)));
        EXPECT_EQ(cell_char(1, 1), c);
    }
    // The space is blank in all 16 font rows, so it reads back as ' '.
    for (int row = 0; row < 16; ++row) EXPECT_EQ(font_8x16[32][row], 0);
}

TEST_F(TextOutput, CellShowsGlyphRows2To15InForegroundOnBackground)
{
    // The marker background shows any pixel outside the cell that printing touched. The loops
    // check a one-pixel frame around the cell too.
    fill_text_rows(page(), 1, 25, marker);
    set_colors(14, 0, 0, 1);
    set_text_cursor(3, 5, 0, 0, 0, 3);
    print("g");
    const int left = 4 * cell_width;
    const int top = 2 * cell_height;
    for (int y = top - 1; y <= top + cell_height; ++y) {
        for (int x = left - 1; x <= left + cell_width; ++x) {
            const bool inside = x >= left && x < left + cell_width && y >= top && y < top + cell_height;
            const int expected = !inside ? marker
                                 : (font_8x16['g'][y - top + 1] & (0x80 >> (x - left))) != 0 ? 14
                                                                                             : 0;
            EXPECT_EQ(page().get(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

TEST_F(TextOutput, CellsReplaceDrawnPixelsAndIgnoreTheViewPort)
{
    fill_text_rows(page(), 1, 25, marker);
    set_view_port(0, 30, 31, 349, 0, 0, 1);
    set_text_cursor(1, 1, 0, 0, 0, 3);
    print("A B");
    // The space paints index 0 over the marker, while column 4 keeps the marker and reads '?'.
    EXPECT_EQ(row_text(1, 1, 4), "A B?");
    set_text_cursor(25, 78, 0, 0, 0, 3);
    // Three characters from column 78 end in 80 with the wrap only deferred, so row 25 does not
    // scroll.
    print("end");
    EXPECT_EQ(row_text(25, 77, 80), "?end");
}

TEST_F(TextOutput, NextZoneFillsWithSpacesUpToAZoneOrTheLastColumn)
{
    struct Case {
        int column;
        const char* item;
        int end_column;
        bool deferred_wrap;
    };
    const Case cases[] = {
        {37, " y1=", 43, false},   // spaces in 41 and 42
        {58, "", 80, false},       // 71 is no zone: on to the last column
        {80, "", 80, true},        // one space in 80
        {1, "", 15, false},        // already in a zone: still at least one space
        {15, "", 29, false},
        {43, "", 57, false},
        {57, "", 80, false},
        {67, "", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        fill_text_rows(page(), 3, 3, marker);
        set_text_cursor(3, c.column, 0, 0, 0, 3);
        print(c.item);
        print_next_zone();
        expect_cursor(3, c.end_column, c.deferred_wrap);
        // With the deferred wrap the cursor stays on column 80, which it has painted. Otherwise
        // the cell under the cursor is untouched and still shows the marker.
        const int last_painted = c.deferred_wrap ? 80 : c.end_column - 1;
        std::string expected = c.item;
        expected.resize(last_painted - c.column + 1, ' ');
        EXPECT_EQ(row_text(3, c.column, last_painted), expected);
        if (!c.deferred_wrap) {
            EXPECT_EQ(cell_char(3, c.end_column), '?');
        }
    }
}

TEST_F(TextOutput, NextZoneAfterDeferredWrapOnlyMakesTheNewLine)
{
    fill_text_rows(page(), 4, 4, marker);
    set_text_cursor(3, 1, 0, 0, 0, 3);
    print(std::string(80, 'x'));
    expect_cursor(3, 80, true);
    // The wrap is only settled: row 4, column 1 still shows the marker, so no space was painted.
    print_next_zone();
    expect_cursor(4, 1, false);
    EXPECT_EQ(cell_char(4, 1), '?');
}

TEST_F(TextOutput, FitCheckStartsANewLineWhenTheItemWouldPassTheRightEdge)
{
    struct Case {
        int column;
        int length;
        bool new_line;
    };
    const Case cases[] = {
        {72, 10, true}, {72, 9, false}, {80, 1, false}, {80, 2, true},
        {1, 100, false},   // column 1: longer than a row, print_text wraps it
        {2, 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        set_text_cursor(5, c.column, 0, 0, 0, 3);
        const std::string item(c.length, 'i');
        Text* text = temp_string_from_bytes(item.data(), c.length);
        print_fit_check(text);
        expect_cursor(c.new_line ? 6 : 5, c.new_line ? 1 : c.column, false);
        release_temp_strings(0, 0);
    }
    // Nine characters from column 72 fit and end in 80 with the deferred wrap.
    set_text_cursor(5, 72, 0, 0, 0, 3);
    print("123456789");
    expect_cursor(5, 80, true);
    // With the deferred wrap set the fit check does nothing.
    Text* text = temp_string_from_bytes("long item", 9);
    print_fit_check(text);
    // The cursor already sits past the row's end in effect, so no further new line is made.
    expect_cursor(5, 80, true);
}

TEST_F(TextOutput, DeferredWrapIsSettledByWhatComesNext)
{
    struct Case {
        const char* what;
        void (*next)();
        int row, column;
        bool deferred_wrap;
    };
    const Case cases[] = {
        {"line end", [] { print("", 1); }, 6, 1, false},
        {"text", [] { print("AB"); }, 6, 3, false},
        {"empty text", [] { print(""); }, 5, 80, true},
        {"cursor", [] { set_text_cursor(9, 9, 0, 0, 0, 3); }, 9, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 6 is cleared so that the "AB" painted by the text case does not carry into later
        // cases.
        fill_text_rows(page(), 6, 6, 0);
        set_text_cursor(5, 71, 0, 0, 0, 3);
        print("0123456789");
        expect_cursor(5, 80, true);
        EXPECT_EQ(row_text(5, 71, 80), "0123456789");
        c.next();
        expect_cursor(c.row, c.column, c.deferred_wrap);
    }
}

TEST_F(TextOutput, TextContinuesOnTheNextRowAfterTheDeferredWrap)
{
    set_text_cursor(5, 71, 0, 0, 0, 3);
    print("0123456789");
    print("AB");
    EXPECT_EQ(row_text(6, 1, 3), "AB ");
    expect_cursor(6, 3, false);
}

TEST_F(TextOutput, LineEndsGiveExactlyOneNewLine)
{
    // 81 characters from column 1: the last one lands in column 1 below.
    std::string eighty_one;
    for (int k = 0; k < 81; ++k) eighty_one += static_cast<char>('a' + k % 26);
    set_text_cursor(7, 1, 0, 0, 0, 3);
    print(eighty_one);
    EXPECT_EQ(row_text(7), eighty_one.substr(0, 80));
    // Character 81 is 'a' + 80 % 26 = 'c'.
    EXPECT_EQ(row_text(8, 1, 2), "c ");
    expect_cursor(8, 2, false);

    // A row filled by a text with a line end: the wrap is the line end.
    set_text_cursor(10, 1, 0, 0, 0, 3);
    print(std::string(80, '='), 1);
    // The deferred wrap and the line end together make one new line, giving row 11 rather than 12.
    expect_cursor(11, 1, false);

    // A line end in the middle of a row.
    set_text_cursor(12, 5, 0, 0, 0, 3);
    print("AB", 1);
    expect_cursor(13, 1, false);
}

TEST_F(TextOutput, SetTextCursorAcceptsRows1To25AndColumns1To80)
{
    struct Case {
        int row, column;
        bool accepted;
    };
    const Case cases[] = {
        {1, 1, true},   {25, 1, true},  {24, 80, true}, {25, 80, true}, {0, 1, false},
        {26, 1, false}, {1, 0, false},  {1, 81, false}, {-5, 1, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Each case clears the error left by a rejected one, since calls do nothing while an error
        // is pending.
        renew_run_control();
        set_text_cursor(10, 71, 0, 0, 0, 3);
        print("0123456789");   // cursor (10, 80) with the deferred wrap
        set_text_cursor(c.row, c.column, 0, 0, 0, 3);
        if (c.accepted) {
            EXPECT_EQ(pending_error.load(), 0u);
            expect_cursor(c.row, c.column, false);
        } else {
            EXPECT_EQ(pending_error.load(), 5u);
            expect_cursor(10, 80, true);
        }
    }
}

TEST_F(TextOutput, NewLineScrollsTheTextViewAndLeavesRow25Alone)
{
    // Each band gets row % 15 + 1, so neighbouring rows differ. For example, row 1 gets 2, row 24
    // gets 10 and row 25 gets 11.
    for (int row = 1; row <= 25; ++row) fill_text_rows(page(), row, row, row % 15 + 1);
    auto expect_band = [](int row, int index) {
        for (int y = (row - 1) * cell_height; y < row * cell_height; ++y)
            for (int x = 0; x < mode9_width; ++x)
                if (page().get(x, y) != index) {
                    ADD_FAILURE() << "row " << row << " pixel (" << x << ", " << y << ") is "
                                  << int(page().get(x, y)) << ", not " << index;
                    return;
                }
    };

    set_text_cursor(24, 1, 0, 0, 0, 3);
    print("", 1);
    expect_cursor(24, 1, false);
    // Rows 1-23 now hold former rows 2-24, row 24 is blank, and row 25 keeps index 11.
    for (int row = 1; row <= 23; ++row) expect_band(row, (row + 1) % 15 + 1);
    expect_band(24, 0);
    expect_band(25, 25 % 15 + 1);

    // A new line from row 25, below the text view, scrolls the view too.
    set_text_cursor(25, 1, 0, 0, 0, 3);
    // Row 25 is cleared so that the "Z" painted there can be read back.
    fill_text_rows(page(), 25, 25, 0);
    print("Z", 1);
    expect_cursor(24, 1, false);
    for (int row = 1; row <= 22; ++row) expect_band(row, (row + 2) % 15 + 1);
    expect_band(23, 0);
    expect_band(24, 0);
    EXPECT_EQ(row_text(25, 1, 2), "Z ");
}

TEST_F(TextOutput, BellPausesAndPaintsNothing)
{
    fill_text_rows(page(), 2, 2, marker);
    set_text_cursor(2, 2, 0, 0, 0, 3);
    print("\a");
    // The bell is one 250 ms wait on the recording clock. It paints nothing and the cursor stays,
    // so cell (2, 2) still shows the marker.
    EXPECT_EQ(platform_.waits, std::vector<int64_t>{250});
    expect_cursor(2, 2, false);
    EXPECT_EQ(cell_char(2, 2), '?');
    print("A\aB");
    EXPECT_EQ(platform_.waits, (std::vector<int64_t>{250, 250}));
    // The bell between A and B leaves no gap: they land in columns 2 and 3.
    EXPECT_EQ(row_text(2, 1, 4), "?AB?");
}

TEST_F(TextOutput, CloseDuringABellParksTheProgramThreadAtOnce)
{
    set_text_cursor(2, 2, 0, 0, 0, 3);
    platform_.close_during_wait = true;
    // The first wait sets the exit request, and the program thread parks before the second bell,
    // so one 0 ms wait is recorded and the clock stays at 0.
    EXPECT_THROW(print("\a\a\a\a"), ProgramThreadParked);
    EXPECT_EQ(platform_.waits, std::vector<int64_t>{0});
    EXPECT_EQ(platform_.clock_ms(), 0);
    EXPECT_EQ(stop_mask.load() & 1, 1u);
}

TEST_F(TextOutput, NothingHappensWhileAnErrorIsPending)
{
    set_text_cursor(3, 79, 0, 0, 0, 3);
    raise_error(9);
    Text* text = temp_string_from_bytes("long text", 9);
    print_fit_check(text);
    print_text(text, 1);
    print_next_zone();
    set_text_cursor(20, 20, 0, 0, 0, 3);
    // With error 9 pending, every call above leaves the cursor, the row and the error as they
    // were.
    expect_cursor(3, 79, false);
    EXPECT_EQ(pending_error.load(), 9u);
    EXPECT_EQ(row_text(3), std::string(80, ' '));
}

TEST_F(TextOutput, PrintStatementsOfTheRoutine)
{
    using namespace winding;
    temp_mark = temp_string_mark();
    print_statement({number_item(2.5f)}, Ending::none);
    // The number takes a leading space and a trailing space, " 2.5 ", so the cursor ends at column
    // 6.
    EXPECT_EQ(row_text(1, 1, 6), " 2.5  ");
    expect_cursor(1, 6, false);

    set_text_cursor(3, 37, 0, 0, 0, 3);
    print_statement({text_item(" y1=", After::zone), number_item(24.0f)}, Ending::line_end);
    // " y1=" from 37 reaches 41, the zone moves the cursor to 43, and " 24 " fills 43-46 before
    // the line end.
    EXPECT_EQ(row_text(3, 37, 47), " y1=   24  ");
    expect_cursor(4, 1, false);
    // After the statement no temporary or other text is left alive.
    EXPECT_EQ(temp_string_count(), 0u);
    EXPECT_EQ(text_count(), 0u);
}

}  // namespace
