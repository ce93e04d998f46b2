#include "fleet/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

TEST(ProgressLineTest, ProgressLine) {
    EXPECT_EQ(progressLine({0, 10, 4, 0, 0, 0}),
              "nimbrel-fleet: 0 of 10 nodes done, 4 running, 0 failed, 0 objects scanned, "
              "00:00:00 elapsed");
    EXPECT_EQ(progressLine({4, 10, 4, 1, 1234567, 3725}),
              "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
              "scanned, 01:02:05 elapsed, about 01:33:07 left");
    EXPECT_EQ(progressLine({10, 10, 0, 0, 999, 59}),
              "nimbrel-fleet: 10 of 10 nodes done, 0 running, 0 failed, 999 objects scanned, "
              "00:00:59 elapsed");
}

// On a narrow terminal the parts that say least go first, and the line
// takes one column less than the terminal has, so that it never wraps.
TEST(ProgressLineTest, ProgressLineFitsTheTerminal) {
    const Progress progress{4, 10, 4, 1, 1234567, 3725};
    struct WidthCase {
        std::size_t width;
        std::string line;
    };
    const std::vector<WidthCase> cases = {
        {0,
         "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
         "scanned, 01:02:05 elapsed, about 01:33:07 left"},
        {200,
         "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
         "scanned, 01:02:05 elapsed, about 01:33:07 left"},
        {120,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 "
         "elapsed, about 01:33:07 left"},
        {80, "4 of 10 nodes done, 4 running, 1 failed, 01:02:05 elapsed, about 01:33:07 left"},
        {78, "4 of 10 nodes done, 1 failed, 01:02:05 elapsed, about 01:33:07 left"},
        {60, "4 of 10 nodes done, 1 failed, 01:02:05 elapsed"},
        {40, "4 of 10 nodes done, 1 failed"},
        {20, "4 of 10 nodes done"},
        {12, "4 of 10 nod"},
        {1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine(progress, c.width), c.line) << c.width << " columns";
    }
}

}  // namespace
}  // namespace nimbrel
