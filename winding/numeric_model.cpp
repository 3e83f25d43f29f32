// The numeric model's parts that are not inline: the prologue's x87 set-up
// and the PRINT statement. Program thread only.
#include "numeric_model.h"

#include <fpu_control.h>

#include <cstring>

#include "routine/text_output.h"

namespace winding {

size_t temp_mark = 0;

void floating_point_setup()
{
    // x87 control word: precision control 11 (64-bit significand), rounding
    // control 00 (nearest, ties to even), all six exceptions masked.
    fpu_control_t cw = 0;
    _FPU_GETCW(cw);
    cw = static_cast<fpu_control_t>((cw & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED |
                                    _FPU_RC_NEAREST | 0x3f);
    _FPU_SETCW(cw);
}

void print_statement(std::initializer_list<PrintItem> items, Ending ending)
{
    for (const PrintItem& item : items) {
        Text* value = item.literal != nullptr
                          ? temp_string_from_bytes(item.literal,
                                                   static_cast<int32_t>(std::strlen(item.literal)))
                          : concat_strings(float_to_text(item.number), temp_string_from_cstr(" "));
        Text* text = assign_string(new_string(0, 0), value);
        if (error_pending()) {
            // An error while the item was made: the rest of the statement,
            // its zone jumps and line end included, is skipped.
            free_string(text);
            release_temp_strings(temp_mark, 0);
            return;
        }
        print_fit_check(text);
        print_text(text, 0);
        free_string(text);
        if (item.after == After::zone) print_next_zone();
    }
    if (ending == Ending::line_end) {
        Text* empty = temp_string_from_bytes("", 0);
        print_text(empty, 1);
    }
    release_temp_strings(temp_mark, 0);
}

}  // namespace winding
