// END: the closing prompt on row 25, one key, then the end of the program.
// Program thread; never returns.
#pragma once

[[noreturn]] void end_program();
