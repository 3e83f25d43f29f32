// The keyboard: the key queue, what each key press becomes, and the key read
// that never waits.
//
// keyboard_key_down runs on the main thread (post_key_down, from the
// window's callbacks), the readers on the program thread. The queue has one
// writer and one reader: the writer stores a slot's two bytes before it
// publishes the new tail (release), the reader takes them before it
// publishes the new head, so neither side ever touches a slot the other one
// owns.
//
// Codes are those of the PC keyboard (scan-code set 1): an ordinary key is
// its character and its scan code; a key without a character (cursor,
// function and editing keys, Alt combinations) is NUL and a code.
#include "keys.h"

#include <cstddef>

#include "platform.h"
#include "run_control.h"
#include "run_part.h"
#include "wake.h"

constinit KeyQueue key_queue;

namespace {
constinit KeysState keys;
}  // namespace

// For the tests alone (declared in tests/test_support.h).
KeysState& keys_state() { return keys; }

void renew_keys()
{
    renew(key_queue);
    renew(keys);
}

namespace {

// The program thread's wake word as read_key_nowait read it just before it
// looked at the queue (program thread only).
uint32_t& wake_seen_by_last_read() { return keys.wake_seen_by_last_read; }

constexpr uint8_t queue_mask = 15;   // 16 slots
constexpr int no_code = -1;          // the combination gives nothing

bool key_queue_full()
{
    const uint8_t next = (key_queue.tail.load(std::memory_order_relaxed) + 1) & queue_mask;
    return next == key_queue.head.load(std::memory_order_acquire);
}

// One key of the main keyboard that gives a character.
struct CharacterKey {
    char plain;
    char shifted;
    uint8_t scan;
    int alt;    // the code after NUL with Alt held
    int ctrl;   // the one character with Ctrl held
};

// US layout. Letters are matched in either case (Shift and Caps Lock decide
// the case, and the character arrives as typed).
constexpr CharacterKey character_keys[] = {
    {'1', '!', 2, 120, no_code},   {'2', '@', 3, 121, 0},
    {'3', '#', 4, 122, no_code},   {'4', '$', 5, 123, no_code},
    {'5', '%', 6, 124, no_code},   {'6', '^', 7, 125, 30},
    {'7', '&', 8, 126, no_code},   {'8', '*', 9, 127, no_code},
    {'9', '(', 10, 128, no_code},  {'0', ')', 11, 129, no_code},
    {'-', '_', 12, 130, 31},       {'=', '+', 13, 131, no_code},
    {'q', 'Q', 16, 16, 17},        {'w', 'W', 17, 17, 23},
    {'e', 'E', 18, 18, 5},         {'r', 'R', 19, 19, 18},
    {'t', 'T', 20, 20, 20},        {'y', 'Y', 21, 21, 25},
    {'u', 'U', 22, 22, 21},        {'i', 'I', 23, 23, 9},
    {'o', 'O', 24, 24, 15},        {'p', 'P', 25, 25, 16},
    {'[', '{', 26, 26, 27},        {']', '}', 27, 27, 29},
    {'a', 'A', 30, 30, 1},         {'s', 'S', 31, 31, 19},
    {'d', 'D', 32, 32, 4},         {'f', 'F', 33, 33, 6},
    {'g', 'G', 34, 34, 7},         {'h', 'H', 35, 35, 8},
    {'j', 'J', 36, 36, 10},        {'k', 'K', 37, 37, 11},
    {'l', 'L', 38, 38, 12},        {';', ':', 39, 39, no_code},
    {'\'', '"', 40, 40, no_code},  {'`', '~', 41, 41, no_code},
    {'\\', '|', 43, 43, 28},       {'z', 'Z', 44, 44, 26},
    {'x', 'X', 45, 45, 24},        {'c', 'C', 46, 46, 3},
    {'v', 'V', 47, 47, 22},        {'b', 'B', 48, 48, 2},
    {'n', 'N', 49, 49, 14},        {'m', 'M', 50, 50, 13},
    {',', '<', 51, 51, no_code},   {'.', '>', 52, 52, no_code},
    {'/', '?', 53, 53, no_code},   {' ', ' ', 57, no_code, no_code},
};

// Keys whose character is a control code, as the window delivers them, and
// the code after NUL with Alt. With Ctrl they arrive unchanged: Ctrl+H,
// Ctrl+I, Ctrl+M and Ctrl+[ give 8, 9, 13 and 27 with Ctrl, the same
// characters as Backspace, Tab, Enter and Esc, and they read the same.
struct ControlKey {
    uint8_t character;
    uint8_t scan;
    int alt;
};
constexpr ControlKey control_keys[] = {
    {13, 28, no_code},   // Enter (Alt+Enter never gets here)
    {8, 14, 14},         // Backspace
    {9, 15, 165},        // Tab
    {27, 1, 1},          // Esc
};

// Keys without a character: the code after NUL, plain, with Shift, Ctrl, Alt.
struct ExtendedKey {
    Key key;
    uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKey extended_keys[] = {
    {Key::up, 72, 72, 141, 152},         {Key::down, 80, 80, 145, 160},
    {Key::left, 75, 75, 115, 155},       {Key::right, 77, 77, 116, 157},
    {Key::page_up, 73, 73, 132, 153},    {Key::page_down, 81, 81, 118, 161},
    {Key::home, 71, 71, 119, 151},       {Key::end, 79, 79, 117, 159},
    {Key::insert, 82, 82, 146, 162},     {Key::del, 83, 83, 147, 163},
    {Key::f1, 59, 84, 94, 104},          {Key::f2, 60, 85, 95, 105},
    {Key::f3, 61, 86, 96, 106},          {Key::f4, 62, 87, 97, 107},
    {Key::f5, 63, 88, 98, 108},          {Key::f6, 64, 89, 99, 109},
    {Key::f7, 65, 90, 100, 110},         {Key::f8, 66, 91, 101, 111},
    {Key::f9, 67, 92, 102, 112},         {Key::f10, 68, 93, 103, 113},
    {Key::f11, 133, 135, 137, 139},      {Key::f12, 134, 136, 138, 140},
};

// The window delivers Ctrl+letter as the control code itself (Ctrl+A = 1);
// the scan code is that of the key the code came from.
int scan_of_control_code(int code)
{
    for (const CharacterKey& k : character_keys)
        if (k.ctrl == code) return k.scan;
    return no_code;
}

const CharacterKey* find_character_key(int character)
{
    for (const CharacterKey& k : character_keys)
        if (k.plain == character || k.shifted == character) return &k;
    return nullptr;
}

bool is_modifier_or_lock(Key key)
{
    switch (key) {
    case Key::shift: case Key::ctrl: case Key::alt:
    case Key::caps_lock: case Key::num_lock: case Key::scroll_lock:
        return true;
    default:
        return false;
    }
}

struct Pair {
    int character = no_code;   // no_code: nothing is queued
    int scan = 0;
};

Pair extended(int code) { return code == no_code ? Pair{} : Pair{0, code}; }

// The pair of a key that gives a character, as the window delivers it (the
// character already carries Shift and Caps Lock).
Pair pair_of_character(int character, bool ctrl, bool alt)
{
    // The window gives the delete key as the character 127.
    if (character == 127) return extended(ctrl ? 147 : alt ? 163 : 83);

    for (const ControlKey& k : control_keys) {
        if (k.character != character) continue;
        if (alt) return extended(k.alt);
        return Pair{character, k.scan};
    }

    if (ctrl && !alt && character >= 0 && character < 32) {
        // Already a control code (Ctrl+letter, Ctrl+2 as 0).
        const int scan = scan_of_control_code(character);
        return scan == no_code ? Pair{} : Pair{character, scan};
    }

    const CharacterKey* k = find_character_key(character);
    if (k == nullptr) {
        // A character outside the layout (e.g. Latin-1): queued as typed.
        if (character >= 128 && character <= 255 && !ctrl && !alt) return Pair{character, 0};
        return Pair{};
    }
    if (alt) return extended(k->alt);
    if (ctrl) return k->ctrl == no_code ? Pair{} : Pair{k->ctrl, k->scan};
    return Pair{character, k->scan};
}

Pair pair_of_key(Key key, bool shift, bool ctrl, bool alt)
{
    switch (key) {
    case Key::keypad_plus: return pair_of_character('+', ctrl, alt);
    case Key::keypad_minus: return pair_of_character('-', ctrl, alt);
    case Key::keypad_enter: return pair_of_character(13, ctrl, alt);
    default: break;
    }
    for (const ExtendedKey& k : extended_keys) {
        if (k.key != key) continue;
        return extended(alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain);
    }
    return Pair{};
}

bool is_enter(const KeyEvent& e) { return e.character == 13 || e.key == Key::keypad_enter; }

}  // namespace

bool key_queue_push(uint8_t character, uint8_t scan_code)
{
    if (key_queue_full()) return false;
    const uint8_t tail = key_queue.tail.load(std::memory_order_relaxed);
    key_queue.slots[tail] = KeySlot{character, scan_code};
    key_queue.tail.store((tail + 1) & queue_mask, std::memory_order_release);
    return true;
}

bool key_queue_pop(KeySlot& slot)
{
    const uint8_t head = key_queue.head.load(std::memory_order_relaxed);
    if (head == key_queue.tail.load(std::memory_order_acquire)) return false;
    slot = key_queue.slots[head];
    key_queue.head.store((head + 1) & queue_mask, std::memory_order_release);
    return true;
}

bool keyboard_key_down(const KeyEvent& event)
{
    const bool has_character = event.character >= 0;
    const Key key = has_character ? Key::none : event.key;

    // Ctrl+Break (Ctrl+Pause is Break) and Ctrl+Scroll Lock end the program.
    if (key == Key::break_key || (event.ctrl && (key == Key::pause || key == Key::scroll_lock))) {
        request_end();
        return true;
    }
    // Pause and Ctrl+Num Lock freeze the picture and hold the routine.
    if (key == Key::pause || (event.ctrl && key == Key::num_lock)) {
        pause_flag.fetch_or(1);
        event_pending_flag.store(1);
        wake_program();
        return true;
    }
    // While paused, any key only ends the pause.
    if ((pause_flag.load() & 1) != 0) {
        pause_flag.fetch_and(static_cast<uint8_t>(~1u));
        wake_program();
        return true;
    }
    if (event.alt && is_enter(event)) return false;   // the presentation's
    if (!has_character && (key == Key::none || is_modifier_or_lock(key))) return true;

    const Pair pair = has_character
                          ? pair_of_character(event.character, event.ctrl, event.alt)
                          : pair_of_key(key, event.shift, event.ctrl, event.alt);
    if (pair.character == no_code) return true;
    // The slot's tail is published (release) before the wake.
    if (key_queue_push(static_cast<uint8_t>(pair.character), static_cast<uint8_t>(pair.scan))) wake_program();
    return true;
}

Text* read_key_nowait()
{
    if (error_pending()) return temp_string_from_bytes("", 0);
    runtime_yield();
    wake_seen_by_last_read() = program_wake.read();   // before the queue is looked at
    KeySlot slot;
    if (!key_queue_pop(slot)) return temp_string_from_bytes("", 0);
    if (slot.character != 0 || slot.scan_code == 0) {
        const char one[1] = {static_cast<char>(slot.character)};
        return temp_string_from_bytes(one, 1);
    }
    const char two[2] = {0, static_cast<char>(slot.scan_code)};
    return temp_string_from_bytes(two, 2);
}

void wait_for_key_or_request()
{
    // A pending error, Pause or exit request is for the statement check
    // that follows; nothing to wait for.
    if (event_pending_flag.load() != 0) return;
    // Anything that came since the last read changed the word: no wait.
    program_wake.wait(wake_seen_by_last_read(), no_deadline);
}
