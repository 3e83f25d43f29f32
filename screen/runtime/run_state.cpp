// The run's state and the names of its shared words (run_state.h).
#include "run_state.h"

namespace {
// Holds the state without ever destroying it.
union Holder {
    RunState state;
    Holder() : state() {}
    ~Holder() {}
};
Holder holder;
}  // namespace

RunState& run_state = holder.state;

// Run control (run_control.h).
std::atomic<uint32_t>& pending_error = holder.state.control.pending_error;
std::atomic<uint32_t>& event_pending_flag = holder.state.control.event_pending_flag;
std::atomic<uint8_t>& pause_flag = holder.state.control.pause_flag;
std::atomic<uint8_t>& end_requested_flag = holder.state.control.end_requested_flag;
std::atomic<uint32_t>& close_request_flag = holder.state.control.close_request_flag;
std::atomic<uint8_t>& exit_requested_flag = holder.state.control.exit_requested_flag;
std::atomic<uint32_t>& stop_mask = holder.state.control.stop_mask;

// The wake words (wake.h).
WakeWord& program_wake = holder.state.wake.program;
WakeWord& housekeeping_wake = holder.state.wake.housekeeping;

// The frame requests (frame_requests.h).
std::atomic<bool>& frame_building_started = holder.state.frame_requests.building_started;
std::atomic<uint32_t>& page_hold_requested = holder.state.frame_requests.hold_requested;
std::atomic<uint32_t>& page_hold_acknowledged = holder.state.frame_requests.hold_acknowledged;
std::atomic<bool>& frame_rebuild_forced = holder.state.frame_requests.rebuild_forced;
std::atomic<bool>& frame_builder_resting = holder.state.frame_requests.builder_resting;

// The page (page.h), the keys (keys.h), the number input's targets.
std::atomic<Page*>& shown_page = holder.state.page.shown;
KeyQueue& key_queue = holder.state.keys.queue;
InputTarget (&input_targets)[2] = holder.state.number_input.targets;

// The window's title generation (window_settings.h).
std::atomic<uint32_t>& window_title_generation = holder.state.window.title_generation;

// Each module's part, for the module itself (declared beside its struct).
WakeState& wake_state() { return holder.state.wake; }
FrameRequestState& frame_request_state() { return holder.state.frame_requests; }
PageState& page_state() { return holder.state.page; }
KeysState& keys_state() { return holder.state.keys; }
PresentationState& presentation_state() { return holder.state.presentation; }
PresentationModeState& presentation_mode_state() { return holder.state.presentation_mode; }
WindowSettingsState& window_settings_state() { return holder.state.window; }
TextValuesState& text_values_state() { return holder.state.text_values; }
VariableStorageState& variable_storage_state() { return holder.state.variable_storage; }
