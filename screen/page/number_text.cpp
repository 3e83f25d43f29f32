// The number text of a single-precision value: a sign place (space or "-"),
// at most seven significant digits, fixed notation while the value fits in
// seven digits and seven decimals, else exponent notation; a leading "0"
// before the decimal point is dropped (" .5", not " 0.5").
//
// The seven digits and the exponent come from the C library's "% .6E"
// form of the value widened to double (so its rounding rules apply); both
// notations are then assembled from those digits, so that they agree.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text.h"

namespace {

constexpr int significant_digits = 7;

std::string number_text(float x)
{
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "% .6E", static_cast<double>(x));
    // Infinity and not-a-number: the C library's text as it stands.
    if (scientific[2] != '.') return scientific;

    // scientific: sign place, d1, '.', d2..d7, 'E', exponent sign, exponent.
    const char sign = scientific[0] == '-' ? '-' : ' ';
    char digits[significant_digits];
    digits[0] = scientific[1];
    std::memcpy(digits + 1, scientific + 3, significant_digits - 1);
    const int exponent = std::atoi(scientific + 3 + significant_digits);

    int d = significant_digits;   // digits up to the last non-zero one
    while (d > 0 && digits[d - 1] == '0') --d;
    if (d == 0) return " 0";      // +0 and -0 alike

    std::string text(1, sign);
    if (exponent <= 6 && d - exponent - 1 <= 7) {
        const int decimals = d - exponent - 1 > 0 ? d - exponent - 1 : 0;
        // digit k (0-based) has the place value 10^(exponent - k).
        auto digit_at = [&](int place) {
            const int k = exponent - place;
            return k >= 0 && k < significant_digits ? digits[k] : '0';
        };
        if (exponent >= 0) {
            for (int place = exponent; place >= 0; --place) text += digit_at(place);
        }
        // Below 1 the integer part would be a lone 0, which is left out.
        if (decimals > 0) {
            text += '.';
            for (int place = -1; place >= -decimals; --place) text += digit_at(place);
        }
        return text;
    }

    text += digits[0];
    if (d > 1) {
        text += '.';
        text.append(digits + 1, digits + d);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return text + tail;
}

}  // namespace

Text* float_to_text(float x)
{
    const std::string text = number_text(x);
    return temp_string_from_bytes(text.data(), static_cast<int32_t>(text.size()));
}
