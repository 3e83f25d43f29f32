// The keys that the window posts beside freeglut's: only those that
// freeglut does not deliver itself.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "keys.h"
#include "x11_extra_keys.h"

namespace {

// Runs each keysym and modifier state through extra_key_event; when it reports a key, the KeyEvent
// it fills must carry the expected key and ctrl flag and a character of -1, which marks a key that
// has no character.
TEST(ExtraKeys, OnlyTheKeysThatFreeglutMisses)
{
    struct Case {
        unsigned long keysym;
        unsigned int state;
        bool delivered;
        Key key;
        bool ctrl;
    };
    // This is the ControlMask bit, so Pause with it must become break_key; the state 8 on Return
    // is a different modifier bit.
    constexpr unsigned ctrl = 4;   // ControlMask
    const Case cases[] = {
        {XK_Pause, 0, true, Key::pause, false},
        {XK_Pause, ctrl, true, Key::break_key, true},
        {XK_Break, ctrl, true, Key::break_key, true},
        {XK_Scroll_Lock, ctrl, true, Key::scroll_lock, true},
        {XK_Scroll_Lock, 0, true, Key::scroll_lock, false},
        {XK_Caps_Lock, 0, true, Key::caps_lock, false},
        {XK_Num_Lock, ctrl, false, Key::none, true},   // freeglut delivers it
        {XK_a, 0, false, Key::none, false},
        {XK_Return, 8, false, Key::none, false},
    };
    for (const Case& c : cases) {
        KeyEvent e;
        EXPECT_EQ(extra_key_event(c.keysym, c.state, e), c.delivered) << c.keysym;
        // For a key that is not delivered only the false result is checked; the contents of e are
        // left unexamined.
        if (!c.delivered) continue;
        EXPECT_EQ(e.key, c.key) << c.keysym;
        EXPECT_EQ(e.ctrl, c.ctrl) << c.keysym;
        EXPECT_EQ(e.character, -1);
    }
}

}  // namespace
