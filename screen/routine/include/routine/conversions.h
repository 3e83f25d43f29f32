// The conversions every statement of the routine uses: integer arguments and
// subscripts, 16-bit stores, the subscript test, and the routine's storage.
// Program thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// Nearest whole number, ties to even, no range check. A not-a-number or a
// value beyond the 64-bit range gives INT64_MIN (the "integer indefinite"
// of the x87), never undefined behaviour.
int64_t round_to_int64(long double x);
// -32768.5 <= x < 32767.5: nearest whole number, ties to even; otherwise (and
// for a not-a-number) error 6 "Overflow" and 0.
int16_t round_to_int16(double x);
// 0 <= index < count: index; otherwise error 9 and 0 (so a read yields
// element 0).
int64_t check_subscript(int64_t index, int64_t count);
// Zeroed storage for the routine's variables and tables, made once per run;
// "Critical Error #place" when memory runs out. Given back only when the
// runtime is set up again (a test's next run).
void* alloc_variable_storage(size_t bytes, int place);
