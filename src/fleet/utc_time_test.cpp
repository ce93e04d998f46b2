#include "fleet/utc_time.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

TEST(UtcTimeTest, WritesTheMomentInIsoFormToTheSecond) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {59, "1970-01-01T00:00:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a century's year
        {1797134706, "2026-12-13T04:05:06Z"},
        {1798761599, "2026-12-31T23:59:59Z"},  // the last second of a year
        {4102444800, "2100-01-01T00:00:00Z"},  // a century's year, no leap day
        {4294967296, "2106-02-07T06:28:16Z"},  // 2^32 seconds
        {253402300799, "9999-12-31T23:59:59Z"},
        {-1, ""},  // not known
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utcTimestamp(c.seconds), c.text) << c.seconds;
    }
}

// A time as the outputs write it is read back to its second; anything else
// is refused.
TEST(UtcTimeTest, ATimeIsReadBackAsItIsWritten) {
    for (const std::int64_t seconds : {0LL, 951782400LL, 1797134706LL, 253402300799LL}) {
        std::int64_t read = -1;
        EXPECT_TRUE(parseUtcTimestamp(utcTimestamp(seconds), read)) << seconds;
        EXPECT_EQ(read, seconds);
    }
    for (const char* text : {"2026-12-13T04:05:06", "2026-12-13 04:05:06Z", "2026-02-30T00:00:00Z",
                             "2026-12-13T24:00:00Z", "2026-12-13T04:60:00Z", "", "x"}) {
        std::int64_t read = -1;
        EXPECT_FALSE(parseUtcTimestamp(text, read)) << text;
    }
}

}  // namespace
}  // namespace nimbrel
