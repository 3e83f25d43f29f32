// The routine's text values: counted 8-bit strings (bytes and a length, no
// terminator). Program thread only.
//
// Texts made while a statement runs are temporary and are released by
// release_temp_strings at the end of the statement; a temporary handed to
// an operation that "uses it up" is released by that operation. The routine
// holds only one lasting text, last_key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Text {
    std::string bytes;        // may hold any byte, NUL included
    bool temporary = false;
    int32_t length() const { return static_cast<int32_t>(bytes.size()); }
};

// A new text of `length` spaces... (length 0: empty); temporary or not.
Text* new_string(int32_t length, int32_t temporary);
// dest takes the value of source; a temporary source is used up. Returns dest.
Text* assign_string(Text* dest, Text* source);
// A temporary text of a followed by b; temporary inputs are used up; when one
// input is empty the other is returned itself.
Text* concat_strings(Text* a, Text* b);
Text* temp_string_from_bytes(const char* bytes, int32_t length);
Text* temp_string_from_cstr(const char* bytes);
// A temporary text of the one byte code; error 5 and an empty text outside 0-255.
Text* one_char_string(int32_t code);
// -1 when equal (length and bytes), else 0; inputs are not used up.
int32_t strings_equal(const Text* a, const Text* b);
// Releases the text (whether temporary or not).
void free_string(Text* text);
// The mark of the temporaries: the routine takes it once in its prologue.
size_t temp_string_mark();
// Releases every temporary made since the mark, newest first; returns value.
int64_t release_temp_strings(size_t mark, int64_t value);
