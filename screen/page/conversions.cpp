// The conversions of the routine's statements: rounding to 64-bit and
// 16-bit integers, the subscript test, and the blocks of the routine's
// storage. Program thread; the storage is given back by the renewal at the
// start of a run, before the threads start.
#include "conversions.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform.h"
#include "run_control.h"
#include "run_part.h"

int64_t round_to_int64(long double x)
{
    // 2^63 is exact in long double, and every long double from 2^62 up is
    // a whole number, so x rounds into the range exactly when it lies in it
    // (a NaN does not). llrintl rounds ties to even in the default rounding
    // mode with one x87 store, without switching the control word to
    // truncate as a cast does.
    if (!(x >= -9223372036854775808.0L && x < 9223372036854775808.0L)) return INT64_MIN;
    return std::llrintl(x);
}

int16_t round_to_int16(double x)
{
    if (x >= -32768.5 && x < 32767.5) return static_cast<int16_t>(std::nearbyint(x));
    raise_error(error_overflow);
    return 0;
}

int64_t check_subscript(int64_t index, int64_t count)
{
    if (index >= 0 && index < count) return index;
    raise_error(error_subscript_out_of_range);
    return 0;
}

VariableStorageState::~VariableStorageState()
{
    for (void* block : blocks) std::free(block);
}

namespace {
constinit Lasting<VariableStorageState> variable_storage;
}  // namespace

VariableStorageState& variable_storage_state() { return variable_storage.part; }

void renew_variable_storage() { renew(variable_storage.part); }

void* alloc_variable_storage(size_t bytes, int place)
{
    void* block = std::calloc(1, bytes);
    if (block == nullptr) fatal_out_of_memory(place);
    variable_storage_state().blocks.push_back(block);
    return block;
}
