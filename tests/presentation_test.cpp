// The presentation: the aspect rule and how the window follows the frame,
// the letterbox, Alt+Enter, frame building from the page, and the hand-over
// of frames through the three buffers between two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "step_delay.h"
#include "frame_requests.h"
#include "headless.h"
#include "page.h"
#include "presentation.h"
#include "presentation_mode.h"
#include "presentation_rules.h"
#include "raster.h"
#include "run_control.h"
#include "runtime.h"
#include "text.h"
#include "text_values.h"
#include "test_support.h"
#include "window_sizing.h"

namespace {

const float mode9_aspect_ratio = 640.0f / 350.0f;

// ---------------------------------------------------------------------------
// The aspect rule and the window following the frame.

TEST(AspectRule, KeepsTheSideThatChangedMore)
{
    struct Case {
        Size previous, client, expected;
    };
    const Case cases[] = {
        {{640, 350}, {800, 350}, {800, 437}},   // only the width
        {{640, 350}, {640, 500}, {914, 500}},   // only the height
        {{640, 350}, {700, 420}, {768, 420}},   // the height changed more
        {{640, 350}, {700, 410}, {749, 410}},   // equal changes: the height stays
        {{800, 437}, {640, 437}, {640, 349}},   // back to 640: one row short
        {{640, 330}, {700, 420}, {768, 420}},   // the height changed more (90 > 60)
        {{600, 350}, {700, 410}, {700, 382}},   // the width changed more (100 > 60)
        {{800, 350}, {800, 350}, {800, 437}},   // nothing changed: the width stays
        {{640, 350}, {1, 300}, {1, 0}},         // 1 wide: the rule gives no height
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aspect_rule(c.previous, c.client, mode9_aspect_ratio), c.expected)
            << c.previous.w << "x" << c.previous.h << " -> " << c.client.w << "x" << c.client.h;
    }
}

TEST(AspectRule, NonsenseAspectGivesNoNonsenseSize)
{
    const Size s = aspect_rule({640, 350}, {800, 350}, 0.0f);
    EXPECT_GE(s.h, 0);
    EXPECT_LE(s.h, 32767);
}

// The window's own size bookkeeping and follow step (WindowSizes), in a
// window system that grants every size asked of it at once (and sends no
// report for the size the window already has).
struct GrantingWindow {
    WindowSizes sizes;
    int32_t scaling = 2;

    // One redraw with a frame of size `f`.
    void redraw(Size f)
    {
        const FollowDecision d = sizes.follow(scaling, f);
        if (d.kind != FollowDecision::keep && d.size != sizes.client) sizes.reported(d.size);
    }
    void user_resizes(Size s)
    {
        sizes.reported(s);
        redraw(sizes.frame);
        redraw(sizes.frame);   // after the answer to its own request nothing more moves
    }
    Size client() const { return sizes.client; }
};

