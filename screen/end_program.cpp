// Pending: being written.
#include "end_program.h"
#include "run_control.h"
void end_program()
{
    end_requested_flag.store(1);
    halt_program_thread();
}
