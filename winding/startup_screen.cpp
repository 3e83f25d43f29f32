// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void startup_screen() {}
}  // namespace winding
