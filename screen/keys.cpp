// Pending: being written.
#include "keys.h"
KeyQueue key_queue;
void post_key_down(const KeyEvent&) {}
void keys_reset() {}
