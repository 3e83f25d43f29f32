// The screen page: colour indexes, palette, text cursor and view port.
//
// Pipeline: the routine draws colour indexes into the current page (this
// file, raster.h, text.h); the housekeeping thread turns the page through
// its palette into 32-bit frames (presentation.h); the main thread draws the
// newest frame into the window (x11/window_glut.h).
//
// The page is written only by the program thread and read by the frame
// builder on the housekeeping thread without a lock. So that this is no data
// race, every pixel and palette entry is accessed through relaxed atomic
// operations (plain byte moves on x86); a frame may show a figure half
// drawn, the next frame shows it whole.
//
// Every write goes through the accessors below, and each of them (a Batch
// when it ends) counts itself in change_count after its stores (release).
// The frame builder compares the count, and the page's serial, with those
// it saw at its last copy, and looks at the pixels only when they differ
// (presentation.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "frame_requests.h"
// The page operations the routine calls (set_screen_mode and the others).
#include "routine/page_setup.h"

constexpr int mode9_width = 640;
constexpr int mode9_height = 350;
constexpr int cell_width = 8;
constexpr int cell_height = 14;
constexpr double mode9_aspect = 0.7291666666666666;   // ry / rx of a circle

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// ega_colors[i]: blue = 0xAA*bit0 + 0x55*bit3, green = 0xAA*bit1 + 0x55*bit4,
// red = 0xAA*bit2 + 0x55*bit5.
extern const Rgb ega_colors[64];
// The palette of mode 9: entries 0-5, 20, 7, 56-63 of ega_colors.
extern const Rgb default_palette[16];

// A number for each page made, never 0 and never given twice.
uint64_t next_page_serial();

// A page's plain fields: its sizes and its drawing state, in a new page's
// start state by their initialisers (make_page sets those that follow from
// the sizes). A copy of a page takes them whole (copy_page), so a field
// added here is made and copied with the others.
struct PageFields {
    int width = 0;
    int height = 0;
    int columns = 0;          // text columns: width / cell width
    int rows = 0;             // text rows: height / cell height
    int cell_w = 8;
    int cell_h = 14;
    // Drawing state (program thread only).
    int foreground = 15;
    int background = 0;
    int view_top_row = 1;     // text view, rows counted from 1
    int view_bottom_row = 24;
    int cursor_row = 1;
    int cursor_column = 1;
    bool deferred_wrap = false;
    int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
    int origin_x = 0, origin_y = 0;
    bool view_port_set = false;

    bool operator==(const PageFields&) const = default;
};

// The page's own members are those a copy cannot take as they are: a copy
// gets a serial and a change count of its own, and copy_page copies the
// pixels and the palette. Every other field belongs in PageFields.
struct Page : PageFields {
    // Tells this page from every other one, also from a page made later at
    // the address of this one.
    const uint64_t serial = next_page_serial();
    // Grows after every change of the pixels or the palette: written by the
    // program thread alone, read by the frame builder (acquire).
    std::atomic<uint64_t> change_count{0};
    std::unique_ptr<uint8_t[]> pixels;   // width * height colour indexes
    std::atomic<uint32_t> palette[16];   // 0x00RRGGBB

    uint8_t get(int x, int y) const { return load_pixel(pixels[y * width + x]); }
    // Stores index AND 15.
    void set(int x, int y, int index)
    {
        store_pixel(pixels[y * width + x], static_cast<uint8_t>(index & 15));
        note_change();
    }
    uint8_t get_at(int offset) const { return load_pixel(pixels[offset]); }
    void set_at(int offset, uint8_t index)
    {
        store_pixel(pixels[offset], index);
        note_change();
    }
    // count pixels from offset on become index.
    void fill_at(int offset, int count, uint8_t index)
    {
        uint8_t* const p = pixels.get() + offset;
        for (int i = 0; i < count; ++i) store_pixel(p[i], index);
        note_change();
    }
    // count pixels from `from` on are copied to `to`, first to last (to <=
    // from when the two ranges overlap).
    void move_at(int to, int from, int count)
    {
        uint8_t* const p = pixels.get();
        for (int i = 0; i < count; ++i) store_pixel(p[to + i], load_pixel(p[from + i]));
        note_change();
    }
    // count pixels from offset on become those of `source` (memory of the
    // caller's own).
    void copy_in(int offset, const uint8_t* source, int count)
    {
        uint8_t* const p = pixels.get() + offset;
        for (int i = 0; i < count; ++i) store_pixel(p[i], source[i]);
        note_change();
    }
    Rgb palette_rgb(int index) const
    {
        uint32_t v = palette[index].load(std::memory_order_relaxed);
        return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    void set_palette(int index, Rgb c)
    {
        palette[index].store((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b,
                             std::memory_order_relaxed);
        note_change();
    }

    // The one load of a pixel, shared by every accessor and by the frame
    // builder: a relaxed atomic one (the frame builder reads the page from
    // another thread while the routine draws).
    static uint8_t load_pixel(uint8_t& pixel)
    {
        return std::atomic_ref<uint8_t>(pixel).load(std::memory_order_relaxed);
    }

    // Pixel writes counted together, as one change when the batch ends
    // (many pixels of one figure or text cell).
    class Batch {
    public:
        explicit Batch(Page& page) : page_(page), pixels_(page.pixels.get()) {}
        ~Batch() { page_.note_change(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        Page& page() const { return page_; }
        // Stores index AND 15.
        void set(int x, int y, int index)
        {
            store_pixel(pixels_[y * page_.width + x], static_cast<uint8_t>(index & 15));
        }
        void set_at(int offset, uint8_t index) { store_pixel(pixels_[offset], index); }

    private:
        Page& page_;
        uint8_t* const pixels_;
    };

private:
    // Every store of a pixel: a relaxed atomic one, the counterpart of
    // load_pixel.
    static void store_pixel(uint8_t& pixel, uint8_t index)
    {
        std::atomic_ref<uint8_t>(pixel).store(index, std::memory_order_relaxed);
    }
    // After the stores of a write: the one writer reads its own count and
    // publishes the next one (no read-modify-write is needed), then wakes
    // the frame builder if it rests (the hand-shake of frame_requests.h,
    // hence the sequentially consistent store).
    void note_change()
    {
        change_count.store(change_count.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
        wake_resting_frame_builder();
    }
};

// A private copy of a page (its fields, palette and pixels) with a serial
// of its own, for the program thread alone; never shown. Out of memory: the
// "Critical Error" box of `place` and the end of the process.
std::unique_ptr<Page> copy_page(const Page& source, int place);

// The page that is drawn into and shown. Before set_screen_mode it is the
// start screen (640 x 400, never drawn on by the routine).
Page& current_page();
// The pointer as the frame builder reads it: a word of the run's state
// (run_part.h), the start screen once the page is renewed.
extern std::atomic<Page*> shown_page;

// The page's part of the run's state (run_part.h): no page; renew_page
// makes the start screen and shows it.
struct PageState {
    // Owns the page that shown_page points at (program thread only).
    std::unique_ptr<Page> owned;
    // A page replaced without a hold: the frame builder may have started
    // just then and be reading it, so it lives until the next run.
    std::unique_ptr<Page> replaced_unheld;
};
PageState& page_state();

// Frees the pages and shows a new start screen.
void renew_page();