TEST(FollowFrame, Scenarios)
{
    // Each step: a redraw with a frame of the size, or the user resizing the
    // window to it; then the client size the window has.
    struct Step {
        enum { frame, user_resize } what;
        Size size;
        Size expected;
    };
    struct Scenario {
        const char* name;
        int32_t scaling;
        std::vector<Step> steps;
        Size screen{};   // none: no limit
    };
    const Scenario scenarios[] = {
        // The start screen's frames leave the window as it is; the first
        // mode 9 frame shrinks it, stretched or not.
        {"first mode 9 frame, not stretched", 0,
         {{Step::frame, {640, 400}, {640, 400}},
          {Step::frame, {640, 350}, {640, 350}},
          {Step::frame, {640, 350}, {640, 350}}}},
        {"first mode 9 frame, stretched", 2,
         {{Step::frame, {640, 400}, {640, 400}},
          {Step::frame, {640, 350}, {640, 350}},
          {Step::frame, {640, 350}, {640, 350}}}},
        {"the user's resizes keep the aspect", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {800, 350}, {800, 437}},
          {Step::user_resize, {640, 437}, {640, 349}}}},
        {"the first resize to the start ratio is left alone", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {800, 500}, {800, 500}}}},
        {"not stretched, the user's size stands", 0,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {800, 350}, {800, 350}}}},
        // A window made tiny is asked for no side below one pixel (the
        // aspect rule gives 1 x 0 for a width of 1).
        {"tiny: 1 x 300", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {1, 300}, {1, 1}}}},
        {"tiny: 1 x 1", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {1, 1}, {1, 1}}}},
        {"tiny: 640 x 1", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {640, 1}, {1, 1}}}},
        {"tiny: 2 x 2", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {2, 2}, {2, 1}}}},
        // A window made huge by another program comes back within the screen
        // at the largest size of the picture's aspect that fits; where it
        // fits, the rule's size stands.
        {"huge: 1 x 32767", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {1, 32767}, {1280, 699}}},
         {1280, 1024}},
        {"huge: 16384 x 16384", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {16384, 16384}, {1280, 699}}},
         {1280, 1024}},
        {"huge: 65535 x 1", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {65535, 1}, {1280, 699}}},
         {1280, 1024}},
        {"huge at the picture's aspect, which the rule keeps", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {2560, 1400}, {1280, 700}}},
         {1280, 1024}},
        {"huge, not stretched", 0,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {4000, 1000}, {1280, 320}}},
         {1280, 1024}},
        {"within the screen the rule stands", 2,
         {{Step::frame, {640, 350}, {640, 350}},
          {Step::user_resize, {800, 350}, {800, 437}}},
         {1280, 1024}},
    };
    for (const Scenario& sc : scenarios) {
        GrantingWindow w;
        w.scaling = sc.scaling;
        w.sizes.screen = sc.screen;
        int number = 0;
        for (const Step& step : sc.steps) {
            ++number;
            if (step.what == Step::frame) w.redraw(step.size);
            else w.user_resizes(step.size);
            EXPECT_EQ(w.client(), step.expected) << sc.name << ", step " << number;
        }
    }
}

TEST(FollowFrame, MinimisedWindowIsLeftAlone)
{
    EXPECT_EQ(follow_frame(2, {640, 350}, {0, 0}, {640, 350}, 1.6f, true).kind, FollowDecision::keep);
}

// ---------------------------------------------------------------------------
// Where the picture lands.

