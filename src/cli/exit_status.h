// Until every caller names system/exit_status.h.
#pragma once

#include "system/exit_status.h"  // IWYU pragma: export
