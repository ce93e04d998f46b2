// Names of the cases of a parameterised test.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace nimbrel::testing {

/// Names each case after its `name` field, with '_' for every character that
/// a test name cannot hold.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    }
};

}  // namespace nimbrel::testing
