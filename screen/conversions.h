// The conversions of the routine (screen/routine/conversions.h), and the
// reset of its storage at the start of a run.
#pragma once

#include "screen/routine/conversions.h"

void variable_storage_reset();
