// Lines and circles: exact pixel sets on the page of mode 9, styles and
// their phase after clipping, clipping at every edge, the view origin, and
// coordinates that are not finite or far beyond the page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "page.h"
#include "raster.h"
#include "run_control.h"
#include "test_support.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Every pixel of the page whose index is not 0.
PixelSet set_pixels()
{
    // Reads the page current at the call, row by row; the cases that expect an empty set rely on
    // SetUp leaving every index at 0, so any pixel seen here was drawn by the step under test.
    const Page& page = current_page();
    PixelSet result;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.get(x, y) != 0) result.insert({x, y});
    return result;
}

std::string describe(const PixelSet& pixels)
{
    std::string text;
    // Lists the pixels in the set's order, x first and then y, as the message printed when a
    // comparison fails.
    for (const auto& [x, y] : pixels) text += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    return text;
}

PixelSet row_of(int y, std::initializer_list<int> xs)
{
    PixelSet result;
    for (int x : xs) result.insert({x, y});
    return result;
}

PixelSet column_of(int x, std::initializer_list<int> ys)
{
    PixelSet result;
    for (int y : ys) result.insert({x, y});
    return result;
}

// Both ends are included: span_x(630, 639, 5) gives the 10 pixels from x 630 to x 639 on row 5.
PixelSet span_x(int x_from, int x_to, int y)
{
    PixelSet result;
    for (int x = x_from; x <= x_to; ++x) result.insert({x, y});
    return result;
}

// Turns the offsets from circle_offsets into page pixels by adding the centre to each one.
PixelSet shifted(const PixelSet& offsets, int cx, int cy)
{
    PixelSet result;
    for (const auto& [x, y] : offsets) result.insert({cx + x, cy + y});
    return result;
}

// On the page of mode 9; a failing test keeps its page (TEST-ACTUAL.png).
class Raster : public ModeNinePageTest {};

// flags 1 = first point, 8 = colour, 16 = style.
struct LineCase {
    const char* what;
    float x1, y1, x2, y2;
    // Only the low 16 bits count, read from bit 15 down, one bit per pixel: the sign-extended
    // 0xFFFF8888 case expects the same pixels as 0x8888.
    int32_t style;
    // Flags add up: 25 = 1 + 8 + 16 gives the first point, the colour and the style, 17 drops the
    // colour and 9 drops the style.
    uint32_t flags;
    PixelSet expected;
};

TEST_F(Raster, LinePixelSets)
{
    // Worked style example: 0xFF99 is 1111 1111 1001 1001, so x 0 to 8, 11, 12 and 15 are set.
    // Bits 15 to 11 then repeat at x 16 to 20. After a clip the phase counts from the unclipped
    // start. From -10, x 0 is at phase 10, where 0xFF00 is off through x 5.
    const LineCase cases[] = {
        {"shallow", 0, 0, 4, 2, 0, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"shallow reversed", 4, 2, 0, 0, 0, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"exact diagonal steps along y", 0, 0, 3, 3, 0, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"running half rounds away", 0, 0, 6, 1, 0, 1,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {"steep, negative slope", 3, 0, 0, 6, 0, 1,
         {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {1, 4}, {1, 5}, {0, 6}}},
        {"ends rounded ties to even", 2.5f, 0, 3.5f, 0, 0, 1, {{2, 0}, {3, 0}, {4, 0}}},
        {"-0.5 rounds to 0", -0.5f, -0.5f, 1.5f, -0.5f, 0, 1, {{0, 0}, {1, 0}, {2, 0}}},
        {"one pixel, bit 15 on", 7, 7, 7, 7, 0x8000, 17, {{7, 7}}},
        {"one pixel, bit 15 off", 7, 7, 7, 7, 0x7FFF, 17, {}},
        {"0x8888 upwards", 45, 18, 45, 0, 0x8888, 25, column_of(45, {18, 14, 10, 6, 2})},
        {"0xFF99", 0, 0, 20, 0, 0xFF99, 25,
         row_of(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 15, 16, 17, 18, 19, 20})},
        {"style sign-extended", 45, 18, 45, 0, int32_t(0xFFFF8888), 25, column_of(45, {18, 14, 10, 6, 2})},
        {"0xFF00 clipped at start: offset 10", -10, 5, 5, 5, 0xFF00, 25, {}},
        {"0xFF00 clipped at end: no offset", 5, 5, -10, 5, 0xFF00, 25, span_x(0, 5, 5)},
        {"0x8888 clipped at top keeps its phase", 10, -30, 10, 20, 0x8888, 25,
         column_of(10, {2, 6, 10, 14, 18})},
        {"both ends left of the page", -20, 3, -1, 300, 0, 1, {}},
        {"both ends below the page", 3, 350, 600, 900, 0, 1, {}},
        {"start outside, equal ends", -3, -3, -3, -3, 0, 1, {}},
        {"clipped at the right edge", 630, 5, 650, 5, 0, 1, span_x(630, 639, 5)},
        {"clipped at the bottom edge", 5, 345, 5, 360, 0, 1, column_of(5, {345, 346, 347, 348, 349})},
        {"end clipped at the right edge", 630, 10, 700, 80, 0, 1,
         {{630, 10}, {631, 11}, {632, 12}, {633, 13}, {634, 14}, {635, 15}, {636, 16}, {637, 17},
          {638, 18}, {639, 19}}},
        {"left crossing off range, top taken", -10, -30, 10, 10, 0, 1,
         {{5, 0}, {6, 1}, {6, 2}, {7, 3}, {7, 4}, {8, 5}, {8, 6}, {9, 7}, {9, 8}, {10, 9}, {10, 10}}},
        {"top-clipped diagonal keeps phase 30", -10, -30, 10, 10, 0x8888, 25, {{6, 2}, {8, 6}, {10, 10}}},
        {"crossing 0.5 rounds to even", -1, 0, 1, 1, 0, 1, {{0, 0}, {1, 1}}},
        {"crossing 2.5 rounds to even", -1, 2, 1, 3, 0, 1, {{0, 2}, {1, 3}}},
        {"crosses the whole page", -100, 175, 800, 175, 0, 1, span_x(0, 639, 175)},
    };
    // One test runs every case, so SetUp is called again to give each case a fresh page and run
    // state. Colour 15 matters little here because set_pixels only checks for a non-zero index.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        draw_line_or_box(c.x1, c.y1, c.x2, c.y2, 15, 0, c.style, c.flags);
        const PixelSet actual = set_pixels();
        EXPECT_EQ(actual, c.expected) << describe(actual);
    }
}

