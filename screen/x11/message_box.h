// The desktop message box: a small window of its own, shown on top of the
// others, with the title, the text lines and the buttons, answered with the
// mouse or the keyboard. Works before the program's window exists.
#pragma once

#include "backend.h"

// Shows the box and waits for the answer. Without a display (or when the
// box cannot be made) the request is written to stderr and the answer is
// yes (yes/no box) or ok.
BoxAnswer show_desktop_message_box(const MessageBoxRequest& request);
