// Pending: this block is being written.
#include "program_main.h"

namespace winding {
void winding_tables() {}
}  // namespace winding
namespace winding {
void set_bottom_levels(double, float, const BottomLevelLines&) {}
}  // namespace winding
