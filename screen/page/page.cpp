// The screen page: the start screen, the page of mode 9, its palette, the
// foreground colour, the view port and its clearing.
//
// The page in use is reached through shown_page, which the frame builder
// reads on the housekeeping thread. Only set_screen_mode replaces it; once
// frame building has started it does so under a hold that the builder has
// acknowledged, so the old page is freed only when no frame turn can be
// reading it; a page replaced before frame building started is kept until
// the next run. Depends on run control (errors) and the frame requests
// (frame_requests.h: the hold, for which the program thread waits on its
// wake word, wake.h).
#include "page.h"

#include <algorithm>
#include <memory>
#include <new>

#include "frame_requests.h"
#include "run_control.h"
#include "run_part.h"

namespace {

constexpr Rgb ega_entry(int i)
{
    auto channel = [i](int low_bit, int high_bit) {
        return uint8_t(0xAA * ((i >> low_bit) & 1) + 0x55 * ((i >> high_bit) & 1));
    };
    return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace

const Rgb ega_colors[64] = {
#define E(i) ega_entry(i)
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12),
    E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25),
    E(26), E(27), E(28), E(29), E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38),
    E(39), E(40), E(41), E(42), E(43), E(44), E(45), E(46), E(47), E(48), E(49), E(50), E(51),
    E(52), E(53), E(54), E(55), E(56), E(57), E(58), E(59), E(60), E(61), E(62), E(63),
#undef E
};

const Rgb default_palette[16] = {
    ega_entry(0),  ega_entry(1),  ega_entry(2),  ega_entry(3),  ega_entry(4),  ega_entry(5),
    ega_entry(20), ega_entry(7),  ega_entry(56), ega_entry(57), ega_entry(58), ega_entry(59),
    ega_entry(60), ega_entry(61), ega_entry(62), ega_entry(63),
};

namespace {
constinit std::atomic<uint64_t> last_page_serial{0};
}  // namespace

uint64_t next_page_serial() { return last_page_serial.fetch_add(1, std::memory_order_relaxed) + 1; }

namespace {

std::unique_ptr<Page>& owned_page() { return page_state().owned; }
std::unique_ptr<Page>& page_replaced_unheld() { return page_state().replaced_unheld; }

// A page with the given fields and room for its pixels (all 0 when
// `zeroed`); its palette is still to be set. Out of memory: the "Critical
// Error" box (page_place, then pixels_place) and the end of the process, as
// for every allocation of the runtime.
std::unique_ptr<Page> allocate_page(const PageFields& fields, bool zeroed, int page_place, int pixels_place)
{
    std::unique_ptr<Page> page(new (std::nothrow) Page);
    if (!page) fatal_out_of_memory(page_place);
    static_cast<PageFields&>(*page) = fields;
    const size_t count = size_t(fields.width) * size_t(fields.height);
    page->pixels.reset(zeroed ? new (std::nothrow) uint8_t[count]() : new (std::nothrow) uint8_t[count]);
    if (!page->pixels) fatal_out_of_memory(pixels_place);
    return page;
}

std::unique_ptr<Page> make_page(int width, int height, int cell_w, int cell_h)
{
    PageFields fields;   // colours, cursor and text view as the initialisers give them
    fields.width = width;
    fields.height = height;
    fields.cell_w = cell_w;
    fields.cell_h = cell_h;
    fields.columns = width / cell_w;
    fields.rows = height / cell_h;
    fields.view_bottom_row = fields.rows - 1;
    fields.clip_right = width - 1;
    fields.clip_bottom = height - 1;
    std::unique_ptr<Page> page = allocate_page(fields, true, 2, 3);
    for (int i = 0; i < 16; ++i) page->set_palette(i, default_palette[i]);
    return page;
}

// The runtime's text screen before the routine chooses its mode: 80 x 25
// cells of 8 x 16, shown as 640 x 400.
std::unique_ptr<Page> make_start_screen() { return make_page(640, 400, 8, 16); }

std::unique_ptr<Page> make_mode9_page()
{
    return make_page(mode9_width, mode9_height, cell_width, cell_height);
}

// Installs a page as the one drawn into and shown; frees the previous one.
// The caller makes sure that the frame builder is not reading it.
void install_page(std::unique_ptr<Page> page)
{
    shown_page.store(page.get());
    owned_page() = std::move(page);
}

// Installs a page while frame building has not started; keeps the previous
// page alive.
void install_page_unheld(std::unique_ptr<Page> page)
{
    std::unique_ptr<Page> previous = std::move(owned_page());
    shown_page.store(page.get());
    owned_page() = std::move(page);
    if (previous != nullptr) page_replaced_unheld() = std::move(previous);
}

void fill_rect(Page& page, int left, int top, int right, int bottom, int index)
{
    for (int y = top; y <= bottom; ++y)
        page.fill_at(y * page.width + left, right - left + 1, static_cast<uint8_t>(index & 15));
}

}  // namespace

