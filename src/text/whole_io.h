// Until every caller names system/descriptor_io.h, where whole reads and
// writes of a descriptor now live.
#pragma once

#include "system/descriptor_io.h"  // IWYU pragma: export
