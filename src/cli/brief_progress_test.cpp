#include "cli/brief_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

TEST(BriefProgressLineTest, FileSpaceCountAndClock) {
    EXPECT_EQ(briefProgressLine(u"/SALES", 0, 0),
              "nimbrel: /SALES, 0 objects scanned, 00:00:00 elapsed");
    EXPECT_EQ(briefProgressLine(u"/SALES", 60123456, 3725),
              "nimbrel: /SALES, 60,123,456 objects scanned, 01:02:05 elapsed");
}

// The name as the console writes it, one byte a character, but nothing in
// it steers the terminal: C0, DEL and C1 show as '?', as does a character
// that ISO 8859-1 lacks.
TEST(BriefProgressLineTest, ANameCannotSteerTheTerminal) {
    EXPECT_EQ(briefProgressLine(u"/a\x1b]0;x\x07\x7f\x9b\u00e9\u4e2d", 1000, 10),
              "nimbrel: /a?]0;x??\?\xe9?, 1,000 objects scanned, 00:00:10 elapsed");
}

}  // namespace
}  // namespace nimbrel
