/*
 * Checks that a byte counts exactly when its 0x04 bit is set: 0x0C, 0xFF and 0xF7 count, while
 * 0x08 and 0x00 do not.
 */
#include "survey/des56_rule.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

TEST(Des56RuleTest, OnlyTheDes56BitCounts) {
    struct Case {
        std::uint8_t byte;
        bool counted;
    };
    const Case cases[] = {
        {0x04, true}, {0x0C, true}, {0x08, false}, {0x00, false}, {0xFF, true}, {0xF7, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDes56(c.byte), c.counted) << int(c.byte);
    }
}

}  // namespace
}  // namespace nimbrel
