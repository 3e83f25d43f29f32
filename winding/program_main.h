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

// Lines 93-100 (phase 1), 200-206 (phase 2), 211-217 (phase 3): the levels
// of the bottom end connections. `lines` holds the source line numbers of
// its eight steps (0 where a phase has no such statement).
struct BottomLevelLines {
    int set_counter, loop, count, extra, unit, end1, apex, end2;
};
void set_bottom_levels(double end_base, float apex_base, const BottomLevelLines& lines);

}  // namespace winding
