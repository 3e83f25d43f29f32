// Pending: being written.
#include "png_dump.h"
std::vector<uint8_t> encode_png_rgb(int, int, const std::vector<uint8_t>&) { return {}; }
bool write_page_png(const Page&, const std::string&) { return false; }
