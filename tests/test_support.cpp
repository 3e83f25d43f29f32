#include "test_support.h"

#include "png_dump.h"

bool dump_current_page_png(const std::string& path) { return write_page_png(current_page(), path); }
