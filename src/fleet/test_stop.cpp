#include "fleet/test_stop.h"

#include <cstdlib>

#include "system/process.h"
#include "system/signals.h"

namespace nimbrel {

void stopIfAsked(std::string_view point) {
    const char* asked = std::getenv(kTestStopVariable);
    if (asked != nullptr && point == asked) {
        signalProcess(currentProcessId(), kKillSignal);
    }
}

}  // namespace nimbrel
