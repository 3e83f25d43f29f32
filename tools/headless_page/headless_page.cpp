// headless_page: the program's page at a chosen moment, as PNG, from a
// headless run on the virtual clock; and an exact comparison of two PNG
// pictures (for the end-to-end tests and the README's screenshot).
//
//   headless_page [--keys TEXT] [--plus N] [--stop-at fixed|drawn|final] OUT.png
//   headless_page compare [--rows Y0 Y1] A.png B.png
//
// --keys: typed from 0 ms on, 20 ms apart; "\r" is Enter, "\b" Backspace,
// "\\" a backslash (default "24\r4\r": 24 slots, 4 poles).
// --plus: N "+" keys, typed during the first animation step's wait and taken
// one per step (each halves the step time; the picture stays the same).
// --stop-at:
//   fixed  the fixed frame, before the first step draws anything;
//   drawn  the whole drawing, the routine waiting for its last key;
//   final  one key later: the closing prompt on the bottom row (default).
//
// The page is written as a 4-bit indexed PNG with the page's palette.
//
// compare: exit code 0 when both pictures have the same size and the same
// colour at every pixel (only in rows Y0 to Y1 with --rows); otherwise 1,
// with the number of differing pixels and the first few on stderr. Reads
// any PNG picture (the page pictures written here, the X test driver's
// screenshots, pictures of other programs) and compares the colours it
// shows, alpha left out: an indexed page and an RGB screenshot of it match.
//
// Exit codes: 0 done / same, 1 failed / different, 2 usage.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "page.h"
#include "png_file.h"
#include "program_main.h"
#include "program_state.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr int64_t key_gap_ms = 20;
// Virtual time after the last typed key: the fixed frame is up and the
// first step is in its one-second wait at +150 ms; the "+" keys follow.
constexpr int64_t fixed_after_ms = 150;
constexpr int64_t plus_after_ms = 200;
constexpr int64_t plus_gap_ms = 50;
// No run is followed beyond this virtual time (the runtime's own limit).
constexpr int64_t longest_run_ms = 24LL * 3600 * 1000;

void usage()
{
    std::fputs("usage: headless_page [--keys TEXT] [--plus N] [--stop-at fixed|drawn|final] OUT.png\n"
               "       headless_page compare [--rows Y0 Y1] A.png B.png\n",
               stderr);
}