TEST(PictureDestination, Table)
{
    struct Case {
        Size client;
        int32_t mode;
        int32_t scaling;
        bool smoothing;
        Destination expected;
    };
    const Size frame{640, 350};
    const Case cases[] = {
        // Client area of the frame's size: pixel for pixel, whatever the mode.
        {{640, 350}, mode_window, 2, true, {0, 0, 640, 350, false}},
        {{640, 350}, mode_full_aspect, 2, true, {0, 0, 640, 350, false}},
        // In the window, stretched with filtering.
        {{800, 437}, mode_window, 2, false, {0, 0, 800, 437, true}},
        {{640, 349}, mode_window, 2, false, {0, 0, 640, 349, true}},
        // Not stretched: as it is, at the top left.
        {{640, 400}, mode_window, 0, false, {0, 0, 640, 350, false}},
        // Full screen, stretched; smoothing decides the filter.
        {{1920, 1080}, mode_full_stretched, 2, false, {0, 0, 1920, 1080, false}},
        {{1920, 1080}, mode_full_stretched, 2, true, {0, 0, 1920, 1080, true}},
        // Full screen with the aspect kept: bars above and below...
        {{1920, 1080}, mode_full_aspect, 2, false, {0, 16, 1920, 1049, false}},
        {{1920, 1080}, mode_full_aspect, 2, true, {0, 16, 1920, 1049, true}},
        // ... or left and right.
        {{2560, 1080}, mode_full_aspect, 2, false, {293, 0, 1974, 1080, false}},
        // The same ratio as the picture: the whole client area.
        {{1280, 700}, mode_full_aspect, 2, true, {0, 0, 1280, 700, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_destination(c.client, frame, c.mode, c.scaling, c.smoothing), c.expected)
            << c.client.w << "x" << c.client.h << " mode " << c.mode;
    }
}

TEST(Letterbox, PictureRowsOnAFullHdScreen)
{
    const Destination d = letterbox({1920, 1080}, mode9_aspect_ratio);
    EXPECT_EQ(d.y, 16);
    EXPECT_EQ(d.y + d.h - 1, 1064);
    EXPECT_EQ(d.w, 1920);
}

// ---------------------------------------------------------------------------
// The redraw rule.

TEST(RedrawRule, Table)
{
    struct Case {
        const char* what;
        RedrawInputs in;
        bool expected;
    };
    const Case cases[] = {
        {"nothing built", {}, false},
        {"the first frame", {.newer_frame_complete = true}, true},
        {"a turn that built no frame", {.frame_on_display = true}, false},
        {"a newer frame", {.frame_on_display = true, .newer_frame_complete = true}, true},
        {"a newer frame, a resize outstanding",
         {.frame_on_display = true, .newer_frame_complete = true, .resize_outstanding = true}, true},
        // While paused, newer frames wait: the window keeps its picture.
        {"a newer frame while paused",
         {.frame_on_display = true, .newer_frame_complete = true, .picture_paused = true}, false},
        {"the first frame while paused", {.newer_frame_complete = true, .picture_paused = true}, false},
        // The window exposed: always, paused or not.
        {"exposed", {.exposed = true, .frame_on_display = true}, true},
        {"exposed, nothing built", {.exposed = true}, true},
        {"exposed while paused",
         {.exposed = true, .frame_on_display = true, .newer_frame_complete = true, .picture_paused = true},
         true},
        {"exposed, a resize outstanding", {.exposed = true, .frame_on_display = true, .resize_outstanding = true},
         true},
        // A mode change, a size report, a redraw asked again: with a frame
        // on display, once the last resize is answered.
        {"a mode change", {.frame_on_display = true, .mode_change_pending = true}, true},
        {"a size report", {.frame_on_display = true, .size_report_since_last = true}, true},
        {"asked again", {.frame_on_display = true, .asked_again = true}, true},
        {"a size report while paused",
         {.frame_on_display = true, .newer_frame_complete = true, .picture_paused = true,
          .size_report_since_last = true},
         true},
        {"a mode change, a resize outstanding",
         {.frame_on_display = true, .mode_change_pending = true, .resize_outstanding = true}, false},
        {"a size report, a resize outstanding",
         {.frame_on_display = true, .size_report_since_last = true, .resize_outstanding = true}, false},
        {"asked again, a resize outstanding",
         {.frame_on_display = true, .asked_again = true, .resize_outstanding = true}, false},
        {"a mode change, nothing built", {.mode_change_pending = true}, false},
        {"a size report, nothing built", {.size_report_since_last = true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(redraw_needed(c.in), c.expected) << c.what;
}

// ---------------------------------------------------------------------------
// Alt+Enter.

// The mode, the pending change and the smoothing, as Alt+Enter presses and
// the redraws that carry the change out leave them.
struct AltEnterState {
    int32_t mode = mode_window;
    int32_t pending = mode_none;
    bool smoothing = false;

    void press()
    {
        const AltEnterResult r = alt_enter_step(mode, pending, smoothing);
        pending = r.pending;
        smoothing = r.smoothing;
    }
    void redraw()
    {
        if (pending != mode_none) mode = pending;
        pending = mode_none;
    }
};

TEST(AltEnter, FivePressesCycleBackToTheWindow)
{
    struct Step {
        int32_t mode;
        bool smoothing;
    };
    const Step expected[] = {
        {mode_full_stretched, false}, {mode_full_stretched, true}, {mode_full_aspect, false},
        {mode_full_aspect, true},     {mode_window, true},         {mode_full_stretched, false},
    };
    AltEnterState s;
    int press = 0;
    for (const Step& e : expected) {
        ++press;
        s.press();
        s.redraw();
        EXPECT_EQ(s.mode, e.mode) << "press " << press;
        EXPECT_EQ(s.smoothing, e.smoothing) << "press " << press;
    }
}

TEST(AltEnter, PressesFasterThanRedrawsEndInTheSameState)
{
    AltEnterState s;
    for (int i = 0; i < 5; ++i) s.press();
    EXPECT_EQ(s.pending, mode_none);   // back at the window: nothing to change
    EXPECT_TRUE(s.smoothing);
}

TEST(AltEnter, StepBackToTheCurrentModeCancelsThePendingChange)
{
    AltEnterState s{mode_full_aspect, mode_none, true};
    s.press();   // to the window
    s.press();   // full screen stretched
    s.press();   // with smoothing
    EXPECT_EQ(s.pending, mode_full_stretched);
    s.press();   // aspect kept: the mode it is in already
    EXPECT_EQ(s.pending, mode_none);
    EXPECT_FALSE(s.smoothing);
}

TEST(AltEnter, ForcesARebuildAndIsAppliedByTheRedraw)
{
    renew_presentation();
    frame_rebuild_forced.store(false);
    presentation_alt_enter();
    EXPECT_TRUE(frame_rebuild_forced.load());
    EXPECT_EQ(pending_presentation_mode(), mode_full_stretched);
    EXPECT_EQ(presentation_mode(), mode_window);
    presentation_mode_applied(mode_full_stretched);
    EXPECT_EQ(presentation_mode(), mode_full_stretched);
    EXPECT_EQ(pending_presentation_mode(), mode_none);
    renew_presentation();
    frame_rebuild_forced.store(false);
}

// ---------------------------------------------------------------------------
// Frame building from the page.

// The frame pixel of a palette colour.
uint32_t colour(Rgb c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

class FrameBuilding : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_page_ = shown_page.load();
        renew_presentation();
        page_hold_requested.store(0);
        page_hold_acknowledged.store(0);
        frame_rebuild_forced.store(false);
        frame_building_started.store(false);
        use_page(640, 350);
    }
    void TearDown() override
    {
        shown_page.store(saved_page_);
        renew_presentation();
        frame_rebuild_forced.store(false);
        page_hold_requested.store(0);
    }
    void use_page(int w, int h)
    {
        pages_.push_back(blank_page(w, h));
        shown_page.store(pages_.back().get());
    }
    Page& page() { return *pages_.back(); }
    // The frame on display after the window's next take.
    const Frame* take() { return presentation_frames().take_newest(); }
    Page* saved_page_ = nullptr;
    std::vector<std::unique_ptr<Page>> pages_;
};

TEST_F(FrameBuilding, BuildsOnlyWhenThePageChanges)
{
    frame_turn();
    EXPECT_TRUE(frame_building_started.load());
    const Frame* f = take();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->sequence(), 1u);
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->height, 350);
    EXPECT_EQ(f->pixels[0], colour(default_palette[0]));

    frame_turn();   // nothing changed
    EXPECT_FALSE(presentation_frames().newer_complete());
    EXPECT_EQ(frame_turn_count(), 2u);

    page().set(639, 349, 12);   // the last pixel
    frame_turn();
    f = take();
    EXPECT_EQ(f->sequence(), 2u);
    EXPECT_EQ(f->pixels[640 * 350 - 1], colour(default_palette[12]));
    EXPECT_EQ(f->pixels[640 * 350 - 2], colour(default_palette[0]));
}

TEST_F(FrameBuilding, PaletteChangeRecoloursEveryPixelOfTheIndex)
{
    page().set(10, 10, 3);
    frame_turn();
    take();
    const Rgb dark_blue{0x00, 0x00, 0x55};
    page().set_palette(0, dark_blue);   // no pixel written
    frame_turn();
    const Frame* f = take();
    EXPECT_EQ(f->sequence(), 2u);
    EXPECT_EQ(f->pixels[0], colour(dark_blue));
    EXPECT_EQ(f->pixels[640 * 350 - 1], colour(dark_blue));
    EXPECT_EQ(f->pixels[10 * 640 + 10], colour(default_palette[3]));
}

TEST_F(FrameBuilding, ForcedRebuildBuildsOnceWithoutChange)
{
    frame_turn();
    take();
    frame_rebuild_forced.store(true);
    frame_turn();
    EXPECT_FALSE(frame_rebuild_forced.load());
    EXPECT_EQ(take()->sequence(), 2u);
    frame_turn();
    EXPECT_FALSE(presentation_frames().newer_complete());
}

TEST_F(FrameBuilding, HoldBuildsNothingButCountsTheTurn)
{
    page_hold_requested.store(7);
    page().set(0, 0, 1);
    frame_rebuild_forced.store(true);
    frame_turn();
    EXPECT_EQ(page_hold_acknowledged.load(), 7u);
    EXPECT_EQ(frame_turn_count(), 1u);
    EXPECT_EQ(take(), nullptr);
    EXPECT_TRUE(frame_rebuild_forced.load());   // kept for the turn after the hold
    page_hold_requested.store(0);
    frame_turn();
    EXPECT_EQ(take()->sequence(), 1u);
}

TEST_F(FrameBuilding, FollowsThePageSize)
{
    use_page(640, 400);
    frame_turn();
    EXPECT_EQ(take()->height, 400);
    use_page(640, 350);   // all zero like the old one, but another size
    frame_turn();
    const Frame* f = take();
    EXPECT_EQ(f->height, 350);
    EXPECT_EQ(f->sequence(), 2u);
}

// True when the frame shows the page: every pixel the palette colour of its
// index.
bool frame_shows_page(const Frame& f, const Page& page)
{
    if (f.width != page.width || f.height != page.height) return false;
    for (int i = 0; i < page.width * page.height; ++i) {
        if (f.pixels[i] != colour(page.palette_rgb(page.get_at(i)))) return false;
    }
    return true;
}

TEST_F(FrameBuilding, EveryKindOfPageWriteReachesTheNextFrame)
{
    frame_turn();
    uint64_t last = take()->sequence();
    static constexpr uint8_t run[5] = {1, 2, 3, 4, 5};
    const struct {
        const char* what;
        void (*write)(Page&);
    } writes[] = {
        {"set", [](Page& p) { p.set(1, 2, 9); }},
        {"set_at", [](Page& p) { p.set_at(640 * 349, 7); }},
        {"fill_at", [](Page& p) { p.fill_at(640 * 100 + 3, 600, 11); }},
        {"move_at", [](Page& p) { p.move_at(640 * 10, 640 * 100, 640); }},
        {"copy_in", [](Page& p) { p.copy_in(640 * 200 + 50, run, 5); }},
        {"batch", [](Page& p) {
             Page::Batch batch(p);
             batch.set(5, 300, 14);
             batch.set_at(640 * 301 + 5, 13);
         }},
        {"set_palette", [](Page& p) { p.set_palette(11, Rgb{0x12, 0x34, 0x56}); }},
    };
    for (const auto& w : writes) {
        w.write(page());
        frame_turn();
        const Frame* f = take();
        ASSERT_GT(f->sequence(), last) << w.what;
        last = f->sequence();
        EXPECT_TRUE(frame_shows_page(*f, page())) << w.what;
    }
}

TEST_F(FrameBuilding, TurnWithoutACountedWriteReadsNoPixel)
{
    frame_turn();
    take();
    // A store past the accessors is not counted: the turn does not look.
    page().pixels[100] = 5;
    frame_turn();
    EXPECT_FALSE(presentation_frames().newer_complete());
    // The next counted write has the page compared, the earlier store too.
    page().set(0, 0, 6);
    frame_turn();
    const Frame* f = take();
    EXPECT_EQ(f->sequence(), 2u);
    EXPECT_EQ(f->pixels[100], colour(default_palette[5]));
    EXPECT_EQ(f->pixels[0], colour(default_palette[6]));
}

// A page made where a freed page was, with as many writes, is another page.
TEST_F(FrameBuilding, NewPageAtAFreedPagesAddressIsCompared)
{
    alignas(Page) unsigned char place[sizeof(Page)];
    auto make = [&](int index) {
        Page* p = new (place) Page;
        p->width = 640;
        p->height = 350;
        p->pixels = std::make_unique<uint8_t[]>(640 * 350);
        for (int i = 0; i < 16; ++i) p->set_palette(i, default_palette[i]);
        p->set(320, 100, index);
        return p;
    };
    Page* first = make(2);
    shown_page.store(first);
    frame_turn();
    EXPECT_EQ(take()->pixels[100 * 640 + 320], colour(default_palette[2]));
    const uint64_t first_count = first->change_count.load();
    shown_page.store(nullptr);
    first->~Page();

    Page* second = make(4);
    ASSERT_EQ(second->change_count.load(), first_count);
    shown_page.store(second);
    frame_turn();
    const Frame* f = take();
    EXPECT_EQ(f->sequence(), 2u);
    EXPECT_EQ(f->pixels[100 * 640 + 320], colour(default_palette[4]));
    shown_page.store(&page());
    second->~Page();
}

// The program thread draws while frames are built on another thread: once
// it has stopped, the next turn's frame shows the whole page, however the
// writes fell among the turns' reading of the page.
TEST_F(FrameBuilding, WritesDuringTurnsAllReachAFrame)
{
    for (int round = 0; round < 4; ++round) {
        std::atomic<bool> drawing{true};
        std::thread builder([&] {
            while (drawing.load()) frame_turn();
        });
        uint32_t state = 12345u + uint32_t(round);
        for (int i = 0; i < 200000; ++i) {
            state = state * 1664525u + 1013904223u;
            const int offset = int((state >> 8) % (640 * 350));
            if (i % 1000 == 999) page().set_palette(int(state & 15), Rgb{uint8_t(state >> 24), uint8_t(i), 0x40});
            else if (i % 3 == 0) page().fill_at(offset - offset % 640, 37, uint8_t(state >> 28));
            else page().set_at(offset, uint8_t(state >> 28));
        }
        drawing.store(false);
        builder.join();
        frame_turn();
        const Frame* f = take();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(frame_shows_page(*f, page())) << "round " << round;
    }
}

// The runtime's drawing, each kind of it, is in the frame of the next turn.
TEST(FrameTurn, EveryDrawingCallReachesTheNextFrame)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    const Page& page = current_page();
    frame_turn();
    uint64_t last = presentation_frames().take_newest()->sequence();
    const struct {
        const char* what;
        void (*draw)();
    } calls[] = {
        {"line", [] { draw_line_or_box(10, 40, 300, 200, 12, 0, 0, 9); }},
        {"point", [] { draw_line_or_box(600, 20, 600, 20, 13, 0, 0, 9); }},
        {"circle", [] { draw_circle(320, 175, 50, 10, 0, 0, 0, 2); }},
        {"text", [] {
             set_text_cursor(24, 5, 0, 0, 0, 3);
             print_text(temp_string_from_bytes("AB", 2), 0);
         }},
        {"scroll", [] { print_text(temp_string_from_bytes("", 0), 1); }},
        {"clear_view", [] {
             set_view_port(0, 30, 400, 349, 0, 0, 1);
             clear_view(0, 0, 0);
         }},
        {"background", [] { set_colors(0, 8, 0, 2); }},
    };
    for (const auto& c : calls) {
        c.draw();
        ASSERT_EQ(pending_error.load(), 0u) << c.what;
        frame_turn();
        const Frame* f = presentation_frames().take_newest();
        ASSERT_GT(f->sequence(), last) << c.what;
        last = f->sequence();
        EXPECT_TRUE(frame_shows_page(*f, page)) << c.what;
    }
    renew_text_values();
    renew_presentation();
    runtime_setup();
}

