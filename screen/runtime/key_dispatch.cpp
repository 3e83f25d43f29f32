// post_key_down, the back-end's key press (key_event.h), dispatched to the
// layers below that act on keys: the keyboard first (Ctrl+Break, Pause and
// its end, the key queue), then the presentation for Alt+Enter, which steps
// the presentation mode. It stands above both, so that neither layer needs
// the other.
#include "key_event.h"
#include "keys.h"
#include "presentation_mode.h"

void post_key_down(const KeyEvent& event)
{
    if (!keyboard_key_down(event)) presentation_alt_enter();
}
