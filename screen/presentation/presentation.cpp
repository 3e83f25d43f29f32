// Frame building on the housekeeping thread and the three frame buffers. The
// pipeline from page to window is described in presentation.h; the window
// side is x11/window_glut.cpp.
#include "presentation.h"

#include <cstring>
#include <vector>

#include "frame_requests.h"
#include "page.h"
#include "run_part.h"
#include "wake.h"

namespace {
constinit Lasting<PresentationState> presentation;
}  // namespace

PresentationState& presentation_state() { return presentation.part; }

void renew_presentation() { renew(presentation.part); }

// ---------------------------------------------------------------------------
// The three frame buffers.

Frame& FrameWriter::writable(Frame& frame)
{
    // A run that builds no frame (most headless runs) allocates none.
    if (!frame.pixels) frame.pixels = std::make_unique<uint32_t[]>(static_cast<size_t>(capacity_));
    return frame;
}

Frame& FrameWriter::begin_write()
{
    // Between the two display-side steps of take_newest two buffers may be
    // on display for a moment, so one buffer is always free or complete; a
    // failed exchange only means the display side moved one meanwhile.
    for (;;) {
        for (Frame& f : frames_) {
            uint64_t t = f.tag.load(std::memory_order_acquire);
            if (Frame::state_of(t) == frame_free &&
                f.tag.compare_exchange_strong(t, Frame::make_tag(Frame::sequence_of(t), frame_being_written),
                                              std::memory_order_acq_rel))
                return writable(f);
        }
        Frame* oldest = nullptr;
        uint64_t oldest_tag = 0;
        for (Frame& f : frames_) {
            const uint64_t t = f.tag.load(std::memory_order_acquire);
            if (Frame::state_of(t) != frame_complete) continue;
            if (oldest == nullptr || Frame::sequence_of(t) < Frame::sequence_of(oldest_tag)) {
                oldest = &f;
                oldest_tag = t;
            }
        }
        if (oldest != nullptr &&
            oldest->tag.compare_exchange_strong(
                oldest_tag, Frame::make_tag(Frame::sequence_of(oldest_tag), frame_being_written),
                std::memory_order_acq_rel))
            return writable(*oldest);
    }
}

void FrameWriter::finish_write(Frame& frame, int width, int height)
{
    frame.width = width;
    frame.height = height;
    frame.tag.store(Frame::make_tag(++last_sequence_, frame_complete), std::memory_order_release);
}

const Frame* FrameBuffers::take_newest()
{
    for (;;) {
        const uint64_t shown = display_ != nullptr ? display_->sequence() : 0;
        Frame* best = nullptr;
        uint64_t best_tag = 0;
        for (Frame& f : frames_) {
            const uint64_t t = f.tag.load(std::memory_order_acquire);
            if (Frame::state_of(t) == frame_complete && Frame::sequence_of(t) > shown &&
                (best == nullptr || Frame::sequence_of(t) > Frame::sequence_of(best_tag))) {
                best = &f;
                best_tag = t;
            }
        }
        if (best == nullptr) return display_;
        const uint64_t taken = Frame::sequence_of(best_tag);
        if (!best->tag.compare_exchange_strong(best_tag, Frame::make_tag(taken, frame_on_display),
                                               std::memory_order_acq_rel))
            continue;   // the builder took it to write into: look again
        if (display_ != nullptr)
            display_->tag.store(Frame::make_tag(display_->sequence(), frame_free), std::memory_order_release);
        display_ = best;
        // Older complete frames are of no more use. One the builder has
        // rewritten meanwhile has another tag and stays.
        for (Frame& f : frames_) {
            uint64_t t = f.tag.load(std::memory_order_acquire);
            if (Frame::state_of(t) == frame_complete && Frame::sequence_of(t) < taken)
                f.tag.compare_exchange_strong(t, Frame::make_tag(Frame::sequence_of(t), frame_free),
                                              std::memory_order_acq_rel);
        }
        return display_;
    }
}

