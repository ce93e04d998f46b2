// How a step of the query run ended.
#pragma once

#include <cstdint>

#include "report/failure_messages.h"

namespace nimbrel {

/// Either success, or the failed call's return code and the call site,
/// whose message reports it.
struct StepResult {
    bool failedStep = false;
    std::int16_t rc = 0;
    LibraryFailure site = LibraryFailure::SignOn;

    bool failed() const { return failedStep; }
};

/// A step that failed with `rc` at `site`.
inline StepResult stepFailed(std::int16_t rc, LibraryFailure site) {
    return {true, rc, site};
}

}  // namespace nimbrel
