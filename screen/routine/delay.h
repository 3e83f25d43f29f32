// The routine's wait of an animation step. Program thread only.
#pragma once

// Waits s seconds in 9 ms steps with a run-control check between them;
// error 5 outside 0 to 2147483.647.
void delay_seconds(double s);
