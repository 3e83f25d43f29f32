// Pending: being written.
#include "presentation.h"
void frame_turn() {}
void presentation_reset() {}
void presentation_alt_enter() {}
