// Pending: this block is being written.
#include "end_program.h"
#include "program_main.h"

namespace winding {
void closing_steps() { end_program(); }
}  // namespace winding
