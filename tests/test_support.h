// Helpers shared by the tests.
#pragma once

#include <string>

#include "page.h"

// Writes the current page as PNG (palette applied) to `path`; used to keep a
// picture of a failing comparison beside the test's output.
bool dump_current_page_png(const std::string& path);