// ---------------------------------------------------------------------------
// The three buffers.

TEST(FrameBuffers, NeverWritesTheFrameOnDisplay)
{
    FrameWriter buffers(4);
    Frame& first = buffers.begin_write();
    first.pixels[0] = 1;
    buffers.finish_write(first, 1, 1);
    const Frame* shown = buffers.take_newest();
    ASSERT_EQ(shown, &first);
    for (uint32_t i = 2; i < 20; ++i) {
        Frame& f = buffers.begin_write();
        EXPECT_NE(&f, shown);
        f.pixels[0] = i;
        buffers.finish_write(f, 1, 1);
    }
    EXPECT_EQ(shown->pixels[0], 1u);
    const Frame* newest = buffers.take_newest();
    EXPECT_EQ(newest->sequence(), 19u);
    EXPECT_EQ(newest->pixels[0], 19u);
    EXPECT_FALSE(buffers.newer_complete());
    EXPECT_EQ(buffers.take_newest(), newest);   // nothing newer: stays
}

TEST(FrameBuffers, PrefersAFreeBufferToTheOldestComplete)
{
    FrameWriter buffers(1);
    Frame* written[3];
    for (Frame*& w : written) {
        w = &buffers.begin_write();
        buffers.finish_write(*w, 1, 1);
    }
    EXPECT_NE(written[0], written[1]);
    EXPECT_NE(written[1], written[2]);
    EXPECT_NE(written[0], written[2]);
    // All three complete: the oldest is written again.
    EXPECT_EQ(&buffers.begin_write(), written[0]);
}

