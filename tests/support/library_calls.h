// The library calls that end-to-end cases expect, by operation name in call
// order, as the stand-in's trace shows them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace nimbrel::testing {

using Calls = std::vector<std::string>;

/// Version check, set-up and sign-on: the start of every query run.
inline const Calls kSignOn = {"hvnGetLibraryVersion", "hvnSetUp", "hvnInitEx"};
/// Sign-off and tear-down after a run that ended normally.
inline const Calls kSignOff = {"hvnTerminate", "hvnTearDown"};
/// What follows a failed call of the query run: its text, sign-off, tear-down.
inline const Calls kFailurePath = {"hvnReturnCodeText", "hvnTerminate", "hvnTearDown"};

/// The calls of one query that gave `replies` replies and was ended.
inline Calls query(int replies) {
    Calls calls = {"hvnBeginQuery"};
    calls.insert(calls.end(), static_cast<std::size_t>(replies) + 1, "hvnGetNextQObj");
    calls.push_back("hvnEndQuery");
    return calls;
}

/// The lists one after the other.
inline Calls joined(std::initializer_list<Calls> parts) {
    Calls calls;
    for (const Calls& part : parts) {
        calls.insert(calls.end(), part.begin(), part.end());
    }
    return calls;
}

}  // namespace nimbrel::testing
