// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void phase_animation() {}
}  // namespace winding
