// The headless runtime: the routine on its program thread, a virtual clock,
// scripted keys and boxes, and the runtime's own housekeeping turns run
// inside the program thread's waits.
#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <limits>
#include <thread>

#include "backend.h"

namespace {

constexpr int64_t never = std::numeric_limits<int64_t>::max();

class VirtualPlatform final : public Platform {
public:
    VirtualPlatform(const HeadlessOptions& options, HeadlessResult& result)
        : options_(options), result_(result), keys_(options.keys), housekeeping_(options.build_frames)
    {
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_ms < b.at_ms; });
        close_us_ = options.time_limit_ms * 1000;
        if (options.close_at_ms >= 0) close_us_ = std::min(close_us_, options.close_at_ms * 1000);
    }

    int64_t clock_ms() override { return now_us_.load() / 1000; }
    void yield() override { wait_until(nullptr, 0, now_us_.load() + options_.yield_cost_us); }

    void wait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t deadline_ms) override
    {
        wait_until(&word, seen, deadline_ms < 0 ? never : deadline_ms * 1000);
    }

    // The program thread is the only one: a wake only has to be seen by
    // the next wait, which looks at the words.
    void wake(std::atomic<uint32_t>&) override {}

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
        // What the housekeeping thread does once the program thread has
        // parked: the shutdown ends the run.
        run_due();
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
    // Moves the clock on, handling every scripted key, close and
    // housekeeping turn that falls due on the way, in time order, until the
    // word differs from `seen` (nullptr: a yield) or the deadline.
    void wait_until(const std::atomic<uint32_t>* word, uint32_t seen, int64_t deadline_us)
    {
        ++result_.program_waits;
        for (;;) {
            run_due();
            if (word != nullptr && word->load() != seen) return;
            const int64_t now = now_us_.load();
            if (now >= deadline_us) return;
            int64_t next = std::min(deadline_us, close_done_ ? never : close_us_);
            if (next_key_ < keys_.size()) next = std::min(next, keys_[next_key_].at_ms * 1000);
            if (housekeeping_due_us_ != never) next = std::min(next, housekeeping_due_us_);
            if (next == never) stuck();
            now_us_.store(std::max(now, next));
        }
    }

    // A wait that nothing can ever end (the scripted close has come and
    // gone): a fault of the runtime, which a test must see rather than hang.
    [[noreturn]] static void stuck()
    {
        std::fputs("headless runtime: the program thread waits for something that never comes\n", stderr);
        std::abort();
    }

    // Everything due at the current time: keys, the close, and the
    // housekeeping turn when it is due or has been woken.
    void run_due()
    {
        for (;;) {
            const int64_t now = now_us_.load();
            bool ran = false;
            while (next_key_ < keys_.size() && keys_[next_key_].at_ms * 1000 <= now) {
                post_key_down(keys_[next_key_++].event);
                ran = true;
            }
            if (!close_done_ && close_us_ <= now) {
                close_done_ = true;
                request_close();
                ran = true;
            }
            if (housekeeping_.woken() || (housekeeping_due_us_ != never && housekeeping_due_us_ <= now)) {
                ++result_.housekeeping_turns;
                const int64_t next_ms = housekeeping_.turn(now / 1000);
                housekeeping_due_us_ = next_ms < 0 ? never : next_ms * 1000;
                ran = true;
            }
            if (!ran) return;
        }
    }

    const HeadlessOptions& options_;
    HeadlessResult& result_;
    std::vector<ScriptedKey> keys_;
    size_t next_key_ = 0;
    size_t next_answer_ = 0;
    std::atomic<int64_t> now_us_{0};
    int64_t close_us_ = never;
    bool close_done_ = false;
    Housekeeping housekeeping_;
    // The first turn comes at once (due at 0), as on the real thread.
    int64_t housekeeping_due_us_ = 0;
};

std::atomic<VirtualPlatform*> running{nullptr};

}  // namespace

HeadlessResult run_headless(ProgramEntry program, const HeadlessOptions& options)
{
    HeadlessResult result;
    VirtualPlatform virtual_platform(options, result);
    running.store(&virtual_platform);
    // A back-end without a window: its platform is the virtual clock, and
    // the housekeeping turns run inside the program thread's waits.
    WindowBackend backend;
    backend.platform = &virtual_platform;
    std::thread program_thread = start_run(program, backend);
    program_thread.join();
    set_platform(nullptr);
    running.store(nullptr);
    result.end_time_ms = virtual_platform.clock_ms();
    result.end_requested = end_was_requested();
    result.close_requested = close_was_requested();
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
