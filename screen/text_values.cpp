// Pending: being written.
#include "text_values.h"
Text* new_string(int32_t, int32_t) { return new Text; }
Text* assign_string(Text* d, Text*) { return d; }
Text* concat_strings(Text* a, Text*) { return a; }
Text* temp_string_from_bytes(const char*, int32_t) { return nullptr; }
Text* temp_string_from_cstr(const char*) { return nullptr; }
Text* one_char_string(int32_t) { return nullptr; }
int32_t strings_equal(const Text*, const Text*) { return 0; }
void free_string(Text* t) { delete t; }
size_t temp_string_mark() { return 0; }
int64_t release_temp_strings(size_t, int64_t v) { return v; }
size_t temp_string_count() { return 0; }
void text_values_reset() {}
