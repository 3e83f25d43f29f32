// Pending: being written.
#include "page.h"
std::atomic<Page*> shown_page{nullptr};
std::atomic<bool> frame_building_started{false};
std::atomic<uint32_t> page_hold_requested{0};
std::atomic<uint32_t> page_hold_acknowledged{0};
std::atomic<bool> frame_rebuild_forced{false};
// Always false, so a frame turn never finds a hold standing and never acknowledges one.
bool frame_builder_check_hold() { return false; }
void page_reset() {}
// A 0 x 0 page without pixels; being static, its palette entries start at 0.
static Page stub_page;
Page& current_page() { return stub_page; }
