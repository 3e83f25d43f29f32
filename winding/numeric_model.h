// The routine's numeric model and statement helpers.
//
// Every variable and table element is a single-precision float. Expressions
// are evaluated in extended precision (long double: the x87 format with a
// 64-bit significand; the prologue sets the precision control) and every
// store rounds once to single precision. Loop bounds are kept in double.
//
// A statement of the routine is one line of C++ followed by its check:
//     pole_pitch = store(X(slot_count) / pole_count);        check(61);
// X() widens an operand to extended precision, so the whole expression is
// evaluated there; store() is the one rounding of an assignment.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "routine/conversions.h"
#include "routine/run_control.h"
#include "routine/text_values.h"

namespace winding {

using ext = long double;

inline ext X(float v) { return v; }
inline ext X(double v) { return v; }
inline ext X(int v) { return v; }

// The one rounding of a store (nearest, ties to even; beyond the range an
// infinity).
inline float store(ext value) { return static_cast<float>(value); }

// The check after a statement: one test of a flag while nothing is pending.
inline void check(int32_t line) { statement_check(line); }

// floor of a value rounded to double precision; the result is double.
inline double floor_of(ext x) { return std::floor(static_cast<double>(x)); }
// cos of a value rounded to double precision; the result is double.
inline double cos_of(ext x) { return std::cos(static_cast<double>(x)); }

// IF condition THEN ...: the THEN part is taken when the condition holds or
// when a run-time error is pending after its evaluation; the IF line's check
// runs before it. On the other path no check is made.
inline bool IF(int32_t line, bool condition)
{
    if (condition || error_pending()) {
        check(line);
        return true;
    }
    return false;
}

// One of the routine's tables: 1001 floats, subscripts 0 to 1000.
class Table {
public:
    static constexpr int64_t size = 1001;

    void attach(float* storage) { data_ = storage; }

    // A read: the subscript rounded (ties to even) and tested; a failing
    // subscript raises error 9 and reads element 0.
    float operator()(ext subscript) const
    {
        return data_[check_subscript(round_to_int64(subscript), size)];
    }

    // A store: the subscript is tested before the right-hand side is
    // evaluated; while an error is pending the store is skipped and the
    // right-hand side is not evaluated.
    template <class Rhs>
    void set(ext subscript, Rhs&& rhs)
    {
        const int64_t i = check_subscript(round_to_int64(subscript), size);
        if (error_pending()) return;
        data_[i] = store(rhs());
    }

    float* data() { return data_; }
    const float* data() const { return data_; }

private:
    float* data_ = nullptr;
};

// FOR variable = 1 TO bound (step 1):
//     for (ForLoop loop(87, level_counter, X(slot_count) + slot_count); loop.next();) { ... }
// The bound is evaluated once and kept in double. At each iteration the
// variable is set from the counter in single precision; the loop ends when
// the counter passes the bound (the variable keeps that value), else the FOR
// line's check runs and the body follows. At NEXT the counter becomes the
// variable's current value plus 1, in double.
//
// Two inputs would make such a loop endless, and for them this loop ends:
// a bound that is not a number or is +infinity runs no iteration, and a loop
// whose single-precision variable can no longer grow by 1 (beyond 2^24)
// ends there.
class ForLoop {
public:
    ForLoop(int32_t line, float& variable, ext bound)
        : line_(line), variable_(variable), bound_(static_cast<double>(bound))
    {
    }

    bool next()
    {
        if (started_) {
            const float previous = variable_;
            counter_ = static_cast<double>(variable_) + 1.0;
            if (static_cast<float>(counter_) == previous) return false;   // cannot grow
        } else {
            started_ = true;
            if (std::isnan(bound_) || bound_ == INFINITY) {
                variable_ = 1.0f;
                return false;
            }
        }
        variable_ = static_cast<float>(counter_);
        if (counter_ > bound_) return false;
        check(line_);
        return true;
    }

private:
    int32_t line_;
    float& variable_;
    double bound_;
    double counter_ = 1.0;
    bool started_ = false;
};

// PRINT: items separated by ";" (nothing) or "," (the next print zone); a
// statement that ends with neither ends with one line end.
enum class After { nothing, zone };
struct PrintItem {
    const char* literal;   // nullptr for a number
    float number;
    After after;
};
inline PrintItem text_item(const char* literal, After after = After::nothing)
{
    return {literal, 0.0f, after};
}
inline PrintItem number_item(float value, After after = After::nothing)
{
    return {nullptr, value, after};
}
enum class Ending { line_end, none };

// The temporary-text mark taken by the prologue.
extern size_t temp_mark;

void print_statement(std::initializer_list<PrintItem> items, Ending ending);

// The prologue: floating-point set-up (x87 precision control to a 64-bit
// significand, round to nearest, exceptions masked), the temporary-text mark.
void floating_point_setup();

}  // namespace winding
