// The order rules that every run keeps with the library, whatever failed:
// checked on the stand-in's trace, apart from the exact list of calls that
// each case expects, so that a broken rule is named in the failure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nimbrel::testing {

/// The operation names of a trace in call order (as traceOperations gives them).
using Operations = std::vector<std::string>;

/// Checks the bracket rules on the operations of one run: hvnTearDown once,
/// as the last call, after hvnSetUp; hvnTerminate once after hvnInitEx; and
/// no query call (no hvnEndQuery in particular) once a failed call's text was
/// asked for, because that text is asked for only on the way out.
inline void expectCallDiscipline(const Operations& ops) {
    const auto count = [&ops](const char* op) { return std::count(ops.begin(), ops.end(), op); };
    const auto first = [&ops](const char* op) { return std::find(ops.begin(), ops.end(), op); };

    if (count("hvnSetUp") > 0) {
        EXPECT_EQ(count("hvnSetUp"), 1);
        EXPECT_EQ(count("hvnTearDown"), 1) << "hvnTearDown exactly once after hvnSetUp";
        EXPECT_EQ(ops.back(), "hvnTearDown") << "no library call after hvnTearDown";
    } else {
        EXPECT_EQ(count("hvnTearDown"), 0);
    }
    if (count("hvnInitEx") > 0) {
        EXPECT_EQ(count("hvnInitEx"), 1);
        EXPECT_EQ(count("hvnTerminate"), 1) << "hvnTerminate exactly once after hvnInitEx";
        EXPECT_LT(first("hvnInitEx"), first("hvnTerminate"));
    } else {
        EXPECT_EQ(count("hvnTerminate"), 0);
    }
    const auto failure = first("hvnReturnCodeText");
    for (auto op = failure; op != ops.end(); ++op) {
        EXPECT_TRUE(*op != "hvnBeginQuery" && *op != "hvnGetNextQObj" && *op != "hvnEndQuery")
            << *op << " after a failed call, at call " << (op - ops.begin() + 1);
    }
}

}  // namespace nimbrel::testing
