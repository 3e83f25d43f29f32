// The platform of the desktop program: the system platform with the X11
// message box. The process entry installs it with set_platform.
#pragma once

#include "backend.h"

Platform& desktop_platform();
