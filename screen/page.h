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
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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

struct Page {
    int width = 0;
    int height = 0;
    int columns = 0;          // text columns: width / cell width
    int rows = 0;             // text rows: height / cell height
    int cell_w = 8;
    int cell_h = 14;
    std::unique_ptr<uint8_t[]> pixels;   // width * height colour indexes
    std::atomic<uint32_t> palette[16];   // 0x00RRGGBB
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

    uint8_t get(int x, int y) const
    {
        return std::atomic_ref<uint8_t>(pixels[y * width + x]).load(std::memory_order_relaxed);
    }
    // Stores index AND 15.
    void set(int x, int y, int index)
    {
        std::atomic_ref<uint8_t>(pixels[y * width + x])
            .store(static_cast<uint8_t>(index & 15), std::memory_order_relaxed);
    }
    uint8_t get_at(int offset) const
    {
        return std::atomic_ref<uint8_t>(pixels[offset]).load(std::memory_order_relaxed);
    }
    void set_at(int offset, uint8_t index)
    {
        std::atomic_ref<uint8_t>(pixels[offset]).store(index, std::memory_order_relaxed);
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
    }
};

// The page that is drawn into and shown. Before set_screen_mode it is the
// start screen (640 x 400, never drawn on by the routine).
Page& current_page();
// The pointer as the frame builder reads it.
extern std::atomic<Page*> shown_page;

// set_screen_mode(9, 0, 0, 0, 0, 1): makes the page of mode 9.
void set_screen_mode(int32_t mode, int32_t a2, int32_t a3, int32_t a4, int32_t a5, uint32_t flags);
// set_colors(fg, bg, 0, flags): flag 1 foreground, flag 2 background.
void set_colors(uint32_t foreground, uint32_t background, int32_t third, uint32_t flags);
// set_view_port(x1, y1, x2, y2, 0, 0, 1).
void set_view_port(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t a5, int32_t a6, uint32_t flags);
// clear_view(0, 0, 0).
void clear_view(int32_t kind, int32_t fill, uint32_t flags);

// Back to the start screen (start of a run).
void page_reset();
