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
#include "test_support.h"

namespace {

// Character and scan code of one queued key; the defaulted equality lets whole vectors of pairs be
// compared in one EXPECT_EQ.
struct Pair {
    int character;
    int scan;
    bool operator==(const Pair&) const = default;
};

// Pops until key_queue_pop reports an empty queue, so the queue is always empty afterwards; the
// pairs come back in the order they were popped.
std::vector<Pair> drain_queue()
{
    std::vector<Pair> pairs;
    KeySlot slot;
    while (key_queue_pop(slot)) pairs.push_back({slot.character, slot.scan_code});
    return pairs;
}

// A key press is written as the event itself, by its fields:
// KeyEvent{.character = '+', .shift = true} or KeyEvent{.key = Key::up, .alt = true};
// a modifier not named is not held.

class Keys : public ::testing::Test {
protected:
    // Both renewals run before and after each test, so a pause, an end request, a raised error or
    // a pending key never carries over into the next test.
    void SetUp() override
    {
        renew_run_control();
        renew_keys();
    }
    void TearDown() override
    {
        renew_run_control();
        renew_keys();
    }
};

TEST_F(Keys, FifteenPendingKeysAreKeptTheSixteenthIsDroppedOneMoreFitsAfterARead)
{
    // Sixteen presses, but the queue keeps at most fifteen pending keys: 'p', the sixteenth, is
    // dropped without any sign.
    for (int i = 0; i < 16; ++i) post_key_down(KeyEvent{.character = "abcdefghijklmnop"[i]});
    std::vector<Pair> pairs = drain_queue();
    ASSERT_EQ(pairs.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pairs[i].character, "abcdefghijklmno"[i]) << i;

    // With the queue drained, fifteen pushes succeed and the sixteenth reports failure; popping
    // one frees a single slot, so 'z' fits and the next 'y' fails again.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(key_queue_push('x', 45));
    EXPECT_FALSE(key_queue_push('y', 21));
    KeySlot slot;
    ASSERT_TRUE(key_queue_pop(slot));
    EXPECT_TRUE(key_queue_push('z', 44));
    EXPECT_FALSE(key_queue_push('y', 21));
    // Fourteen 'x' pairs are left after the one pop, plus 'z' at the back, which makes fifteen
    // again.
    pairs = drain_queue();
    ASSERT_EQ(pairs.size(), 15u);
    EXPECT_EQ(pairs.back(), (Pair{'z', 44}));
}

// One press of the mapping table; the name labels any failure message.
struct MappingCase {
    const char* name;
    KeyEvent event;
    std::vector<Pair> queued;   // empty: nothing queued
};

TEST_F(Keys, EachKeyPressQueuesItsPairForTheModifiersHeld)
{
    const std::vector<MappingCase> cases = {
        {"+ with Shift", KeyEvent{.character = '+', .shift = true}, {{43, 13}}},
        {"keypad + as the window gives it", KeyEvent{.character = '+'}, {{43, 13}}},
        {"keypad + as a key", KeyEvent{.key = Key::keypad_plus}, {{43, 13}}},
        {"-", KeyEvent{.character = '-'}, {{45, 12}}},
        {"keypad -", KeyEvent{.key = Key::keypad_minus}, {{45, 12}}},
        {"Enter", KeyEvent{.character = 13}, {{13, 28}}},
        {"keypad Enter", KeyEvent{.key = Key::keypad_enter}, {{13, 28}}},
        {"Backspace", KeyEvent{.character = 8}, {{8, 14}}},
        {"Tab", KeyEvent{.character = 9}, {{9, 15}}},
        {"Esc", KeyEvent{.character = 27}, {{27, 1}}},
        {"0", KeyEvent{.character = '0'}, {{48, 11}}},
        {"1", KeyEvent{.character = '1'}, {{49, 2}}},
        {"9", KeyEvent{.character = '9'}, {{57, 10}}},
        {".", KeyEvent{.character = '.'}, {{46, 52}}},
        {"e", KeyEvent{.character = 'e'}, {{'e', 18}}},
        {"E with Shift (or Caps Lock)", KeyEvent{.character = 'E', .shift = true}, {{'E', 18}}},
        {"space", KeyEvent{.character = ' '}, {{32, 57}}},
        {"=", KeyEvent{.character = '='}, {{'=', 13}}},
        {"Up", KeyEvent{.key = Key::up}, {{0, 72}}},
        {"Left", KeyEvent{.key = Key::left}, {{0, 75}}},
        {"Right", KeyEvent{.key = Key::right}, {{0, 77}}},
        {"Down", KeyEvent{.key = Key::down}, {{0, 80}}},
        {"F1", KeyEvent{.key = Key::f1}, {{0, 59}}},
        {"F12", KeyEvent{.key = Key::f12}, {{0, 134}}},
        {"Delete as a key", KeyEvent{.key = Key::del}, {{0, 83}}},
        {"Delete as the character 127", KeyEvent{.character = 127}, {{0, 83}}},
        {"Page Down", KeyEvent{.key = Key::page_down}, {{0, 81}}},
        {"Alt++", KeyEvent{.character = '+', .shift = true, .alt = true}, {{0, 131}}},
        {"Alt+keypad +", KeyEvent{.key = Key::keypad_plus, .alt = true}, {{0, 131}}},
        {"Alt+-", KeyEvent{.character = '-', .alt = true}, {{0, 130}}},
        {"Alt+a", KeyEvent{.character = 'a', .alt = true}, {{0, 30}}},
        {"Alt+Up", KeyEvent{.key = Key::up, .alt = true}, {{0, 152}}},
        {"Ctrl++", KeyEvent{.character = '+', .shift = true, .ctrl = true}, {}},
        {"Ctrl+keypad +", KeyEvent{.key = Key::keypad_plus, .ctrl = true}, {}},
        {"Ctrl+- (the window gives 45)", KeyEvent{.character = '-', .ctrl = true}, {{31, 12}}},
        {"Ctrl+A (the window gives 1)", KeyEvent{.character = 1, .ctrl = true}, {{1, 30}}},
        {"Ctrl+G", KeyEvent{.character = 7, .ctrl = true}, {{7, 34}}},
        {"Ctrl+H reads as Backspace", KeyEvent{.character = 8, .ctrl = true}, {{8, 14}}},
        {"Ctrl+M reads as Enter", KeyEvent{.character = 13, .ctrl = true}, {{13, 28}}},
        {"Ctrl+Z", KeyEvent{.character = 26, .ctrl = true}, {{26, 44}}},
        {"Ctrl+2 (the window gives 0)", KeyEvent{.character = 0, .ctrl = true}, {{0, 3}}},
        {"Ctrl+Left", KeyEvent{.key = Key::left, .ctrl = true}, {{0, 115}}},
        {"Shift alone", KeyEvent{.key = Key::shift, .shift = true}, {}},
        {"Ctrl alone", KeyEvent{.key = Key::ctrl, .ctrl = true}, {}},
        {"Alt alone", KeyEvent{.key = Key::alt, .alt = true}, {}},
        {"Caps Lock", KeyEvent{.key = Key::caps_lock}, {}},
        {"Num Lock", KeyEvent{.key = Key::num_lock}, {}},
        {"Scroll Lock", KeyEvent{.key = Key::scroll_lock}, {}},
        {"Alt+Enter", KeyEvent{.character = 13, .alt = true}, {}},
        {"Alt+keypad Enter", KeyEvent{.key = Key::keypad_enter, .alt = true}, {}},
        {"no key at all", KeyEvent{.key = Key::none}, {}},
        {"a control code without Ctrl", KeyEvent{.character = 2}, {}},
    };
    // The keys are renewed for every case so that a pair or a pause from an earlier case cannot
    // leak in; no ordinary key may set the end request or the pause.
    for (const MappingCase& c : cases) {
        renew_keys();
        post_key_down(c.event);
        EXPECT_EQ(drain_queue(), c.queued) << c.name;
        EXPECT_EQ(end_requested_flag.load(), 0) << c.name;
        EXPECT_EQ(pause_flag.load(), 0) << c.name;
    }
}

TEST_F(Keys, PauseHoldsUntilTheNextKeyWhichIsConsumed)
{
    // Pause and Ctrl+Num Lock both start a pause: bit 0 of the pause flag is set, and the
    // pending-event flag becomes 1.
    for (const KeyEvent& pause : {KeyEvent{.key = Key::pause}, KeyEvent{.key = Key::num_lock, .ctrl = true}}) {
        renew_run_control();
        renew_keys();
        post_key_down(pause);
        EXPECT_EQ(pause_flag.load() & 1, 1);
        EXPECT_EQ(event_pending_flag.load(), 1u);
        post_key_down(KeyEvent{.character = '+', .shift = true});   // only ends the pause
        EXPECT_EQ(pause_flag.load() & 1, 0);
        EXPECT_TRUE(drain_queue().empty());
        // Once the pause is over, the same key queues its usual pair, 43 and 13.
        post_key_down(KeyEvent{.character = '+', .shift = true});
        EXPECT_EQ(drain_queue(), (std::vector<Pair>{{43, 13}}));
    }
    // A modifier alone ends a pause too.
    renew_keys();
    post_key_down(KeyEvent{.key = Key::pause});
    post_key_down(KeyEvent{.key = Key::shift, .shift = true});
    EXPECT_EQ(pause_flag.load() & 1, 0);
    // The Shift press ends the pause, yet it queues nothing, just as Shift alone never queues
    // anything.
    EXPECT_TRUE(drain_queue().empty());
}

TEST_F(Keys, CtrlBreakAndCtrlScrollLockAskForTheEndAndQueueNothing)
{
    // Ctrl+Break, Ctrl+Pause and Ctrl+Scroll Lock are the three presses that ask for the end.
    for (const KeyEvent& e : {KeyEvent{.key = Key::break_key, .ctrl = true}, KeyEvent{.key = Key::pause, .ctrl = true},
                              KeyEvent{.key = Key::scroll_lock, .ctrl = true}}) {
        renew_run_control();
        renew_keys();
        post_key_down(KeyEvent{.key = Key::pause});   // even while paused
        post_key_down(e);
        // The end request is set to 1, and neither the pause key nor the end key leaves anything
        // in the queue.
        EXPECT_EQ(end_requested_flag.load(), 1);
        EXPECT_TRUE(drain_queue().empty());
    }
}

// Marks the temporary strings, reads one key without waiting and copies its bytes before releasing
// back to the mark, so the returned string does not depend on released storage; "<null>" keeps a
// null result distinct from an empty read.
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
    // The temporary string storage is renewed at the start and again at the end, so the reads here
    // start from, and leave, a fresh store.
    renew_text_values();
    EXPECT_EQ(read_key_bytes(), "");
    post_key_down(KeyEvent{.character = '+', .shift = true});
    post_key_down(KeyEvent{.key = Key::keypad_plus});
    post_key_down(KeyEvent{.key = Key::keypad_minus});
    post_key_down(KeyEvent{.key = Key::up});
    post_key_down(KeyEvent{.character = 13});
    // Each read takes exactly one key: Shift++ and keypad + both read as "+", Up reads as the two
    // bytes 0 and 'H' (72, its scan code), Enter reads as "\r", and an empty queue reads as "".
    EXPECT_EQ(read_key_bytes(), "+");
    EXPECT_EQ(read_key_bytes(), "+");
    EXPECT_EQ(read_key_bytes(), "-");
    EXPECT_EQ(read_key_bytes(), std::string("\0H", 2));
    EXPECT_EQ(read_key_bytes(), "\r");
    EXPECT_EQ(read_key_bytes(), "");

