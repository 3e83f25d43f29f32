// Lines and circles on the page, clipped to the view port: the routine's
// drawing operations (declared with the routine's interface).
#pragma once

#include "routine/drawing.h"