TEST_F(Raster, ColourIsArgumentOrForegroundAndStoredAnd15)
{
    // Colour 18 with flag 8 is stored as 18 & 15 = 2, and -1 as -1 & 15 = 15.
    draw_line_or_box(0, 0, 0, 0, 18, 0, 0, 9);
    EXPECT_EQ(current_page().get(0, 0), 2);
    draw_line_or_box(1, 0, 1, 0, -1, 0, 0, 9);
    EXPECT_EQ(current_page().get(1, 0), 15);
    set_colors(12, 0, 0, 1);
    draw_line_or_box(2, 0, 2, 0, 3, 0, 0, 1);   // colour not flagged
    EXPECT_EQ(current_page().get(2, 0), 12);
    // For circles the colour flag is 2. With flags 0 the foreground 12 set above is drawn. With 2,
    // colour 25 is stored as 25 & 15 = 9.
    draw_circle(100, 100, 1, 9, 0, 0, 0, 0);
    EXPECT_EQ(current_page().get(101, 100), 12);
    draw_circle(200, 100, 1, 25, 0, 0, 0, 2);
    EXPECT_EQ(current_page().get(201, 100), 9);
}

// A line overwrites what it crosses; its style's 0-bits leave pixels alone.
TEST_F(Raster, StoresWithoutBlendingAndSkipsOffBits)
{
    draw_line_or_box(0, 0, 7, 0, 5, 0, 0, 9);
    // Under 0xF0F0 the first four pixels take 10. The next four fall on 0-bits and keep the 5
    // drawn before.
    draw_line_or_box(0, 0, 7, 0, 10, 0, 0xF0F0, 25);
    const int expected[8] = {10, 10, 10, 10, 5, 5, 5, 5};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(current_page().get(x, 0), expected[x]) << x;
}

// Offsets from the centre, y downwards, of the circles of radius 1, 3, 5.
PixelSet circle_offsets(int radius)
{
    PixelSet result;
    // Each row is added at y and at -y. For y 0 both inserts are the same pixel, and the set keeps
    // one. Counts: radius 1 gives 4, radius 3 gives 6 + 4 + 2 = 12, and radius 5 gives 6 + 8 + 4 +
    // 4 + 2 = 24. Any other radius gives an empty set.
    auto add_row = [&](int y, std::initializer_list<int> xs) {
        for (int x : xs) {
            result.insert({x, y});
            result.insert({x, -y});
        }
    };
    switch (radius) {
    case 1:
        add_row(1, {0});
        add_row(0, {-1, 1});
        break;
    case 3:
        add_row(2, {-1, 0, 1});
        add_row(1, {-2, 2});
        add_row(0, {-3, 3});
        break;
    case 5:
        // The shapes are flatter than they are wide: radius 5 reaches 5 columns out but only 4
        // rows up and down.
        add_row(4, {-1, 0, 1});
        add_row(3, {-3, -2, 2, 3});
        add_row(2, {-4, 4});
        add_row(1, {-5, 5});
        add_row(0, {-5, 5});
        break;
    }
    return result;
}