constinit std::atomic<Page*> shown_page{nullptr};

namespace {
constinit Lasting<PageState> page;
}  // namespace

PageState& page_state() { return page.part; }

void renew_page()
{
    renew(shown_page);
    renew(page.part);
    page.part.owned = make_start_screen();
    shown_page.store(page.part.owned.get());
}

Page& current_page() { return *shown_page.load(); }

std::unique_ptr<Page> copy_page(const Page& source, int place)
{
    std::unique_ptr<Page> copy = allocate_page(source, false, place, place);
    for (int i = 0; i < 16; ++i) copy->set_palette(i, source.palette_rgb(i));
    const size_t count = size_t(source.width) * size_t(source.height);
    for (size_t i = 0; i < count; ++i) copy->pixels[i] = source.get_at(static_cast<int>(i));
    return copy;
}


void set_screen_mode(int32_t mode, int32_t, int32_t, int32_t, int32_t, uint32_t flags)
{
    if (error_pending()) return;
    // Only mode 9, given; other modes and announced extras are not supported.
    if (flags != mode_given || mode != 9) {
        raise_error(error_illegal_function_call);
        return;
    }
    std::unique_ptr<Page> page = make_mode9_page();
    if (!frame_building_started.load()) {
        install_page_unheld(std::move(page));
        force_frame_rebuild();
        return;
    }
    if (!hold_frame_building()) {
        // Stopping: the program thread parks at its next statement check.
        release_frame_building();
        return;
    }
    install_page(std::move(page));
    force_frame_rebuild();
    release_frame_building();
}

void set_colors(uint32_t foreground, uint32_t background, int32_t, uint32_t flags)
{
    if (error_pending()) return;
    const bool new_foreground = (flags & foreground_given) != 0;
    const bool new_background = (flags & background_given) != 0;
    // Unsigned comparisons: a negative argument is far above the range.
    if ((flags & ~(foreground_given | background_given)) != 0 || (new_foreground && foreground > 15) ||
        (new_background && background > 63)) {
        raise_error(error_illegal_function_call);
        return;
    }
    Page& page = current_page();
    if (new_foreground) page.foreground = int(foreground);
    if (new_background) page.set_palette(0, ega_colors[background]);
}

void set_view_port(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t, uint32_t flags)
{
    if (error_pending()) return;
    if ((flags & ~corners_given) != 0) {   // fill, border or absolute forms
        raise_error(error_illegal_function_call);
        return;
    }
    Page& page = current_page();
    if (flags == nothing_given) {   // no corners: the whole page again
        page.clip_left = 0;
        page.clip_top = 0;
        page.clip_right = page.width - 1;
        page.clip_bottom = page.height - 1;
        page.origin_x = 0;
        page.origin_y = 0;
        page.view_port_set = false;
        return;
    }
    auto on_page_x = [&](int32_t x) { return x >= 0 && x < page.width; };
    auto on_page_y = [&](int32_t y) { return y >= 0 && y < page.height; };
    if (!on_page_x(x1) || !on_page_x(x2) || !on_page_y(y1) || !on_page_y(y2)) {
        raise_error(error_illegal_function_call);
        return;
    }
    page.clip_left = std::min(x1, x2);
    page.clip_right = std::max(x1, x2);
    page.clip_top = std::min(y1, y2);
    page.clip_bottom = std::max(y1, y2);
    page.origin_x = page.clip_left;
    page.origin_y = page.clip_top;
    page.view_port_set = true;
}

void clear_view(int32_t, int32_t, uint32_t flags)
{
    if (error_pending()) return;
    if (flags != nothing_given) {   // kinds and fills are not supported
        raise_error(error_illegal_function_call);
        return;
    }
    Page& page = current_page();
    page.cursor_row = page.view_top_row;
    page.cursor_column = 1;
    if (page.view_port_set)
        fill_rect(page, page.clip_left, page.clip_top, page.clip_right, page.clip_bottom, page.background);
    else
        fill_rect(page, 0, 0, page.width - 1, page.height - 1, page.background);
}
