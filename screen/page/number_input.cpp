// Line input of one number: the block cursor, the editing keys, and the
// number rules that decide, key by key, which entries can be typed at all.
//
// The entry is checked after every change; a refused entry loses its last
// character again at once. To take a character back, the page is rebuilt
// from a snapshot taken when the input began: the snapshot is copied onto a
// scratch page, the remaining entry is printed on it, and the scratch page is
// copied onto the page. The shared page is touched only through the page's
// accessors (the frame builder reads it from another thread); the two
// copies are private to the program thread.
//
// The entry is untrusted: the rules look at it byte by byte with bounds
// checks, an exponent of any length saturates, and the value rule reads a
// terminated copy.
#include "number_input.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "keys.h"
#include "page.h"
#include "platform.h"
#include "run_control.h"
#include "run_part.h"
#include "text.h"
#include "text_values.h"
#include "wake.h"

constinit InputTarget input_targets[2]{};

void renew_number_input()
{
    for (InputTarget& target : input_targets) renew(target);
}

namespace {

// ---------------------------------------------------------------- the rules

constexpr size_t longest_hex_digits = 16;
constexpr size_t longest_octal_digits = 22;   // only with a first digit 0 or 1
constexpr int longest_leading_fraction_zeros = 43;
constexpr int most_digits_with_fraction = 8;
constexpr int highest_power = 39;     // W of the largest single value
constexpr int lowest_power = -44;     // W of the smallest single value
constexpr char largest_digits[] = "3402823";    // 3.402823E+38
constexpr char smallest_digits[] = "1401298";   // 1.401298E-45

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }
bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The field text of the entry: without its quotes when it starts with one.
// Nothing when a character follows the closing quote.
std::optional<std::string_view> field_of(std::string_view entry)
{
    if (entry.empty() || entry[0] != '"') return entry;
    const size_t closing = entry.find('"', 1);
    if (closing == std::string_view::npos) return entry.substr(1);
    if (closing + 1 != entry.size()) return std::nullopt;
    return entry.substr(1, closing - 1);
}

bool radix_form_acceptable(std::string_view field)   // field[0] == '&'
{
    if (field.size() == 1) return true;
    const char kind = field[1];
    const std::string_view digits = field.substr(2);
    if (kind == 'H' || kind == 'h') {
        if (digits.size() > longest_hex_digits) return false;
        for (const char c : digits)
            if (!is_hex_digit(c)) return false;
        return true;
    }
    if (kind == 'O' || kind == 'o') {
        if (digits.size() > longest_octal_digits) return false;
        for (const char c : digits)
            if (!is_octal_digit(c)) return false;
        return digits.size() < longest_octal_digits || digits[0] <= '1';
    }
    return false;
}

struct DecimalParts {
    std::string_view integer;
    std::string_view fraction;
    bool exponent_negative = false;
    std::string_view exponent;
};

// Splits the decimal form; false when a character does not fit it.
bool parse_decimal(std::string_view f, DecimalParts& parts)
{
    size_t i = 0;
    auto digits_from = [&](size_t start) {
        while (i < f.size() && is_digit(f[i])) ++i;
        return f.substr(start, i - start);
    };
    if (i < f.size() && f[i] == '-') ++i;
    parts.integer = digits_from(i);
    // "0" as the first integer digit must be the only one (05, 00).
    if (parts.integer.size() > 1 && parts.integer[0] == '0') return false;
    if (i < f.size() && f[i] == '.') {
        ++i;
        parts.fraction = digits_from(i);
    }
    if (i < f.size() && (f[i] == 'E' || f[i] == 'e')) {
        // Only right after a significant digit: a digit at or after the
        // first non-zero one (not after the point, not in 0.0E3).
        const bool after_digit = i > 0 && is_digit(f[i - 1]);
        const bool has_nonzero = parts.integer.find_first_not_of('0') != std::string_view::npos ||
                                 parts.fraction.find_first_not_of('0') != std::string_view::npos;
        if (!after_digit || !has_nonzero) return false;
        ++i;
        if (i < f.size() && (f[i] == '-' || f[i] == '+')) {
            parts.exponent_negative = f[i] == '-';
            ++i;
        }
        parts.exponent = digits_from(i);
        if (parts.exponent.size() > 1 && parts.exponent[0] == '0') return false;
    }
    return i == f.size();
}

