// program_main: the routine from its prologue to END, block by block.
#pragma once

namespace winding {

// The whole routine (never returns: END parks the program thread).
void program_main();

// The prologue: floating-point set-up, the temporary-text mark, storage.
void prologue();

// The blocks, in the order they run; each runs its statements with their
// source line numbers.
void startup_screen();           // lines 1-50
void parameter_input();          // lines 52-83
void winding_tables();           // lines 87-163
void fixed_drawing();            // lines 167-189
void phase_animation();          // lines 193-272, with the segments of each step
void segment_drawing();          // lines 276-317, inside each step
void closing_steps();            // lines 326-357 (END)

// Statement groups that a block runs as one step, kept apart so that a test
// can run them alone.
void set_bottom_levels_phase2();   // lines 200-206, in the phase loop
void set_bottom_levels_phase3();   // lines 211-217, in the phase loop
void reprint_slot_numbers();       // lines 326-336, the closing steps

}  // namespace winding
