// The keyboard: the queue's limits, what each key press queues, the keys
// that never reach the queue (Pause, Ctrl+Break, Alt+Enter), the key read,
// and the queue under a real writer thread and reader thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "keys.h"
#include "run_control.h"
#include "text_values.h"

namespace {

struct Pair {
    int character;
    int scan;
    bool operator==(const Pair&) const = default;
};

std::vector<Pair> drain_queue()
{
    std::vector<Pair> pairs;
    KeySlot slot;
    while (key_queue_pop(slot)) pairs.push_back({slot.character, slot.scan_code});
    return pairs;
}

KeyEvent character(int c, bool shift = false, bool ctrl = false, bool alt = false)
{
    KeyEvent e;
    e.character = c;
    e.shift = shift;
    e.ctrl = ctrl;
    e.alt = alt;
    return e;
}

KeyEvent key(Key k, bool shift = false, bool ctrl = false, bool alt = false)
{
    KeyEvent e;
    e.key = k;
    e.shift = shift;
    e.ctrl = ctrl;
    e.alt = alt;
    return e;
}

class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        run_control_reset();
        keys_reset();
    }
    void TearDown() override
    {
        run_control_reset();
        keys_reset();
    }
};

TEST_F(Keys, FifteenPendingKeysAreKeptTheSixteenthIsDroppedOneMoreFitsAfterARead)
{
    for (int i = 0; i < 16; ++i) post_key_down(character("abcdefghijklmnop"[i]));
    std::vector<Pair> pairs = drain_queue();
    ASSERT_EQ(pairs.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pairs[i].character, "abcdefghijklmno"[i]) << i;

    for (int i = 0; i < 15; ++i) EXPECT_TRUE(key_queue_push('x', 45));
    EXPECT_FALSE(key_queue_push('y', 21));
    KeySlot slot;
    ASSERT_TRUE(key_queue_pop(slot));
    EXPECT_TRUE(key_queue_push('z', 44));
    EXPECT_FALSE(key_queue_push('y', 21));
    pairs = drain_queue();
    ASSERT_EQ(pairs.size(), 15u);
    EXPECT_EQ(pairs.back(), (Pair{'z', 44}));
}

struct MappingCase {
    const char* name;
    KeyEvent event;
    std::vector<Pair> queued;   // empty: nothing queued
};

TEST_F(Keys, EachKeyPressQueuesItsPairForTheModifiersHeld)
{
    const std::vector<MappingCase> cases = {
        {"+ with Shift", character('+', true), {{43, 13}}},
        {"keypad + as the window gives it", character('+'), {{43, 13}}},
        {"keypad + as a key", key(Key::keypad_plus), {{43, 13}}},
        {"-", character('-'), {{45, 12}}},
        {"keypad -", key(Key::keypad_minus), {{45, 12}}},
        {"Enter", character(13), {{13, 28}}},
        {"keypad Enter", key(Key::keypad_enter), {{13, 28}}},
        {"Backspace", character(8), {{8, 14}}},
        {"Tab", character(9), {{9, 15}}},
        {"Esc", character(27), {{27, 1}}},
        {"0", character('0'), {{48, 11}}},
        {"1", character('1'), {{49, 2}}},
        {"9", character('9'), {{57, 10}}},
        {".", character('.'), {{46, 52}}},
        {"e", character('e'), {{'e', 18}}},
        {"E with Shift (or Caps Lock)", character('E', true), {{'E', 18}}},
        {"space", character(' '), {{32, 57}}},
        {"=", character('='), {{'=', 13}}},
        {"Up", key(Key::up), {{0, 72}}},
        {"Left", key(Key::left), {{0, 75}}},
        {"Right", key(Key::right), {{0, 77}}},
        {"Down", key(Key::down), {{0, 80}}},
        {"F1", key(Key::f1), {{0, 59}}},
        {"F12", key(Key::f12), {{0, 134}}},
        {"Delete as a key", key(Key::del), {{0, 83}}},
        {"Delete as the character 127", character(127), {{0, 83}}},
        {"Page Down", key(Key::page_down), {{0, 81}}},
        {"Alt++", character('+', true, false, true), {{0, 131}}},
        {"Alt+keypad +", key(Key::keypad_plus, false, false, true), {{0, 131}}},
        {"Alt+-", character('-', false, false, true), {{0, 130}}},
        {"Alt+a", character('a', false, false, true), {{0, 30}}},
        {"Alt+Up", key(Key::up, false, false, true), {{0, 152}}},
        {"Ctrl++", character('+', true, true), {}},
        {"Ctrl+keypad +", key(Key::keypad_plus, false, true), {}},
        {"Ctrl+- (the window gives 45)", character('-', false, true), {{31, 12}}},
        {"Ctrl+A (the window gives 1)", character(1, false, true), {{1, 30}}},
        {"Ctrl+G", character(7, false, true), {{7, 34}}},
        {"Ctrl+H reads as Backspace", character(8, false, true), {{8, 14}}},
        {"Ctrl+M reads as Enter", character(13, false, true), {{13, 28}}},
        {"Ctrl+Z", character(26, false, true), {{26, 44}}},
        {"Ctrl+2 (the window gives 0)", character(0, false, true), {{0, 3}}},
        {"Ctrl+Left", key(Key::left, false, true), {{0, 115}}},
        {"Shift alone", key(Key::shift, true), {}},
        {"Ctrl alone", key(Key::ctrl, false, true), {}},
        {"Alt alone", key(Key::alt, false, false, true), {}},
        {"Caps Lock", key(Key::caps_lock), {}},
        {"Num Lock", key(Key::num_lock), {}},
        {"Scroll Lock", key(Key::scroll_lock), {}},
        {"Alt+Enter", character(13, false, false, true), {}},
        {"Alt+keypad Enter", key(Key::keypad_enter, false, false, true), {}},
        {"no key at all", key(Key::none), {}},
        {"a control code without Ctrl", character(2), {}},
    };
    for (const MappingCase& c : cases) {
        keys_reset();
        post_key_down(c.event);
        EXPECT_EQ(drain_queue(), c.queued) << c.name;
        EXPECT_EQ(end_requested_flag.load(), 0) << c.name;
        EXPECT_EQ(pause_flag.load(), 0) << c.name;
    }
}

