// Control of the simulated server from inside the process, for tests that
// drive the library without going through environment variables.
#pragma once

#include <string>
#include <string_view>

namespace hvnsim {

/// Replaces the simulated server with one read from inventory `text`, as if the process had just
/// started: no set-up, no sessions, call counters at zero. `source` names the text in fault texts;
/// the trace goes to `tracePath` (created or truncated) when it is not empty.
void resetSimulator(std::string_view text, std::string_view source = "(test)",
                    const std::string& tracePath = {});

/// Forgets the simulated server so that the next call reads HVNSIM_SERVER and HVNSIM_TRACE again.
void resetSimulatorFromEnvironment();

}  // namespace hvnsim
