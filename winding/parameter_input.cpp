// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void parameter_input() {}
}  // namespace winding
