// The window's title and scaling mode as the routine sets them. The window
// layer picks the title up through window_title_generation: a new title
// wakes the window, which compares the generation it last applied with the
// current one each time it wakes and right after it has made the window, so
// a title set while the window is being made is not lost and the last title
// set always wins.
#include <atomic>
#include <mutex>

#include "run_control.h"
#include "run_part.h"
#include "wake.h"
#include "window_settings.h"

constinit std::atomic<uint32_t> window_title_generation{0};

namespace {
constinit Lasting<WindowSettingsState> window_settings;
WindowSettingsState& window_settings_state() { return window_settings.part; }

// The title the routine set last.
std::string current_title()
{
    WindowSettingsState& window = window_settings_state();
    std::lock_guard<std::mutex> lock(window.title_mutex);
    return window.title;
}
}  // namespace

void renew_window_settings()
{
    renew(window_title_generation);
    renew(window_settings.part);
}

void set_window_title(const Text* title)
{
    if (error_pending()) return;
    {
        WindowSettingsState& window = window_settings_state();
        std::lock_guard<std::mutex> lock(window.title_mutex);
        window.title = title != nullptr ? title->bytes : std::string();
        // A C string for the window system: the title ends at a zero byte.
        const size_t nul = window.title.find('\0');
        if (nul != std::string::npos) window.title.resize(nul);
    }
    window_title_generation.fetch_add(1);
    wake_window();
}

void set_window_scaling(int32_t resize_mode, int32_t mode)
{
    (void)resize_mode;   // 0: the user's right to resize is left as it is
    window_settings_state().scaling_mode.store(mode);
}

int32_t window_scaling_mode() { return window_settings_state().scaling_mode.load(); }

bool take_window_title(uint32_t& applied_generation, std::string& title)
{
    const uint32_t generation = window_title_generation.load();
    if (generation == applied_generation) return false;
    applied_generation = generation;
    title = current_title();
    return true;
}
