// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void fixed_drawing() {}
}  // namespace winding