bool parse_int(const char* text, long low, long high, long& out)
{
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// "\r", "\b" and "\\" as the bytes they stand for; false on any other escape.
bool unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

// ---- The page at a moment of the run ----

enum class Moment { fixed, drawn, final };

struct Script {
    std::string typed;
    long plus_count = 0;
};

// The keys of the run: the typed text, then the "+" keys.
std::vector<ScriptedKey> script_keys(const Script& script)
{
    std::vector<ScriptedKey> keys = typed_keys(script.typed, 0, key_gap_ms);
    const int64_t last = keys.empty() ? 0 : keys.back().at_ms;
    for (long i = 0; i < script.plus_count; ++i) {
        const std::vector<ScriptedKey> plus = typed_keys("+", last + plus_after_ms + i * plus_gap_ms);
        keys.insert(keys.end(), plus.begin(), plus.end());
    }
    return keys;
}

int64_t last_typed_ms(const Script& script)
{
    return script.typed.empty() ? 0 : static_cast<int64_t>(script.typed.size() - 1) * key_gap_ms;
}

HeadlessResult run_closed_at(const std::vector<ScriptedKey>& keys, int64_t close_at_ms)
{
    HeadlessOptions options;
    options.keys = keys;
    options.close_at_ms = close_at_ms;
    return run_headless(winding::program_main, options);
}

bool in_final_wait() { return winding::phase == 4.0f; }

bool run_to(Moment moment, const Script& script, std::string& error)
{
    const std::vector<ScriptedKey> keys = script_keys(script);
    if (moment == Moment::fixed) {
        const HeadlessResult result = run_closed_at(keys, last_typed_ms(script) + fixed_after_ms);
        // Stopped in the wait of the first step of phase 1: nothing of the
        // animation drawn yet (a step draws after its wait).
        if (result.end_requested || winding::phase != 1.0f || winding::loop_index != 1.0f) {
            error = result.end_requested ? "the run ended before the animation"
                                 : "the run was not in the first animation step's wait (phase " +
                                       std::to_string(winding::phase) + ", step " +
                                       std::to_string(winding::loop_index) + ")";
            return false;
        }
        return true;
    }

    // The end of the drawing: the first close time (doubling) that finds
    // the routine past the animation, waiting for a key.
    int64_t drawn_at = last_typed_ms(script) + 2000;
    for (;;) {
        const HeadlessResult result = run_closed_at(keys, drawn_at);
        if (result.end_requested) {
            error = "the run ended before its drawing was finished";
            return false;
        }
        if (in_final_wait()) break;
        if (drawn_at > longest_run_ms / 2) {
            error = "the drawing did not finish within the virtual time limit";
            return false;
        }
        drawn_at *= 2;
    }
    if (moment == Moment::drawn) return true;

    // One key more: the closing prompt, waiting for the last key.
    std::vector<ScriptedKey> with_key = keys;
    const std::vector<ScriptedKey> key = typed_keys("x", drawn_at + 100);
    with_key.insert(with_key.end(), key.begin(), key.end());
    const HeadlessResult result = run_closed_at(with_key, drawn_at + 1100);
    if (result.end_requested || !result.close_requested) {
        error = "the run did not stop at the closing prompt";
        return false;
    }
    return true;
}

int page_command(int argc, char** argv)
{
    Script script;
    script.typed = "24\r4\r";
    Moment moment = Moment::final;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--keys" && has_value) {
            if (!unescape(argv[++i], script.typed)) {
                std::fprintf(stderr, "headless_page: unknown escape in --keys %s\n", argv[i]);
                return exit_usage;
            }
        } else if (arg == "--plus" && has_value) {
            if (!parse_int(argv[++i], 0, 15, script.plus_count)) {
                std::fprintf(stderr, "headless_page: --plus takes 0 to 15 (the key queue's room)\n");
                return exit_usage;
            }
        } else if (arg == "--stop-at" && has_value) {
            const std::string name = argv[++i];
            if (name == "fixed") moment = Moment::fixed;
            else if (name == "drawn") moment = Moment::drawn;
            else if (name == "final") moment = Moment::final;
            else {
                usage();
                return exit_usage;
            }
        } else if (out.empty() && !arg.empty() && arg[0] != '-') {
            out = arg;
        } else {
            usage();
            return exit_usage;
        }
    }
    if (out.empty()) {
        usage();
        return exit_usage;
    }

    std::string error;
    if (!run_to(moment, script, error)) {
        std::fprintf(stderr, "headless_page: %s\n", error.c_str());
        return exit_failed;
    }
    if (!write_page_png(current_page(), out)) {
        std::fprintf(stderr, "headless_page: cannot write %s\n", out.c_str());
        return exit_failed;
    }
    return exit_ok;
}

// ---- Comparison ----

std::string hex_colour(const uint8_t* p)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
}

int compare_command(int argc, char** argv)
{
    long first_row = 0;
    long last_row = -1;   // -1: to the bottom
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 2 < argc) {
            if (!parse_int(argv[i + 1], 0, 65535, first_row) || !parse_int(argv[i + 2], 0, 65535, last_row) ||
                last_row < first_row) {
                usage();
                return exit_usage;
            }
            i += 2;
        } else if (!arg.empty() && arg[0] != '-') {
            paths.push_back(arg);
        } else {
            usage();
            return exit_usage;
        }
    }
    if (paths.size() != 2) {
        usage();
        return exit_usage;
    }
    PngColours a, b;
    std::string error;
    if (!read_png_rgb(paths[0], a, error) || !read_png_rgb(paths[1], b, error)) {
        std::fprintf(stderr, "compare: %s\n", error.c_str());
        return exit_failed;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "compare: sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
        return exit_failed;
    }
    const long bottom = last_row < 0 ? long(a.height) - 1 : std::min<long>(last_row, long(a.height) - 1);
    size_t differing = 0;
    std::string first;
    for (long y = first_row; y <= bottom; ++y) {
        for (size_t x = 0; x < a.width; ++x) {
            const size_t at = (size_t(y) * a.width + x) * 3;
            if (std::memcmp(&a.rgb[at], &b.rgb[at], 3) == 0) continue;
            if (++differing <= 8)
                first += "  (" + std::to_string(x) + "," + std::to_string(y) + "): " + hex_colour(&a.rgb[at]) +
                         " and " + hex_colour(&b.rgb[at]) + "\n";
        }
    }
    if (differing == 0) return exit_ok;
    std::fprintf(stderr, "compare: %zu pixels differ; the first:\n%s", differing, first.c_str());
    return exit_failed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "compare") == 0) return compare_command(argc, argv);
    return page_command(argc, argv);
}
