// The routine's wait of an animation step. Program thread only.
#pragma once

// Waits s seconds (whole milliseconds, at least 1), with a run-control check
// whenever the program thread is woken; error 5 outside 0 to 2147483.647.
void delay_seconds(double s);
