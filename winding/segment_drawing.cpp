// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void segment_drawing() {}
}  // namespace winding
