#include "test_support.h"

#include "png/png_dump.h"

bool dump_current_page_png(const std::string& path) { return write_page_png(current_page(), path); }

std::unique_ptr<Page> blank_mode9_page()
{
    auto page = std::make_unique<Page>();
    page->width = mode9_width;
    page->height = mode9_height;
    page->columns = mode9_width / cell_width;
    page->rows = mode9_height / cell_height;
    page->cell_w = cell_width;
    page->cell_h = cell_height;
    page->pixels = std::make_unique<uint8_t[]>(mode9_width * mode9_height);
    for (int i = 0; i < 16; ++i) page->set_palette(i, default_palette[i]);
    page->foreground = 15;
    page->background = 0;
    return page;
}
