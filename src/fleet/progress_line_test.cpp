#include "fleet/progress_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

TEST(ProgressLineTest, ProgressLine) {
    EXPECT_EQ(progressLine({0, 10, 4, 0, 0, 0}),
              "nimbrel-fleet: 0 of 10 nodes done, 4 running, 0 failed, 0 objects scanned, "
              "00:00:00 elapsed");
    // No estimate of the time left without the objects expected, however
    // many nodes are done.
    EXPECT_EQ(progressLine({4, 10, 4, 1, 1234567, 3725}),
              "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
              "scanned, 01:02:05 elapsed");
    EXPECT_EQ(progressLine({10, 10, 0, 0, 999, 59}),
              "nimbrel-fleet: 10 of 10 nodes done, 0 running, 0 failed, 999 objects scanned, "
              "00:00:59 elapsed");
}

// Each field of the clock on its own, at 10 and around it.
TEST(ProgressLineTest, ClockFields) {
    struct ClockCase {
        std::uint64_t seconds;
        const char* clock;
    };
    const std::vector<ClockCase> cases = {
        {9, "00:00:09"},     {10, "00:00:10"},    {11, "00:00:11"},      {60, "00:01:00"},
        {600, "00:10:00"},   {659, "00:10:59"},   {3599, "00:59:59"},    {3600, "01:00:00"},
        {36000, "10:00:00"}, {36610, "10:10:10"}, {360000, "100:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine({1, 2, 1, 0, 5, c.seconds}),
                  std::string("nimbrel-fleet: 1 of 2 nodes done, 1 running, 0 failed, 5 objects "
                              "scanned, ") +
                      c.clock + " elapsed")
            << c.seconds;
    }
}

// On a narrow terminal the parts that say least go first, the objects
// scanned stay down to 40 columns, and the line takes one column less than
// the terminal has, so that it never wraps.
TEST(ProgressLineTest, ProgressLineFitsTheTerminal) {
    const Progress progress{4, 10, 4, 1, 1234567, 3725};
    struct WidthCase {
        std::size_t width;
        std::string line;
    };
    const std::string whole =
        "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, "
        "01:02:05 elapsed";
    const std::vector<WidthCase> cases = {
        {0, whole},
        {200, whole},
        {100, whole},
        {99,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {85,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {84, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {80, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {74, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {73, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned"},
        {56, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned"},
        {55, "4/10 nodes, 1 failed, 1,234,567 objects"},
        {40, "4/10 nodes, 1 failed, 1,234,567 objects"},
        {39, "4/10 nodes, 1,234,567 objects"},
        {30, "4/10 nodes, 1,234,567 objects"},
        {29, "4/10 nodes, 1,234,567 object"},
        {20, "4/10 nodes, 1,234,5"},
        {1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine(progress, c.width), c.line) << c.width << " columns";
    }
}

// The time left is the objects still expected at the pace of those
// scanned so far, whatever the nodes done: a last node that holds a tenth
// of the run's objects is a tenth of its time.
TEST(ProgressLineTest, TimeLeftFromTheObjectsExpected) {
    EXPECT_EQ(progressLine({9, 10, 1, 0, 9000, 90, 10000}),
              "nimbrel-fleet: 9 of 10 nodes done, 1 running, 0 failed, 9,000 objects scanned, "
              "00:01:30 elapsed, about 00:00:10 left");
    EXPECT_EQ(progressLine({0, 10, 4, 0, 1000, 60, 1000000}),
              "nimbrel-fleet: 0 of 10 nodes done, 4 running, 0 failed, 1,000 objects scanned, "
              "00:01:00 elapsed, about 16:39:00 left");
    // Rounded to the nearest second.
    EXPECT_EQ(progressLine({0, 1, 1, 0, 3, 1, 4}),
              "nimbrel-fleet: 0 of 1 nodes done, 1 running, 0 failed, 3 objects scanned, "
              "00:00:01 elapsed, about 00:00:00 left");
    EXPECT_EQ(progressLine({0, 1, 1, 0, 2, 1, 3}),
              "nimbrel-fleet: 0 of 1 nodes done, 1 running, 0 failed, 2 objects scanned, "
              "00:00:01 elapsed, about 00:00:01 left");
}

// Nothing that supports an estimate, no estimate: nothing expected, nothing
// scanned or no time gone yet, more scanned than expected, or a pace that
// would take longer than any run.
TEST(ProgressLineTest, NoEstimateWithoutGrounds) {
    struct NoEstimateCase {
        Progress progress;
        const char* line;
    };
    const std::vector<NoEstimateCase> cases = {
        {{1, 2, 1, 0, 500, 30, 0},
         "nimbrel-fleet: 1 of 2 nodes done, 1 running, 0 failed, 500 objects scanned, "
         "00:00:30 elapsed"},
        {{0, 2, 2, 0, 0, 30, 1000},
         "nimbrel-fleet: 0 of 2 nodes done, 2 running, 0 failed, 0 objects scanned, "
         "00:00:30 elapsed"},
        {{0, 2, 2, 0, 500, 0, 1000},
         "nimbrel-fleet: 0 of 2 nodes done, 2 running, 0 failed, 500 objects scanned, "
         "00:00:00 elapsed"},
        {{1, 2, 1, 0, 1000, 30, 1000},
         "nimbrel-fleet: 1 of 2 nodes done, 1 running, 0 failed, 1,000 objects scanned, "
         "00:00:30 elapsed"},
        {{1, 2, 1, 0, 1001, 30, 1000},
         "nimbrel-fleet: 1 of 2 nodes done, 1 running, 0 failed, 1,001 objects scanned, "
         "00:00:30 elapsed"},
        {{0, 2, 2, 0, 1, 1000, UINT64_MAX},
         "nimbrel-fleet: 0 of 2 nodes done, 2 running, 0 failed, 1 objects scanned, "
         "00:16:40 elapsed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine(c.progress), c.line);
    }
}

// The estimate goes before the objects scanned, the failed nodes and the
// time elapsed: after the program's name and the running nodes, it is the
// first to go on a narrow terminal.
TEST(ProgressLineTest, EstimateGoesBeforeTheObjects) {
    const Progress progress{4, 10, 4, 1, 1234567, 3725, 2469134};
    struct WidthCase {
        std::size_t width;
        std::string line;
    };
    const std::string whole =
        "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, "
        "01:02:05 elapsed, about 01:02:05 left";
    const std::vector<WidthCase> cases = {
        {0, whole},
        {121, whole},
        {120,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed, "
         "about 01:02:05 left"},
        {106,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed, "
         "about 01:02:05 left"},
        {105,
         "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed, about "
         "01:02:05 left"},
        {95,
         "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed, about "
         "01:02:05 left"},
        {94, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {80, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned, 01:02:05 elapsed"},
        {56, "4 of 10 nodes done, 1 failed, 1,234,567 objects scanned"},
        {40, "4/10 nodes, 1 failed, 1,234,567 objects"},
        {39, "4/10 nodes, 1,234,567 objects"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine(progress, c.width), c.line) << c.width << " columns";
    }
}

}  // namespace
}  // namespace nimbrel