TEST(FrameBuffers, WriterAndReaderThreadsHandOverWholeFrames)
{
    constexpr int capacity = 256;
    constexpr uint32_t frames_to_write = 20000;
    FrameWriter buffers(capacity);
    std::atomic<bool> done{false};
    std::atomic<bool> first_taken{false};
    std::atomic<int> bad_frames{0};

    std::thread writer([&] {
        for (uint32_t seq = 1; seq <= frames_to_write; ++seq) {
            Frame& f = buffers.begin_write();
            const int w = int(seq % capacity) + 1;
            for (int i = 0; i < w; ++i) f.pixels[i] = seq;
            buffers.finish_write(f, w, 1);
            // The hand-over is exercised only while both run: after the first
            // frame the writer waits until the reader has taken one.
            if (seq == 1)
                while (!first_taken.load()) std::this_thread::yield();
        }
        done.store(true);
    });
    std::thread reader([&] {
        uint64_t last = 0;
        int taken = 0;
        for (;;) {
            const bool finished = done.load();
            const Frame* f = buffers.take_newest();
            if (f != nullptr && f->sequence() != last) {
                const uint64_t seq = f->sequence();
                bool whole = seq > last && f->width == int(seq % capacity) + 1;
                for (int pass = 0; pass < 2 && whole; ++pass)   // twice: nobody writes it meanwhile
                    for (int i = 0; i < f->width; ++i) whole = whole && f->pixels[i] == seq;
                if (!whole) bad_frames.fetch_add(1);
                last = seq;
                ++taken;
                first_taken.store(true);
            }
            if (finished) break;
        }
        // After the writer ended the newest frame is the last one written.
        EXPECT_EQ(last, frames_to_write);
        EXPECT_GT(taken, 1);
    });
    writer.join();
    reader.join();
    EXPECT_EQ(bad_frames.load(), 0);
}

