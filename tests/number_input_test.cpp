// Line input of a number: the number rules as a table, entries typed key by
// key through the headless runtime (the entry left on the page and the
// variable's value), the exit request during input, and a seeded property
// test of random key sequences.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "headless.h"
#include "keys.h"
#include "number_input.h"
#include "page.h"
#include "run_control.h"
#include "runtime.h"
#include "test_support.h"
#include "text.h"

namespace {

// ------------------------------------------------------------- the rules

struct RuleCase {
    std::string entry;
    bool acceptable;
};

std::string repeated(char c, size_t n) { return std::string(n, c); }

TEST(NumberRules, AcceptAndRefuseEntries)
{
    const std::vector<RuleCase> cases = {
        // Fields and quotes.
        {"", true}, {"1,5", false}, {"1 5", false}, {"\"7\"", true}, {"\"", true},
        {"\"7", true}, {"\"\"", true}, {"\"7\"1", false}, {"7\"", false}, {"\"7,\"", false},
        // Hexadecimal and octal.
        {"&", true}, {"&H", true}, {"&hff", true}, {"&H" + repeated('F', 16), true},
        {"&H" + repeated('F', 17), false}, {"&HG", false}, {"&X", false}, {"&17", false},
        {"&O", true}, {"&o17", true}, {"&O8", false}, {"&O1" + repeated('7', 21), true},
        {"&O2" + repeated('0', 21), false}, {"&O" + repeated('7', 21), true},
        {"&O0" + repeated('7', 22), false}, {"&HF ", false},
        // Sign and integer part.
        {"-", true}, {"-5", true}, {"+5", false}, {"5-", false}, {"--5", false},
        {"0", true}, {"-0", true}, {"0.", true}, {"0.5", true}, {"105", true},
        {"05", false}, {"00", false}, {"0E5", false},
        // Point.
        {".5", true}, {"-.5", true}, {"5.", true}, {".", true}, {"-.", true}, {"5.5.", false},
        // Exponent letter.
        {"5E3", true}, {"50E3", true}, {"5.5E3", true}, {"0.5E3", true}, {".5E3", true},
        {"5.0E3", true}, {"5e3", true}, {"E3", false}, {"-E3", false}, {"5.E3", false},
        {".E3", false}, {"0.0E3", false}, {"5D3", false}, {"5d3", false},
        // Exponent sign and digits.
        {"5E-3", true}, {"5E+3", true}, {"5E0", true}, {"5E", true}, {"5E-", true},
        {"5E05", false}, {"5E-+3", false}, {"5E3.5", false}, {"5E3E", false},
        // Size: digits with a fraction.
        {"1.2345678", true}, {"1.23456789", false}, {"12345678.0", true},
        {"12345678.00", false}, {"123456789", true}, {".00000000012345678", true},
        {".000000000123456789", false},
        // Size: the largest power.
        {"1" + repeated('1', 38), true}, {"1" + repeated('1', 39), false},
        {"3E38", true}, {"4E38", false}, {"3402823E32", true}, {"3402824E32", false},
        {"3402822999E29", true}, {"0.5E39", false}, {"0.3E39", true},
        {"0.00000001", true}, {"0.000000000", true}, {"0.123456789", false},
        // Size: the smallest power and the leading zeros of the fraction.
        {"1E-45", true}, {"1E-46", false}, {"1.3E-45", false}, {"1.5E-45", true},
        {"." + repeated('0', 43), true}, {"." + repeated('0', 44), false},
        {"." + repeated('0', 43) + "1", true}, {"." + repeated('0', 43) + "1E-1", true}, {"." + repeated('0', 43) + "1E-2", false},
        {"." + repeated('0', 43) + "14013E-1", true},
        // Exponents of any length saturate.
        {"1E" + repeated('9', 300), false}, {"1E-" + repeated('9', 300), false},
        // Bytes outside the forms.
        {std::string("1\0", 2), false}, {"\xff", false}, {"1\t", false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(number_entry_acceptable(c.entry), c.acceptable) << "entry [" << c.entry << "]";
}

struct ValueCase {
    std::string entry;
    float value;
};

TEST(NumberRules, ValueOfAnAcceptedEntry)
{
    const std::vector<ValueCase> cases = {
        {"", 0}, {"-", 0}, {"0", 0}, {"-0", 0}, {".", 0}, {"-.", 0}, {"&", 0}, {"&H", 0}, {"&o", 0},
        {"24", 24}, {"-4", -4}, {".5", 0.5f}, {"1.5E3", 1500}, {"123456789", 123456789.0f},
        {"3E38", 3e38f}, {"1E-4", 1e-4f}, {"&HFF", 255}, {"&hff", 255}, {"&O17", 15},
        {"\"7\"", 7}, {"\"-2.5", -2.5f},
        {"&H" + repeated('F', 16), 18446744073709551615.0f},
        {"&O1" + repeated('7', 21), 18446744073709551615.0f},
    };
    for (const ValueCase& c : cases) {
        ASSERT_TRUE(number_entry_acceptable(c.entry)) << c.entry;
        const float v = number_entry_value(c.entry);
        EXPECT_EQ(std::memcmp(&v, &c.value, sizeof v), 0) << "entry [" << c.entry << "] gave " << v;
    }
}

// Any bytes at all: no crash, and an accepted entry holds only the bytes of
// the forms.
TEST(NumberRules, RandomBytesNeverBreakTheRules)
{
    std::mt19937 random(1107);
    const std::string likely = "0123456789.-+Ee&HhOoDF\", 19";
    for (int n = 0; n < 20000; ++n) {
        std::string entry(random() % 70, '\0');
        for (char& c : entry)
            c = random() % 4 == 0 ? static_cast<char>(random() % 256) : likely[random() % likely.size()];
        const bool ok = number_entry_acceptable(entry);
        const float value = number_entry_value(entry);
        (void)value;
        if (ok) {
            EXPECT_EQ(entry.find_first_not_of("0123456789.-+EeHhOoABCDEFabcdef&\""), std::string::npos)
                << entry;
        }
    }
}

// ------------------------------------------------------ typing on the page

// The input routine as the program calls it: colours, cursor, prompt, input.
struct InputSetup {
    int row = 3;
    int column = 7;
    std::string prompt = " Z=";
};
InputSetup setup;
float variable = -99;
bool input_returned = false;
std::string reference_entry;   // what the reference routine prints

void prepare_screen()
{
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_colors(14, 0, 0, 1);
    set_text_cursor(setup.row, setup.column, 0, 0, 0, 3);
    Text prompt;
    prompt.bytes = setup.prompt;
    print_text(&prompt, 0);
}

void input_routine()
{
    prepare_screen();
    input_targets[1] = InputTarget{&variable, input_type_single};
    input_numbers(1, 1);
    if (exit_requested_flag.load() != 0) halt_program_thread();
    input_returned = true;
}

// The prompt and an entry printed key by key, then the line end.
void reference_routine()
{
    prepare_screen();
    for (const char c : reference_entry) {
        Text one;
        one.bytes.assign(1, c);
        print_text(&one, 0);
    }
    const Text empty;
    print_text(&empty, 1);
}

struct InputOutcome {
    HeadlessResult result;
    std::vector<uint8_t> pixels;
    int cursor_row = 0;
    int cursor_column = 0;
};

InputOutcome type_into_input(const std::vector<ScriptedKey>& keys, int64_t close_at_ms = -1)
{
    variable = -99;
    input_returned = false;
    HeadlessOptions options;
    options.keys = keys;
    options.close_at_ms = close_at_ms;
    options.time_limit_ms = 600'000;
    InputOutcome outcome;
    outcome.result = run_headless(input_routine, options);
    outcome.pixels = page_indexes(current_page());
    outcome.cursor_row = current_page().cursor_row;
    outcome.cursor_column = current_page().cursor_column;
    return outcome;
}

InputOutcome reference_page(const std::string& entry)
{
    reference_entry = entry;
    InputOutcome outcome;
    outcome.result = run_headless(reference_routine, {});
    outcome.pixels = page_indexes(current_page());
    outcome.cursor_row = current_page().cursor_row;
    outcome.cursor_column = current_page().cursor_column;
    return outcome;
}

// Typed keys; the bell (7) is Ctrl+G. A key after a bell waits for the
// bell's pause, so that no key is lost to a full queue.
std::vector<ScriptedKey> keys_for(const std::string& text, int64_t start_ms = 100, int64_t gap_ms = 20)
{
    std::vector<ScriptedKey> keys;
    int64_t at = start_ms;
    for (const char c : text) {
        ScriptedKey k = typed_keys(std::string(1, c), at).front();
        k.event.ctrl = c == '\a';
        keys.push_back(k);
        at += c == '\a' ? 300 : gap_ms;
    }
    return keys;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct TypedCase {
    std::string keys;   // '\r' Enter, '\b' Backspace, '\t' Tab, '\a' bell
    std::string kept;
    float value;
};

TEST(InputNumbers, EntriesTypedKeyByKeyLeaveTheKeptEntryAndItsValue)
{
    setup = InputSetup{};
    const std::vector<TypedCase> cases = {
        {"24\r", "24", 24},
        {"-4\r", "-4", -4},
        {"+4\r", "4", 4},
        {"05\r", "0", 0},
        {".5\r", ".5", 0.5f},
        {"1.E3\r", "1.3", 1.3f},
        {"1.5E3\r", "1.5E3", 1500},
        {"1D3\r", "13", 13},
        {"123456789\r", "123456789", 123456789.0f},
        {"1.23456789\r", "1.2345678", 1.2345678f},
        {"12345678.0\r", "12345678.0", 12345678},
        {"12345678.00\r", "12345678.0", 12345678},
        {"4E38\r", "4E3", 4000},
        {"3E38\r", "3E38", 3e38f},
        {"1E-46\r", "1E-4", 0.0001f},
        {"1,5\r", "15", 15},
        {"1 5\r", "15", 15},
        {"&HFF\r", "&HFF", 255},
        {"&O17\r", "&O17", 15},
        {"\"7\"1\r", "\"7\"", 7},
        {"\r", "", 0},
        {"-\r", "-", 0},
        // Editing.
        {"\b\r", "", 0},
        {"1.5E3\b\r", "1.5E", number_entry_value("1.5E")},
        {"12\b3\r", "13", 13},
        {"12\t\r", "12", 12},
        {"1\a2\r", "12", 12},
        {"9\b\b\b7\r", "7", 7},
    };
    for (const TypedCase& c : cases) {
        const InputOutcome typed = type_into_input(keys_for(c.keys));
        ASSERT_TRUE(input_returned) << c.keys;
        EXPECT_TRUE(same_bits(variable, c.value)) << "keys [" << c.keys << "] value " << variable;
        const InputOutcome expected = reference_page(c.kept);
        EXPECT_EQ(index_differences(typed.pixels, expected.pixels), "") << "keys [" << c.keys << "]";
        EXPECT_EQ(typed.cursor_row, expected.cursor_row) << c.keys;
        EXPECT_EQ(typed.cursor_column, expected.cursor_column) << c.keys;
    }
}

// Two-character keys are ignored; the key that ends a pause is consumed.
TEST(InputNumbers, KeysThatNeverReachTheEntry)
{
    setup = InputSetup{};
    std::vector<ScriptedKey> keys = keys_for("1", 100);
    keys.push_back(special_key(150, Key::up));
    keys.push_back(special_key(170, Key::f1));
    keys.push_back(special_key(190, Key::pause));
    const std::vector<ScriptedKey> rest = keys_for("92\r", 210);
    keys.insert(keys.end(), rest.begin(), rest.end());
    const InputOutcome typed = type_into_input(keys);
    ASSERT_TRUE(input_returned);
    EXPECT_EQ(variable, 12);
    EXPECT_EQ(index_differences(typed.pixels, reference_page("12").pixels), "");
}

// An entry that reaches the last column: a refused key takes the new line
// back, and the next key still goes to the next row.
TEST(InputNumbers, ARefusedKeyAfterTheLastColumnKeepsTheWrap)
{
    setup = InputSetup{};
    setup.column = 76;   // the prompt fills columns 76 to 78
    const InputOutcome typed = type_into_input(keys_for("12x3\r"));
    ASSERT_TRUE(input_returned);
    EXPECT_EQ(variable, 123);
    const InputOutcome expected = reference_page("123");
    EXPECT_EQ(index_differences(typed.pixels, expected.pixels), "");
    EXPECT_EQ(typed.cursor_row, expected.cursor_row);
}

// No entry the rules accept comes near 255 characters: 300 digits keep the
// longest integer that fits a single value, 39 digits.
TEST(InputNumbers, ALongRunOfKeysKeepsOnlyWhatTheRulesAllow)
{
    setup = InputSetup{};
    const std::string ones(300, '1');
    const InputOutcome typed = type_into_input(keys_for(ones + "\r", 100, 12));
    ASSERT_TRUE(input_returned);
    const std::string kept(39, '1');
    EXPECT_TRUE(same_bits(variable, number_entry_value(kept)));
    EXPECT_EQ(index_differences(typed.pixels, reference_page(kept).pixels), "");
}

// The window is closed while the input waits: the input returns at once,
// leaving the entry, the block cursor and the variable as they were.
TEST(InputNumbers, AnExitRequestLeavesTheEntryAndTheBlockCursor)
{
    setup = InputSetup{};
    const InputOutcome typed = type_into_input(keys_for("1.5"), 300);
    EXPECT_FALSE(input_returned);
    EXPECT_TRUE(typed.result.ended);
    EXPECT_EQ(typed.result.exit_code, 0);
    EXPECT_LE(typed.result.end_time_ms, 320 + 10);
    EXPECT_EQ(variable, 1.5f);

    // The reference: the prompt, "1.5" and the block cursor after it.
    reference_entry = "1.5";
    run_headless(
        [] {
            prepare_screen();
            Text entry;
            entry.bytes = reference_entry;
            print_text(&entry, 0);
        },
        {});
    Page& page = current_page();
    const int left = (page.cursor_column - 1) * cell_width;
    const int top = (page.cursor_row - 1) * cell_height;
    for (int y = top; y < top + cell_height; ++y)
        for (int x = left; x < left + cell_width; ++x) page.set(x, y, page.get(x, y) ^ 14);
    EXPECT_EQ(index_differences(typed.pixels, page_indexes(current_page())), "");
}

// Real threads: keys posted from another thread while the input runs on the
// program thread and the housekeeping thread builds frames from the page.

std::atomic<bool> input_started{false};
std::atomic<bool> input_done{false};

void input_then_wait_for_the_end()
{
    input_started.store(true);
    input_routine();
    input_done.store(true);
    for (;;) {
        platform_sleep_ms(5);
        statement_check(1);
    }
}

TEST(InputNumbers, KeysFromTheWindowThreadReachTheInput)
{
    setup = InputSetup{};
    input_started.store(false);
    input_done.store(false);
    RealTimeTestPlatform real_time;
    set_platform(&real_time);
    std::thread window([] {
        // The window's keys come once the runtime has set its run up.
        while (!input_started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const char c : std::string("2x4\r")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            KeyEvent e;
            e.character = static_cast<unsigned char>(c);
            post_key_down(e);
        }
        while (!input_done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        request_close();
    });
    const int code = runtime_main(0, nullptr, input_then_wait_for_the_end, WindowBackend{});
    window.join();
    set_platform(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(variable, 24);
}

// ------------------------------------------------------- random key runs

// What the input keeps, key by key, by its editing rules.
std::string kept_entry_after(const std::string& keys)
{
    std::string entry;
    auto type = [&](char c) {
        if (entry.size() >= 255) return;
        entry.push_back(c);
        while (!number_entry_acceptable(entry)) entry.pop_back();
    };
    for (const char c : keys) {
        switch (c) {
        case '\r': return entry;
        case '\b':
            if (!entry.empty()) entry.pop_back();
            while (!number_entry_acceptable(entry)) entry.pop_back();
            break;
        case '\t':
            for (size_t n = 8 - entry.size() % 8; n > 0; --n) type(' ');
            break;
        case '\a': break;
        default: type(c);
        }
    }
    return entry;
}

// The thread sanitizer makes every pixel access slow and finds nothing more
// in a run that has one thread at a time: fewer runs there.
#if defined(__SANITIZE_THREAD__)
constexpr int random_runs = 8;
#else
constexpr int random_runs = 60;
#endif

TEST(InputNumbers, RandomKeySequencesKeepAnAcceptedEntryOnThePage)
{
    std::mt19937 random(5858);
    const std::string alphabet = "123456789123456789012345.-+eEdD&HhOoFf ,\"\b\b\t\ax";
    // Prompts near the right edge make entries wrap, and near the bottom
    // make the text view scroll.
    const int starts[][2] = {{3, 7}, {3, 22}, {3, 76}, {12, 77}, {24, 75}, {25, 70}, {25, 77}};
    for (int run = 0; run < random_runs; ++run) {
        const auto& start = starts[random() % std::size(starts)];
        setup = InputSetup{};
        setup.row = start[0];
        setup.column = start[1];
        std::string keys(1 + random() % 30, ' ');
        for (char& c : keys) c = alphabet[random() % alphabet.size()];
        keys.push_back('\r');

        const InputOutcome typed = type_into_input(keys_for(keys, 50, 15));
        ASSERT_TRUE(input_returned) << "run " << run;
        const std::string kept = kept_entry_after(keys);
        EXPECT_TRUE(number_entry_acceptable(kept)) << kept;
        EXPECT_TRUE(same_bits(variable, number_entry_value(kept)))
            << "run " << run << " entry [" << kept << "] value " << variable;
        const InputOutcome expected = reference_page(kept);
        const std::string difference = index_differences(typed.pixels, expected.pixels);
        EXPECT_EQ(difference, "") << "run " << run << " keys [" << keys << "] entry [" << kept << "]";
        EXPECT_EQ(typed.cursor_row, expected.cursor_row) << "run " << run;
        EXPECT_EQ(typed.cursor_column, expected.cursor_column) << "run " << run;
    }
}

}  // namespace
