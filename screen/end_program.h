// END: the closing prompt on row 25, one key, then the end of the program.
#pragma once

[[noreturn]] void end_program();