    // A pending error: nothing is taken.
    post_key_down(KeyEvent{.character = '7'});
    // While error 5 is pending, the read returns "" and leaves '7' queued; once renew_run_control
    // clears the error, the same '7' is read.
    raise_error(5);
    EXPECT_EQ(read_key_bytes(), "");
    renew_run_control();
    EXPECT_EQ(read_key_bytes(), "7");
    renew_text_values();
}

// One writer thread and one reader thread, no lock: every key arrives once
// and in order (the writer retries while the queue is full).
TEST_F(Keys, WriterAndReaderThreadsPassEveryKeyInOrder)
{
    // 20000 keys is far more than the fifteen the queue holds, so the writer often has to wait on
    // the reader; the character is the low byte of i and the scan code the next byte, so i = 300
    // pushes (44, 1).
    constexpr int count = 20000;
    std::thread writer([] {
        for (int i = 0; i < count; ++i) {
            const auto c = static_cast<uint8_t>(i);
            const auto s = static_cast<uint8_t>(i >> 8);
            while (!key_queue_push(c, s)) std::this_thread::yield();
        }
    });
    // On an empty queue the reader yields and tries again; each popped pair is checked against the
    // count received so far, which catches a lost, repeated or reordered key.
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
    // The writer is joined before the checks, and the final pop must find nothing, so no key
    // arrived twice.
    writer.join();
    EXPECT_TRUE(in_order);
    KeySlot slot;
    EXPECT_FALSE(key_queue_pop(slot));
}

}  // namespace
