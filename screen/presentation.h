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
//  7. The buffers are swapped, except while the picture is paused.
// The buffer states (free, being written, complete, on display) are the only
// hand-over: a buffer's pixels are written only while it is being written
// and read only while it is on display, with release/acquire on the state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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

enum FrameState : int {
    frame_free = 0,
    frame_being_written = 1,
    frame_complete = 2,
    frame_on_display = 3,
};

struct Frame {
    // width * height pixels 0xFFRRGGBB (in memory B, G, R, A on this
    // little-endian machine), rows from the top.
    std::unique_ptr<uint32_t[]> pixels;
    int width = 0;
    int height = 0;
    // The sequence number and the state in one word: sequence << 2 | state.
    // Changing the state with a compare-exchange of the whole word cannot
    // mistake a rebuilt frame for the one that was looked at.
    std::atomic<uint64_t> tag{0};

    static uint64_t make_tag(uint64_t sequence, FrameState state) { return sequence << 2 | state; }
    static FrameState state_of(uint64_t tag) { return static_cast<FrameState>(tag & 3); }
    static uint64_t sequence_of(uint64_t tag) { return tag >> 2; }
    uint64_t sequence() const { return sequence_of(tag.load(std::memory_order_relaxed)); }
};

// The three frame buffers. One builder thread calls begin_write and
// finish_write; one display thread calls take_newest, newer_complete and
// on_display.
class FrameBuffers {
public:
    static constexpr int count = 3;
    explicit FrameBuffers(int capacity_pixels);

    int capacity() const { return capacity_; }

    // Builder: a free buffer, or else the oldest complete one, now being
    // written. Never the one on display.
    Frame& begin_write();
    // Builder: the frame gets the next sequence number and becomes complete.
    void finish_write(Frame& frame, int width, int height);

    // Display: the newest complete frame newer than the one on display
    // becomes the frame on display; the previous one and the older complete
    // ones become free. Returns the frame on display (nullptr when none has
    // been built yet).
    const Frame* take_newest();
    // Display: is a complete frame newer than the one on display?
    bool newer_complete() const;
    const Frame* on_display() const { return display_; }


private:
    Frame& writable(Frame& frame);   // its pixels, allocated on first use

    int capacity_;
    Frame frames_[count];
    uint64_t last_sequence_ = 0;   // builder only
    Frame* display_ = nullptr;     // display side only
};

// The buffers between the frame builder and the window.
FrameBuffers& presentation_frames();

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

// The presentation's part of the run's state (run_state.h): the frame
// buffers (their pixels allocated when first written), the count of frame
// turns, the builder's copy of the page.
struct PresentationState {
    static constexpr int largest_page = 640 * 400;
    FrameBuffers frames{largest_page};
    std::atomic<uint64_t> frame_turns{0};
    PageCopy last_copy;
};
PresentationState& presentation_state();   // in the run's state (run_state.cpp)
