// END: the closing prompt on the last text row, one key, then the end of the
// program.
//
// Keys typed before the prompt appeared are thrown away, so that the prompt
// always waits for a key typed after it. The key wait sleeps until a key or
// the exit request wakes the program thread, and parks at once on the exit
// request.
#include "routine/end_program.h"

#include "keys.h"
#include "page.h"
#include "platform.h"
#include "run_control.h"
#include "text.h"
#include "wake.h"

namespace {

constexpr char prompt[] = "Press any key to continue";

// Takes one key without waiting, after giving the processor away.
bool take_key()
{
    runtime_yield();
    KeySlot slot;
    return key_queue_pop(slot);
}

}  // namespace

void end_program()
{
    // This program opens no files, so there are none to close.
    Page& page = current_page();

    // The text view shrinks to the last row; the line end scrolls that
    // one-row view, which blanks it across the whole width.
    page.view_top_row = page.rows;
    page.view_bottom_row = page.rows;
    page.cursor_row = page.rows;
    page.cursor_column = 1;
    page.deferred_wrap = false;
    const uint8_t no_bytes[1] = {0};
    print_bytes_on(page, no_bytes, 0, 1);
    print_bytes_on(page, reinterpret_cast<const uint8_t*>(prompt),
                   static_cast<int32_t>(sizeof prompt - 1), 0);

    while (take_key()) {
    }
    bool key_taken = false;
    program_wake.wait_for([&] { return exit_requested_flag.load() != 0 || (key_taken = take_key()); });
    if (!key_taken) halt_program_thread();   // the exit request came first
    request_end();
    halt_program_thread();
}
