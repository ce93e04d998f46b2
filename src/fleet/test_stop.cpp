/*
 * Reads the test stop variable. When it names `point` exactly, this process is killed. When it is
 * `point` followed by the terminate suffix, such as "cleared:TERM", the process sends itself the
 * terminate signal and this function returns.
 */
#include "fleet/test_stop.h"

#include <cstdlib>

#include "system/process.h"
#include "system/signals.h"

namespace nimbrel {

void stopIfAsked(std::string_view point) {
    const char* asked = std::getenv(kTestStopVariable);
    if (asked == nullptr) {
        return;
    }
    const std::string_view named(asked);
    if (named == point) {
        signalProcess(currentProcessId(), kKillSignal);
    } else if (named.size() == point.size() + kStopByTerminate.size() && named.starts_with(point) &&
               named.ends_with(kStopByTerminate)) {
        signalProcess(currentProcessId(), kTerminateSignal);
    }
}

}  // namespace nimbrel