TEST_F(Raster, CirclePixelSetsForTheRoutinesRadii)
{
    const struct {
        int radius;
        size_t count;
    } cases[] = {{1, 4}, {3, 12}, {5, 24}};
    for (const auto& c : cases) {
        // The corner centres make radius 5 just touch x 0 and y 0 at (5, 4), and x 639 and y 349
        // at (634, 345). Every radius is drawn whole, and none is clipped.
        for (const Pixel& centre : {Pixel{100, 100}, Pixel{5, 4}, Pixel{634, 345}}) {
            SCOPED_TRACE(testing::Message() << "r " << c.radius << " at " << centre.first << "," << centre.second);
            SetUp();
            draw_circle(centre.first, centre.second, c.radius, 15, 0, 0, 0, 2);
            const PixelSet actual = set_pixels();
            EXPECT_EQ(actual, shifted(circle_offsets(c.radius), centre.first, centre.second)) << describe(actual);
            EXPECT_EQ(actual.size(), c.count);
        }
    }
}

struct CircleCase {
    const char* what;
    double x, y, r;
    PixelSet expected;
};

TEST_F(Raster, CircleCentresRejectsAndClipping)
{
    // Rows reach only y 349 from a centre at 345, so only the columns left of x 0 are clipped
    // away.
    PixelSet r5_at_2_345;
    for (const auto& [x, y] : shifted(circle_offsets(5), 2, 345))
        if (x >= 0) r5_at_2_345.insert({x, y});
    // Example: centre x 100.5 becomes 101. Centre -5.4 becomes -5, whose offsets (5, -1), (5, 0)
    // and (5, 1) land on column 0. At -6 the rightmost column is -1, so nothing is drawn. At y 354
    // with radius 3 the top row is 352, below the last row 349.
    const CircleCase cases[] = {
        {"centre halves away from zero", 100.5, 200, 1, {{100, 200}, {102, 200}, {101, 199}, {101, 201}}},
        {"both centre halves", 99.5, 200.5, 1, shifted(circle_offsets(1), 100, 201)},
        {"rejected as a whole", -6, 100, 5, {}},
        {"only its right edge visible", -5.4, 100, 5, {{0, 99}, {0, 100}, {0, 101}}},
        {"cut at the left edge", 2, 345, 5, r5_at_2_345},
        {"rejected below", 100, 354, 3, {}},
        {"radius 0 is the centre pixel", 50, 60, 0, {{50, 60}}},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        draw_circle(c.x, c.y, c.r, 15, 0, 0, 0, 2);
        const PixelSet actual = set_pixels();
        EXPECT_EQ(actual, c.expected) << describe(actual);
    }
}

TEST_F(Raster, DrawingIsRelativeToTheViewOriginAndClippedToTheViewPort)
{
    // Point (0, 0) maps to page (100, 30), and drawing stays within x 100 to 131. The line on row
    // 10 lands on page row 40, cut to x 100 to 131. The circle at (0, 100) is centred at (100,
    // 130), and its left half is cut off.
    set_view_port(100, 30, 131, 200, 0, 0, 1);
    draw_line_or_box(-5, 10, 100, 10, 15, 0, 0, 9);
    draw_circle(0, 100, 3, 15, 0, 0, 0, 2);
    PixelSet expected = span_x(100, 131, 40);
    for (const auto& [x, y] : shifted(circle_offsets(3), 100, 130))
        if (x >= 100) expected.insert({x, y});
    EXPECT_EQ(set_pixels(), expected);
}

TEST_F(Raster, NothingHappensWhileAnErrorIsPending)
{
    // With error 9 already pending, both draws return without drawing. The pending code stays 9
    // and is not replaced.
    raise_error(9);
    draw_line_or_box(0, 0, 10, 10, 15, 0, 0, 9);
    draw_circle(100, 100, 5, 15, 0, 0, 0, 2);
    EXPECT_TRUE(set_pixels().empty());
    EXPECT_EQ(pending_error.load(), 9u);
}

