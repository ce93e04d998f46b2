// The console of a fuzz run: everything is formatted and then thrown away.
#pragma once

#include <fcntl.h>

#include "text/output.h"

namespace nimbrel::fuzzing {

/// An Output on /dev/null, opened once for the whole fuzz run.
inline Output& nullOutput() {
    static Output out;
    static bool opened = false;
    if (!opened) {
        openOutput(out, ::open("/dev/null", O_WRONLY | O_CLOEXEC));
        opened = true;
    }
    return out;
}

}  // namespace nimbrel::fuzzing
