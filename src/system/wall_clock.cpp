/*
 * Reads CLOCK_REALTIME and keeps its whole seconds, dropping the nanoseconds; -1 when the call
 * fails.
 */
#include "system/wall_clock.h"

#include <time.h>

namespace nimbrel {

std::int64_t wallClockSeconds() {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace nimbrel