bool FrameBuffers::newer_complete() const
{
    const uint64_t shown = display_ != nullptr ? display_->sequence() : 0;
    for (const Frame& f : frames_) {
        const uint64_t t = f.tag.load(std::memory_order_acquire);
        if (Frame::state_of(t) == frame_complete && Frame::sequence_of(t) > shown) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Frame building (housekeeping thread).

namespace {

PageCopy& last_copy() { return presentation_state().last_copy; }
FrameWriter& frames() { return presentation_state().frames; }

// Renews the copy from the page; true when anything differed.
bool renew_copy(const Page& page)
{
    const int w = page.width;
    const int h = page.height;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    bool changed = !last_copy().valid || w != last_copy().width || h != last_copy().height;
    if (changed) {
        last_copy().width = w;
        last_copy().height = h;
        last_copy().indexes.assign(n, 0);
        last_copy().valid = true;
    }
    // One pass compares and copies; the page is read with the page's own
    // pixel load while the routine may be drawing.
    uint8_t* copy = last_copy().indexes.data();
    uint8_t* pixels = page.pixels.get();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t v = Page::load_pixel(pixels[i]);
        if (copy[i] != v) {
            copy[i] = v;
            changed = true;
        }
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = page.palette[i].load(std::memory_order_relaxed);
        if (last_copy().palette[i] != c) {
            last_copy().palette[i] = c;
            changed = true;
        }
    }
    return changed;
}

void build_frame()
{
    Frame& f = frames().begin_write();
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | (last_copy().palette[i] & 0x00FFFFFFu);
    const size_t n = last_copy().indexes.size();
    const uint8_t* src = last_copy().indexes.data();
    uint32_t* dst = f.pixels.get();
    for (size_t i = 0; i < n; ++i) dst[i] = colours[src[i] & 15];
    frames().finish_write(f, last_copy().width, last_copy().height);
    // After the frame's tag is stored (release): the window takes the frame
    // with an acquire load of the tag once it is woken.
    wake_window();
}

// A page the builder can turn into a frame.
bool presentable(const Page* page)
{
    return page != nullptr && page->width > 0 && page->height > 0 &&
           static_cast<int64_t>(page->width) * page->height <= frames().capacity();
}

// A page's serial and change count are those of the last copy.
bool same_as_last_copy(uint64_t serial, uint64_t change_count)
{
    return last_copy().valid && serial == last_copy().page_serial && change_count == last_copy().change_count;
}

// A turn that finds the same page with the same change count as the last
// copy, and no rebuild forced, reads no pixel. The count is read (acquire)
// before the pixels, and the program thread publishes it (release) after
// its stores:
//  - a write whose count the turn saw happened before the copy, so the
//    copy holds it (or a later write, whose larger count the next turn
//    sees);
//  - a write whose count the turn did not see, one made during the copy
//    included, leaves a larger count behind, so a later turn compares the
//    pixels again; if the copy caught the write already, this turn built
//    the frame, else the later turn finds the difference and builds it.
// A new page (set_screen_mode, or a test's page at a freed page's address)
// has another serial, so it is always compared.
FrameTurn build_if_changed()
{
    const Page* page = shown_page.load(std::memory_order_acquire);
    if (!presentable(page)) return FrameTurn::unchanged;
    const uint64_t serial = page->serial;
    const uint64_t changes = page->change_count.load(std::memory_order_acquire);
    if (same_as_last_copy(serial, changes) && !frame_rebuild_forced.load()) return FrameTurn::unchanged;
    const bool changed = renew_copy(*page);
    last_copy().page_serial = serial;
    last_copy().change_count = changes;
    const bool forced = frame_rebuild_forced.exchange(false);
    if (!changed && !forced) return FrameTurn::unchanged;
    build_frame();
    return FrameTurn::built;
}

}  // namespace

FrameTurn frame_turn()
{
    // Announced before the hold is looked at: a set_screen_mode that does
    // not see this yet asks for its hold before this turn reads the page.
    if (!frame_building_started.load()) frame_building_started.store(true);
    const FrameTurn result = frame_builder_check_hold() ? FrameTurn::held : build_if_changed();
    presentation_state().frame_turns.fetch_add(1);
    return result;
}

bool frame_builder_may_rest()
{
    frame_builder_resting.store(true);
    // No hold can be acknowledged between the frame turn and this look (the
    // same thread does both), so the page is still the one the turn saw or
    // one installed without a hold, and may be read.
    const Page* page = shown_page.load();
    const bool unchanged =
        !presentable(page) || same_as_last_copy(page->serial, page->change_count.load(std::memory_order_seq_cst));
    if (unchanged && !frame_rebuild_forced.load() && page_hold_requested.load() == 0) return true;
    frame_builder_resting.store(false);
    return false;
}

FrameBuffers& presentation_frames() { return frames(); }