TEST_F(Keys, PauseHoldsUntilTheNextKeyWhichIsConsumed)
{
    for (const KeyEvent& pause : {key(Key::pause), key(Key::num_lock, false, true)}) {
        run_control_reset();
        keys_reset();
        post_key_down(pause);
        EXPECT_EQ(pause_flag.load() & 1, 1);
        EXPECT_EQ(event_pending_flag.load(), 1u);
        post_key_down(character('+', true));   // only ends the pause
        EXPECT_EQ(pause_flag.load() & 1, 0);
        EXPECT_TRUE(drain_queue().empty());
        post_key_down(character('+', true));
        EXPECT_EQ(drain_queue(), (std::vector<Pair>{{43, 13}}));
    }
    // A modifier alone ends a pause too.
    keys_reset();
    post_key_down(key(Key::pause));
    post_key_down(key(Key::shift, true));
    EXPECT_EQ(pause_flag.load() & 1, 0);
    EXPECT_TRUE(drain_queue().empty());
}

TEST_F(Keys, CtrlBreakAndCtrlScrollLockAskForTheEndAndQueueNothing)
{
    for (const KeyEvent& e : {key(Key::break_key, false, true), key(Key::pause, false, true),
                              key(Key::scroll_lock, false, true)}) {
        run_control_reset();
        keys_reset();
        post_key_down(key(Key::pause));   // even while paused
        post_key_down(e);
        EXPECT_EQ(end_requested_flag.load(), 1);
        EXPECT_TRUE(drain_queue().empty());
    }
}

std::string read_key_bytes()
{
    const size_t mark = temp_string_mark();
    Text* t = read_key_nowait();
    std::string bytes = t != nullptr ? t->bytes : "<null>";
    release_temp_strings(mark, 0);
    return bytes;
}

TEST_F(Keys, ReadKeyGivesOneOrTwoCharactersOrNothing)
{
    text_values_reset();
    EXPECT_EQ(read_key_bytes(), "");
    post_key_down(character('+', true));
    post_key_down(key(Key::keypad_plus));
    post_key_down(key(Key::keypad_minus));
    post_key_down(key(Key::up));
    post_key_down(character(13));
    EXPECT_EQ(read_key_bytes(), "+");
    EXPECT_EQ(read_key_bytes(), "+");
    EXPECT_EQ(read_key_bytes(), "-");
    EXPECT_EQ(read_key_bytes(), std::string("\0H", 2));
    EXPECT_EQ(read_key_bytes(), "\r");
    EXPECT_EQ(read_key_bytes(), "");

    // A pending error: nothing is taken.
    post_key_down(character('7'));
    raise_error(5);
    EXPECT_EQ(read_key_bytes(), "");
    run_control_reset();
    EXPECT_EQ(read_key_bytes(), "7");
    text_values_reset();
}

// One writer thread and one reader thread, no lock: every key arrives once
// and in order (the writer retries while the queue is full).
TEST_F(Keys, WriterAndReaderThreadsPassEveryKeyInOrder)
{
    constexpr int count = 20000;
    std::thread writer([] {
        for (int i = 0; i < count; ++i) {
            const auto c = static_cast<uint8_t>(i);
            const auto s = static_cast<uint8_t>(i >> 8);
            while (!key_queue_push(c, s)) std::this_thread::yield();
        }
    });
    int received = 0;
    bool in_order = true;
    while (received < count) {
        KeySlot slot;
        if (!key_queue_pop(slot)) {
            std::this_thread::yield();
            continue;
        }
        in_order = in_order && slot.character == static_cast<uint8_t>(received) &&
                   slot.scan_code == static_cast<uint8_t>(received >> 8);
        ++received;
    }
    writer.join();
    EXPECT_TRUE(in_order);
    KeySlot slot;
    EXPECT_FALSE(key_queue_pop(slot));
}

}  // namespace
