// The headless runtime: the routine on its program thread, a virtual clock,
// scripted keys and boxes, and the housekeeping turns run inside the
// program thread's sleeps.
#include "headless/headless.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "keys.h"
#include "presentation.h"
#include "run_control.h"

namespace {

class VirtualPlatform final : public Platform {
public:
    VirtualPlatform(const HeadlessOptions& options, HeadlessResult& result)
        : options_(options), result_(result), keys_(options.keys)
    {
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_ms < b.at_ms; });
    }

    int64_t now_us() const { return now_us_.load(); }
    int64_t clock_ms() override { return now_us_.load() / 1000; }
    void sleep_ms(int64_t ms) override { advance(std::max<int64_t>(ms, 0) * 1000); }
    void yield() override { advance(options_.yield_cost_us); }

    BoxAnswer message_box(const MessageBoxRequest& request) override
    {
        if (result_.boxes.size() < options_.max_recorded_boxes) result_.boxes.push_back(request);
        ++result_.box_count;
        if (request.buttons == BoxButtons::ok) return BoxAnswer::ok;
        if (next_answer_ < options_.box_answers.size()) return options_.box_answers[next_answer_++];
        return BoxAnswer::yes;
    }

    [[noreturn]] void park_forever() override
    {
        if (!result_.ended) {
            result_.ended = true;
            result_.exit_code = 0;
        }
        throw ProgramThreadParked{};
    }

    void end_process(int code) override
    {
        if (!result_.ended) {
            result_.ended = true;
            result_.exit_code = code;
        }
    }

private:
    // Moves the clock on by `us`, handling every key, housekeeping turn and
    // close request that falls due on the way, in time order.
    void advance(int64_t us)
    {
        const int64_t target = now_us_.load() + us;
        for (;;) {
            int64_t next = next_turn_us_;
            if (next_key_ < keys_.size()) next = std::min(next, keys_[next_key_].at_ms * 1000);
            if (next > target) break;
            now_us_.store(std::max(now_us_.load(), next));
            while (next_key_ < keys_.size() && keys_[next_key_].at_ms * 1000 <= now_us_.load())
                post_key_down(keys_[next_key_++].event);
            if (next_turn_us_ <= now_us_.load()) housekeeping_turn();
        }
        now_us_.store(target);
    }

    // The housekeeping thread's turn, as system_thread_loop makes it.
    void housekeeping_turn()
    {
        next_turn_us_ += housekeeping_turn_ms * 1000;
        const int64_t now_ms = now_us_.load() / 1000;
        if ((options_.close_at_ms >= 0 && now_ms >= options_.close_at_ms) ||
            now_ms >= options_.time_limit_ms)
            close_request_flag.store(1);
        if (!shutting_down_ && (close_request_flag.load() != 0 || end_requested_flag.load() != 0)) {
            shutting_down_ = true;
            begin_shutdown();
        }
        if (options_.build_frames && turn_++ % 2 == 0) frame_turn();
    }

    const HeadlessOptions& options_;
    HeadlessResult& result_;
    std::vector<ScriptedKey> keys_;
    size_t next_key_ = 0;
    size_t next_answer_ = 0;
    std::atomic<int64_t> now_us_{0};
    int64_t next_turn_us_ = housekeeping_turn_ms * 1000;
    unsigned turn_ = 0;
    bool shutting_down_ = false;
};

std::atomic<VirtualPlatform*> running{nullptr};

}  // namespace

HeadlessResult run_headless(ProgramEntry program, const HeadlessOptions& options)
{
    HeadlessResult result;
    runtime_setup();
    VirtualPlatform virtual_platform(options, result);
    running.store(&virtual_platform);
    set_platform(&virtual_platform);
    std::thread program_thread(program_thread_entry, program);
    program_thread.join();
    set_platform(nullptr);
    running.store(nullptr);
    result.end_time_ms = virtual_platform.clock_ms();
    result.end_requested = end_requested_flag.load() != 0;
    result.close_requested = close_request_flag.load() != 0;
    return result;
}

int64_t headless_now_ms()
{
    VirtualPlatform* p = running.load();
    return p != nullptr ? p->clock_ms() : 0;
}

std::vector<ScriptedKey> typed_keys(std::string_view text, int64_t start_ms, int64_t gap_ms)
{
    std::vector<ScriptedKey> keys;
    int64_t at = start_ms;
    for (const char ch : text) {
        ScriptedKey k;
        k.at_ms = at;
        const auto byte = static_cast<unsigned char>(ch);
        k.event.character = byte;
        k.event.shift = byte == '+' || (byte >= 'A' && byte <= 'Z') || byte == '"' || byte == '&';
        keys.push_back(k);
        at += gap_ms;
    }
    return keys;
}

ScriptedKey special_key(int64_t at_ms, Key key, bool shift, bool ctrl, bool alt)
{
    ScriptedKey k;
    k.at_ms = at_ms;
    k.event.key = key;
    k.event.shift = shift;
    k.event.ctrl = ctrl;
    k.event.alt = alt;
    return k;
}
