// Number texts: fixed or exponent notation, seven significant digits, the
// sign place and the dropped leading zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "text.h"

namespace {

// Copies the bytes out of the text before passing it to free_string, so the returned string stays
// valid afterwards; each conversion is also expected to come back marked temporary.
std::string number_text(float x)
{
    Text* text = float_to_text(x);
    std::string bytes = text->bytes;
    EXPECT_TRUE(text->temporary);
    free_string(text);
    return bytes;
}

TEST(NumberText, TableOfValues)
{
    struct Case {
        float x;
        const char* text;
    };
    // Each expected text starts with a sign place: a space for positive values and zero, a minus
    // for negatives, and -0.0 gives " 0". Fractions below one drop the leading zero (0.5 gives "
    // .5"). Up to seven significant digits stay in fixed notation (1234567 gives " 1234567"). An
    // eighth digit switches to exponent notation with a signed two-digit exponent (12345678 gives
    // " 1.234568E+07"). So do small values whose fixed form would need more than seven places
    // (0.0000001 stays fixed, 0.00000015 gives " 1.5E-07").
    const Case cases[] = {
        {6.0f, " 6"},
        {24.0f, " 24"},
        {7.5f, " 7.5"},
        {20.0f / 3.0f, " 6.666667"},
        {20.0f / 9.0f, " 2.222222"},
        {580.0f / 24.0f, " 24.16667"},
        {1.0f / 3.0f, " .3333333"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {0.001f, " .001"},
        {0.00012345678f, " 1.234568E-04"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {-12.0f, "-12"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {999999.9f, " 999999.9"},
        {0.000012f, " .000012"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.00000001f, " 1E-08"},
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        // Beyond the table: whole numbers with trailing zeros, the item
        // value 2.5, negative exponent notation, the smallest values.
        {10.0f, " 10"},
        {1000000.0f, " 1000000"},
        {2.5f, " 2.5"},
        {123.456f, " 123.456"},
        {-1234567.0f, "-1234567"},
        {-0.00000015f, "-1.5E-07"},
        {1.0e-10f, " 1E-10"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    };
    // The value goes into the failure message so a mismatching row can be told apart from the
    // others.
    for (const Case& c : cases) EXPECT_EQ(number_text(c.x), c.text) << "x = " << c.x;
}

TEST(NumberText, InfinityAndNotANumberGiveShortTexts)
{
    // For infinities and NaNs only the shape is fixed: a length from 2 to 13 and a space or minus
    // in the sign place, whatever the wording.
    for (float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()}) {
        const std::string text = number_text(x);
        EXPECT_GE(text.size(), 2u) << x;
        EXPECT_LE(text.size(), 13u) << x;
        EXPECT_TRUE(text[0] == ' ' || text[0] == '-') << text;
    }
    // Infinities keep their sign in the sign place, just as finite values do.
    EXPECT_EQ(number_text(std::numeric_limits<float>::infinity()).substr(0, 1), " ");
    EXPECT_EQ(number_text(-std::numeric_limits<float>::infinity()).substr(0, 1), "-");
}

}  // namespace