// The frame turns of a run, as the housekeeping thread makes them: a
// routine draws a line every millisecond for 400 ms, then waits. Frames come
// at most about every 32 ms while it draws, and the last one, built after
// the drawing stopped, shows the page whole.
void draw_then_wait()
{
    set_screen_mode(9, 0, 0, 0, 0, 1);
    for (int i = 0; i < 400; ++i) {
        draw_line_or_box(0, static_cast<float>(i % 350), 639, static_cast<float>(i % 350), i % 15 + 1, 0, 0,
                         first_point_given | colour_given);
        delay_seconds(0.001);
    }
    delay_seconds(60);
}

TEST(FrameTurns, FramesWhileThePageChangesAndTheLastOneWhole)
{
    HeadlessOptions options;
    options.build_frames = true;
    options.close_at_ms = 10000;
    const HeadlessResult result = run_headless(draw_then_wait, options);
    EXPECT_TRUE(result.ended);
    const Frame* newest = presentation_frames().take_newest();
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(frame_shows_page(*newest, current_page()));
    // About 400 ms of drawing: 13 frame periods, the start screen's frame
    // and the first of mode 9.
    EXPECT_LE(newest->sequence(), 400u / frame_period_ms + 3);
    EXPECT_GE(newest->sequence(), 400u / frame_period_ms - 1);
}

}  // namespace
