// The renewal of a run (runtime_setup): every part of the run's state, which
// each layer keeps on its own, is back in its start state, so that a run
// never sees what the last one left. A part left out of the renewal, or a
// word left out of its layer's renew_... function, fails here: every part is
// first moved away from its start state (checked), then all are renewed. A new part gets a line in the table, as it gets one in
// runtime_setup.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "conversions.h"
#include "frame_requests.h"
#include "keys.h"
#include "number_input.h"
#include "page.h"
#include "presentation.h"
#include "presentation_mode.h"
#include "presentation_rules.h"
#include "run_control.h"
#include "runtime.h"
#include "system_platform.h"
#include "test_support.h"
#include "text_values.h"
#include "wake.h"
#include "window_settings.h"

namespace {

std::atomic<int> window_wakes{0};
void count_window_wake() { window_wakes.fetch_add(1); }

float input_variable = 0;

struct Part {
    const char* name;
    std::function<void()> change;        // moves the part away from its start
    std::function<bool()> at_start;
};

// In an order that lets each change be made: the page and what is built
// from it before the words that would stop them (a pending error, a started
// frame building).
const Part parts[] = {
    {"wake words and the window's waker",
     [] {
         program_wake.signal();
         housekeeping_wake.signal();
         set_window_waker(count_window_wake);
     },
     [] {
         const int wakes = window_wakes.load();
         wake_window();
         return program_wake.read() == 0 && housekeeping_wake.read() == 0 && window_wakes.load() == wakes;
     }},
    {"page",
     [] { set_screen_mode(9, 0, 0, 0, 0, mode_given); },
     [] {
         const Page* shown = shown_page.load();   // the start screen, 640 x 400
         return shown != nullptr && shown->height == 400 && shown == page_state().owned.get() &&
                page_state().replaced_unheld == nullptr;
     }},
    {"presentation",
     [] {
         force_frame_rebuild();
         frame_turn();
     },
     [] {
         return presentation_state().frame_turns.load() == 0 && !presentation_state().last_copy.valid &&
                presentation_frames().take_newest() == nullptr;
     }},
    {"presentation mode",
     [] {
         presentation_alt_enter();
         presentation_mode_applied(pending_presentation_mode());
         presentation_alt_enter();
     },
     [] {
         return presentation_mode() == mode_window && pending_presentation_mode() == mode_none &&
                !full_screen_smoothing();
     }},
    {"window settings",
     [] {
         Text title;
         title.bytes = "a title";
         set_window_title(&title);
         set_window_scaling(0, 2);
     },
     [] { return window_title_generation.load() == 0 && window_title().empty() && window_scaling_mode() == 0; }},
    {"keys",
     [] {
         key_queue_push('x', 45);
         keys_state().wake_seen_by_last_read = 7;
     },
     [] {
         return key_queue.head.load() == 0 && key_queue.tail.load() == 0 &&
                keys_state().wake_seen_by_last_read == 0;
     }},
    {"number input's targets",
     [] { input_targets[1] = InputTarget{&input_variable, input_type_single}; },
     [] {
         for (const InputTarget& target : input_targets)
             if (target.variable != nullptr || target.type != 0) return false;
         return true;
     }},
    {"text values", [] { temp_string_from_bytes("abc", 3); }, [] { return text_count() == 0; }},
    {"variable storage",
     [] { alloc_variable_storage(16, 1); },
     [] { return variable_storage_state().blocks.empty(); }},
    {"frame requests",
     [] {
         frame_building_started.store(true);
         page_hold_requested.store(3);
         page_hold_acknowledged.store(2);
         frame_rebuild_forced.store(true);
         frame_builder_resting.store(true);
     },
     [] {
         return !frame_building_started.load() && page_hold_requested.load() == 0 &&
                page_hold_acknowledged.load() == 0 && !frame_rebuild_forced.load() &&
                !frame_builder_resting.load();
     }},
    {"run-control words",
     [] {
         for (auto* word : {&pending_error, &event_pending_flag, &close_request_flag, &stop_mask}) word->store(1);
         for (auto* word : {&pause_flag, &end_requested_flag, &exit_requested_flag}) word->store(1);
     },
     [] {
         for (auto* word : {&pending_error, &event_pending_flag, &close_request_flag, &stop_mask})
             if (word->load() != 0) return false;
         for (auto* word : {&pause_flag, &end_requested_flag, &exit_requested_flag})
             if (word->load() != 0) return false;
         return true;
     }},
};

}  // namespace

TEST(RunState, TheRenewalBringsEveryPartBackToItsStartState)
{
    runtime_setup();
    for (const Part& part : parts) ASSERT_TRUE(part.at_start()) << part.name << " at the start of a run";
    for (const Part& part : parts) part.change();
    for (const Part& part : parts) ASSERT_FALSE(part.at_start()) << part.name << " has not changed: the test proves nothing";
    runtime_setup();
    for (const Part& part : parts) EXPECT_TRUE(part.at_start()) << part.name << " was not renewed";
}

namespace {

// Counts the wakes that reach the platform.
class WakeCountingPlatform final : public SystemPlatform {
public:
    void wake(std::atomic<uint32_t>&) override { ++wakes; }
    int wakes = 0;
};

}  // namespace

// A run may end with the frame builder resting, and the next run's start
// screen is written while the run is set up: its palette stores look at that
// rest. With the frame requests renewed first the builder is awake and they
// wake nothing; renewed after the page, they would wake it through the
// platform still installed (start_run installs the back-end's only after the
// renewal) and could leave a signal in the new run's wake word.
TEST(RunState, TheStartScreenWakesNoFrameBuilderThatTheLastRunLeftResting)
{
    runtime_setup();
    ASSERT_EQ(frame_turn(), FrameTurn::built);   // the start screen's first frame
    ASSERT_EQ(frame_turn(), FrameTurn::unchanged);
    ASSERT_TRUE(frame_builder_may_rest());
    ASSERT_TRUE(frame_builder_resting.load()) << "the builder does not rest: the test proves nothing";

    WakeCountingPlatform counting;
    set_platform(&counting);
    const uint64_t first_serial = shown_page.load()->serial;
    runtime_setup();
    set_platform(nullptr);

    ASSERT_NE(shown_page.load()->serial, first_serial) << "no new start screen was written";
    EXPECT_EQ(counting.wakes, 0) << "the renewal woke a thread";
    EXPECT_EQ(housekeeping_wake.read(), 0u);
}