// The exponent's value, saturated far beyond any power that could pass.
int64_t exponent_value(const DecimalParts& parts)
{
    constexpr int64_t saturated = 1'000'000;
    int64_t value = 0;
    for (const char c : parts.exponent) {
        value = value * 10 + (c - '0');
        if (value > saturated) {
            value = saturated;
            break;
        }
    }
    return parts.exponent_negative ? -value : value;
}

// The first significant digits (at most 7) compared one by one with a
// limit: the sign of the first difference, 0 when equal to the end.
int compare_leading_digits(const DecimalParts& parts, const char* limit)
{
    std::string digits(parts.integer);
    digits.append(parts.fraction);
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const size_t limit_length = std::strlen(limit);
    for (size_t k = 0; k < limit_length && first + k < digits.size(); ++k) {
        if (digits[first + k] != limit[k]) return digits[first + k] > limit[k] ? 1 : -1;
    }
    return 0;
}

// The size rule of a decimal text (see number_entry_acceptable).
bool decimal_size_acceptable(const DecimalParts& parts)
{
    // A lone "0" before the point is no digit of the value's size: W below
    // is then the power of ten of 0.d1d2d3... x 10^W.
    const int64_t integer_digits = parts.integer == "0" ? 0 : static_cast<int64_t>(parts.integer.size());
    int64_t fraction_digits = static_cast<int64_t>(parts.fraction.size());
    const size_t first_nonzero = parts.fraction.find_first_not_of('0');
    const bool fraction_all_zero = first_nonzero == std::string_view::npos;
    int64_t leading_zeros = fraction_all_zero ? fraction_digits : static_cast<int64_t>(first_nonzero);
    if (parts.fraction == "0") fraction_digits = leading_zeros = 0;

    if (leading_zeros > longest_leading_fraction_zeros) return false;
    if (integer_digits == 0 && fraction_all_zero) return true;   // the value is zero

    const int64_t power = (integer_digits > 0 ? integer_digits : -leading_zeros) + exponent_value(parts);
    if (power > highest_power) return false;
    if (power == highest_power && compare_leading_digits(parts, largest_digits) > 0) return false;
    if (fraction_digits > 0) {
        const int64_t counted = integer_digits > 0 ? integer_digits + fraction_digits
                                                   : fraction_digits - leading_zeros;
        if (counted > most_digits_with_fraction) return false;
    }
    if (power < lowest_power) return false;
    if (power == lowest_power && compare_leading_digits(parts, smallest_digits) < 0) return false;
    return true;
}

