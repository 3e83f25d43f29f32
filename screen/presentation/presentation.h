// Frames: the page turned through its palette into 32-bit images, passed to
// the window through three buffers without a lock.
//
// How a page becomes a picture in the window:
//  1. The routine writes colour indexes into the shown page (page.h) on the
//     program thread, without a lock; the first write after the frame
//     builder has come to rest wakes it.
//  2. While the page changes, the housekeeping thread runs a frame turn
//     about every 32 ms (runtime.h): frame_turn looks at the page's serial
//     and change count (page.h); when either differs from the last turn's,
//     it compares the page's indexes and palette with the copy kept from
//     the last frame (else it reads no pixel). A turn that finds nothing new
//     lets the builder rest until the page changes again.
//  3. When something changed (or a rebuild is forced by set_screen_mode or
//     Alt+Enter) it takes a free buffer, or else the oldest complete one,
//     writes each pixel as the palette colour of its index, numbers the
//     frame, marks it complete and wakes the window.
//  4. Every turn advances the frame-turn count.
//  5. Woken, the main thread's redraw (x11/window_glut.cpp) takes the newest
//     complete frame as the frame on display and frees the others.
//  6. The window follows the frame's size (the aspect rule when the user
//     resized it), and draws the frame as a texture: pixel for pixel when
//     the client area has the frame's size, else stretched or letterboxed.
//  7. The buffers are swapped. While the picture is paused, the redraw takes
//     no newer frame: it draws the frame on display again (after an Expose,
//     a resize), so the window keeps the picture of the moment the pause
//     began.
// The buffers' display side and the hand-over of their states are in
// frames.h (backend/), the part of the contract a window back-end sees;
// the builder's side and its state are here.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "frames.h"

// What a frame turn did.
enum class FrameTurn { built, unchanged, held };

// One frame turn of the housekeeping thread: builds a frame when the page or
// its palette changed, or a rebuild is forced; builds nothing while a hold
// stands.
FrameTurn frame_turn();

// Housekeeping thread, after a turn that built nothing: the builder
// announces its rest and looks at the page once more (the hand-shake of
// frame_requests.h). True: it may sleep until woken; false: something
// changed meanwhile, and it must not rest.
bool frame_builder_may_rest();

// The frame buffers as the one builder thread writes them; the display side
// is the base (frames.h).
class FrameWriter : public FrameBuffers {
public:
    explicit constexpr FrameWriter(int capacity_pixels) : capacity_(capacity_pixels) {}

    int capacity() const { return capacity_; }

    // A free buffer, or else the oldest complete one, now being written.
    // Never the one on display.
    Frame& begin_write();
    // The frame gets the next sequence number and becomes complete.
    void finish_write(Frame& frame, int width, int height);

private:
    Frame& writable(Frame& frame);   // its pixels, allocated on first use

    int capacity_;
    uint64_t last_sequence_ = 0;
};

// The copy of the page from the last frame turn that read it (builder
// only), with the page's serial and change count as they were just before
// that reading.
struct PageCopy {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;
    uint32_t palette[16] = {};
    bool valid = false;
    uint64_t page_serial = 0;   // no page has serial 0
    uint64_t change_count = 0;
};

// The presentation's part of the run's state (run_part.h): the frame
// buffers (their pixels allocated when first written), the count of frame
// turns, the builder's copy of the page.
struct PresentationState {
    static constexpr int largest_page = 640 * 400;
    FrameWriter frames{largest_page};
    std::atomic<uint64_t> frame_turns{0};
    PageCopy last_copy;
};
PresentationState& presentation_state();
void renew_presentation();

// The presentation mode's part of the run's state (run_part.h): the window,
// no smoothing, no change pending (presentation_mode.h).
struct PresentationModeState {
    std::atomic<int32_t> current{0};    // mode_window
    std::atomic<int32_t> pending{-1};   // mode_none
    std::atomic<bool> smoothing{false};
};
void renew_presentation_mode();
