// How a step of the query run ended.
#pragma once

#include <cstdint>

namespace nimbrel {

/// Either success, or the failed call's return code and the message to
/// report it with (a format with one place for the return code's text).
struct StepResult {
    std::int16_t rc = 0;
    const char* failureMessage = nullptr;

    bool failed() const { return failureMessage != nullptr; }
};

/// A step that failed with `rc`, to be reported with `message`.
inline StepResult stepFailed(std::int16_t rc, const char* message) {
    return {rc, message};
}

}  // namespace nimbrel
