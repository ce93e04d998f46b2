// Names the cases of a parameterised test after their `name` member, so a
// failure reads as the case that broke.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace simtest {

/// Test name generator for cases with a `const char* name` member.
struct CaseName {
    /// The case's own name.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

}  // namespace simtest