TEST_F(Raster, UnsupportedFormsRaiseError5AndDrawNothing)
{
    const auto expect_error_5 = [](auto draw) {
        // Each form starts from renewed run control, so the error 5 it finds was raised by that
        // draw alone.
        renew_run_control();
        draw();
        EXPECT_EQ(pending_error.load(), 5u);
        EXPECT_TRUE(set_pixels().empty());
    };
    expect_error_5([] { draw_line_or_box(0, 0, 10, 10, 15, 1, 0, 9); });    // a box
    expect_error_5([] { draw_line_or_box(0, 0, 10, 10, 15, 0, 0, 8); });    // no first point
    expect_error_5([] { draw_line_or_box(0, 0, 10, 10, 15, 0, 0, 3); });    // relative
    expect_error_5([] { draw_circle(100, 100, 5, 15, 0, 1, 0, 2 | 4); });   // an arc
}

// Values that arise from absurd slot counts: nothing outside the view port
// may change, nothing may hang or crash.
TEST_F(Raster, NonFiniteAndHugeCoordinatesStayInsideTheViewPort)
{
    const float huge = 3e38f;
    const float lines[][4] = {
        {nan_f, 10, 20, 20},   {10, nan_f, 20, 20}, {10, 10, nan_f, 20}, {10, 10, 20, nan_f},
        {-inf, 10, inf, 10},   {10, -inf, 10, 20},  {inf, inf, inf, inf}, {-huge, 50, huge, 50},
        {50, -huge, 50, huge}, {-huge, -huge, huge, huge}, {huge, -huge, -huge, huge},
        {1e10f, 20, -1e10f, 21}, {20, 3e9f, 21, -3e9f}, {-huge, 0, 0, 0}, {0, 0, huge, 1},
        {huge, huge, 40, 40},
    };
    const double big = 1e300;
    const double circles[][3] = {
        {std::nan(""), 50, 5}, {50, std::nan(""), 5}, {50, 50, std::nan("")},
        {HUGE_VAL, 50, 5},     {50, -HUGE_VAL, 5},    {50, 50, HUGE_VAL},
        {big, 50, 5},          {50, 50, big},         {-big, -big, big},
        {50, 50, -5},          {3e9, 50, 5},          {50, 50, 4e9},
        {50, 50 + 1e5 * mode9_aspect, 1e5},   // a huge arc crossing the view port
    };
    // The first pass uses the whole page. The second uses a port of x 100 to 200 and y 100 to 150,
    // so stray pixels outside a smaller port show up too.
    for (int view = 0; view < 2; ++view) {
        SetUp();
        if (view == 1) set_view_port(100, 100, 200, 150, 0, 0, 1);
        for (const auto& l : lines) draw_line_or_box(l[0], l[1], l[2], l[3], 15, 0, 0, 9);
        for (const auto& c : circles) draw_circle(c[0], c[1], c[2], 15, 0, 0, 0, 2);
        // None of these values raises an error: they draw what falls inside, or nothing.
        EXPECT_EQ(pending_error.load(), 0u);
        const Page& page = current_page();
        for (const auto& [x, y] : set_pixels()) {
            // ASSERT stops at the first stray pixel rather than reporting every one.
            ASSERT_TRUE(x >= page.clip_left && x <= page.clip_right && y >= page.clip_top && y <= page.clip_bottom)
                << "view " << view << ": pixel (" << x << "," << y << ")";
        }
    }
}

// Huge finite ends are clipped exactly like near ones.
TEST_F(Raster, HugeFiniteEndsClipExactly)
{
    // Ends at ±3e38 still give exactly x 0 to 639, the same as a line from -1 to 640 would.
    draw_line_or_box(-3e38f, 5, 3e38f, 5, 15, 0, 0, 9);
    EXPECT_EQ(set_pixels(), span_x(0, 639, 5));
    SetUp();
    draw_line_or_box(20, -3e38f, 20, 3e38f, 15, 0, 0, 9);
    // 350 is the page height, so the line covers every row from 0 to 349 of column 20.
    EXPECT_EQ(set_pixels().size(), 350u);
    SetUp();
    draw_line_or_box(-1e12f, 7, 1e12f, 7, 15, 0, 0x8000, 25);   // offset 1e12 is a multiple of 16
    // Bit 15 alone sets one pixel in every 16: x 0, 16, ... 624, 40 pixels in all.
    EXPECT_EQ(set_pixels(), row_of(7, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256,
                                       272, 288, 304, 320, 336, 352, 368, 384, 400, 416, 432, 448, 464, 480, 496, 512,
                                       528, 544, 560, 576, 592, 608, 624}));
}

}  // namespace
