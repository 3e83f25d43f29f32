// Pending: being written.
#include "text.h"
void set_text_cursor(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void print_text(const Text*, int32_t) {}
void print_fit_check(const Text*) {}
void print_next_zone() {}
Text* float_to_text(float) { return nullptr; }
