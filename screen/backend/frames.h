// Frames: the page turned through its palette into 32-bit images, passed
// from the frame builder (housekeeping thread, presentation/presentation.h)
// to the window (main thread) through three buffers without a lock. This is
// the display side, all a window back-end sees of them: take the newest
// frame, ask whether a newer one is complete, the frame on display.
//
// The buffer states (free, being written, complete, on display) are the only
// hand-over: a buffer's pixels are written only while it is being written
// and read only while it is on display, with release/acquire on the state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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

// The three frame buffers as the one display thread uses them. The builder's
// side is a class derived from this one (FrameWriter, presentation.h).
class FrameBuffers {
public:
    static constexpr int count = 3;

    // The newest complete frame newer than the one on display becomes the
    // frame on display; the previous one and the older complete ones become
    // free. Returns the frame on display (nullptr when none has been built
    // yet).
    const Frame* take_newest();
    // Is a complete frame newer than the one on display?
    bool newer_complete() const;
    const Frame* on_display() const { return display_; }

protected:
    FrameBuffers() = default;
    ~FrameBuffers() = default;

    Frame frames_[count];
    Frame* display_ = nullptr;   // display side only
};

// The buffers between the frame builder and the window.
FrameBuffers& presentation_frames();
