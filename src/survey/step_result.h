// How a step of the query run ended.
#pragma once

#include <cstdint>

#include "report/failure_messages.h"

namespace nimbrel {

/// How a step ended: done, and the run goes on; failed, with the failed
/// call's return code and its site, whose message reports it; or
/// interrupted by a signal, with nothing to report.
struct StepResult {
    enum class End { Done, Failed, Interrupted };

    End end = End::Done;
    std::int16_t rc = 0;
    LibraryFailure site = LibraryFailure::SignOn;

    /// Whether the run must end here, through the failure path.
    bool stopsRun() const { return end != End::Done; }
};

/// A step that failed with `rc` at `site`.
inline StepResult stepFailed(std::int16_t rc, LibraryFailure site) {
    return {StepResult::End::Failed, rc, site};
}

/// A step that stopped because the run was interrupted.
inline StepResult stepInterrupted() {
    return {StepResult::End::Interrupted};
}

}  // namespace nimbrel