// The digits of &H / &O read as an unsigned 64-bit number (wrapping, never
// undefined, for texts the rules would refuse).
uint64_t radix_digits_value(std::string_view digits, unsigned base)
{
    uint64_t value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (is_digit(c)) digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else break;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

bool number_entry_acceptable(std::string_view entry)
{
    const std::optional<std::string_view> field = field_of(entry);
    if (!field) return false;
    if (field->empty()) return true;
    if ((*field)[0] == '&') return radix_form_acceptable(*field);
    DecimalParts parts;
    return parse_decimal(*field, parts) && decimal_size_acceptable(parts);
}

float number_entry_value(std::string_view entry)
{
    const std::optional<std::string_view> field = field_of(entry);
    if (!field || field->empty()) return 0;
    const std::string_view f = *field;
    if (f[0] == '&') {
        if (f.size() <= 2) return 0;
        const unsigned base = (f[1] == 'H' || f[1] == 'h') ? 16 : 8;
        return static_cast<float>(radix_digits_value(f.substr(2), base));
    }
    if (f == "-" || f == "0" || f == "-0") return 0;
    const std::string terminated(f);
    float value = 0;
    if (std::sscanf(terminated.c_str(), "%f", &value) != 1) value = 0;
    return value;
}

// ------------------------------------------------------------ the line input

namespace {

constexpr size_t longest_entry = 255;
constexpr int tab_width = 8;

size_t pixel_count(const Page& page)
{
    return static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
}

// The block cursor: the cell at the text cursor XOR-ed with the foreground;
// doing it twice restores the cell.
void toggle_block_cursor(Page& page)
{
    const int left = (page.cursor_column - 1) * page.cell_w;
    const int top = (page.cursor_row - 1) * page.cell_h;
    if (left < 0 || top < 0 || left + page.cell_w > page.width || top + page.cell_h > page.height) return;
    for (int y = top; y < top + page.cell_h; ++y)
        for (int x = left; x < left + page.cell_w; ++x) page.set(x, y, page.get(x, y) ^ page.foreground);
}

void print_one_byte(uint8_t byte)
{
    Text text;
    text.bytes.assign(1, static_cast<char>(byte));
    print_text(&text, 0);
}

class LineInput {
public:
    LineInput(Page& page, InputTarget target)
        : page_(page),
          snapshot_(copy_page(page, 16)),
          scratch_(copy_page(page, 17)),
          start_row_(page.cursor_row),
          start_column_(page.cursor_column),
          start_wrap_(page.deferred_wrap),
          target_(target)
    {
        store(0);
        validate();
    }

    // Handles one key's code; true when the input has ended (Enter).
    bool handle(uint8_t code, bool line_end_after_enter)
    {
        switch (code) {
        case 13:
            if (line_end_after_enter) {
                const Text empty;
                print_text(&empty, 1);
            }
            return true;
        case 8:
            if (!entry_.empty()) {
                remove_last_character();
                validate();
            }
            return false;
        case 7:
            print_one_byte(7);   // the bell: a pause, nothing drawn, not kept
            return false;
        case 9:
            for (size_t n = tab_width - entry_.size() % tab_width; n > 0; --n) type(' ');
            return false;
        case 10: case 11: case 12: case 28: case 29: case 30: case 31:
            return false;
        default:
            type(code);
            return false;
        }
    }

private:
    void store(float value)
    {
        if (target_.variable != nullptr && target_.type == input_type_single) *target_.variable = value;
    }

    void type(uint8_t byte)
    {
        if (entry_.size() >= longest_entry) return;
        entry_.push_back(static_cast<char>(byte));
        print_one_byte(byte);
        validate();
    }

    // A refused entry loses characters until the rules accept it (the empty
    // entry always passes); the variable follows the accepted entry.
    void validate()
    {
        while (!number_entry_acceptable(entry_)) remove_last_character();
        store(number_entry_value(entry_));
    }

    // The page as it was when the input began, with the shorter entry after
    // the prompt and the text cursor after it.
    void remove_last_character()
    {
        entry_.pop_back();
        Page& scratch = *scratch_;
        std::memcpy(scratch.pixels.get(), snapshot_->pixels.get(), pixel_count(scratch));
        scratch.view_top_row = snapshot_->view_top_row;
        scratch.view_bottom_row = snapshot_->view_bottom_row;
        scratch.cursor_row = start_row_;
        scratch.cursor_column = start_column_;
        scratch.deferred_wrap = start_wrap_;
        for (const char c : entry_) {
            const auto byte = static_cast<uint8_t>(c);
            print_bytes_on(scratch, &byte, 1, 0);
        }
        const size_t count = pixel_count(page_);
        page_.copy_in(0, scratch.pixels.get(), static_cast<int>(count));
        page_.cursor_row = scratch.cursor_row;
        page_.cursor_column = scratch.cursor_column;
        // The wrap state goes with the cursor: a stale one would put the
        // next character over the entry's last one in column 80.
        page_.deferred_wrap = scratch.deferred_wrap;
    }

    Page& page_;
    std::unique_ptr<Page> snapshot_;
    std::unique_ptr<Page> scratch_;
    const int start_row_;
    const int start_column_;
    const bool start_wrap_;
    const InputTarget target_;
    std::string entry_;
};

// Waits for a one-character key (two-character keys are ignored), asleep
// until a key or the exit request wakes the program thread. Pause holds
// nothing up here. -1: the process is stopping.
int wait_for_key()
{
    const size_t mark = temp_string_mark();
    for (;;) {
        // The word before the queue: a key queued after the look wakes the
        // wait below.
        const uint32_t seen = program_wake.read();
        const Text* key = read_key_nowait();
        const int length = key != nullptr ? key->length() : 0;
        const int code = length == 1 ? static_cast<uint8_t>(key->bytes[0]) : -1;
        release_temp_strings(mark, 0);
        if (exit_requested_flag.load() != 0) return -1;
        if (length == 1) return code;
        if (length == 0) program_wake.wait(seen, no_deadline);
    }
}

}  // namespace

void input_numbers(int32_t count, int32_t line_end_after_enter)
{
    if (error_pending()) return;
    (void)count;   // one target: the routine reads one number at a time
    Page& page = current_page();
    LineInput input(page, input_targets[1]);
    for (;;) {
        toggle_block_cursor(page);
        const int code = wait_for_key();
        // An exit request leaves the page (block cursor included) and the
        // variable as they are; the caller parks its thread.
        if (code < 0) return;
        toggle_block_cursor(page);
        if (input.handle(static_cast<uint8_t>(code), line_end_after_enter != 0)) return;
    }
}
