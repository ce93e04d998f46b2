#include "fleet/readable_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace nimbrel {
namespace {

TEST(ReadableNumbersTest, CountsAreGroupedByThousands) {
    EXPECT_EQ(groupedCount(0), "0");
    EXPECT_EQ(groupedCount(999), "999");
    EXPECT_EQ(groupedCount(1000), "1,000");
    EXPECT_EQ(groupedCount(1234567), "1,234,567");
    EXPECT_EQ(groupedCount(-1234), "-1,234");
    EXPECT_EQ(groupedCount(std::numeric_limits<std::int64_t>::max()), "9,223,372,036,854,775,807");
    EXPECT_EQ(groupedCount(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(signedCount(0), "0");
    EXPECT_EQ(signedCount(12000), "+12,000");
    EXPECT_EQ(signedCount(-7), "-7");
}

// One decimal, rounded half up, in the largest unit below 1024 of it; the
// edges of each unit and the largest volume there is.
TEST(ReadableNumbersTest, VolumesAreInBinaryUnits) {
    const struct {
        std::uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1075, "1.0 KiB"},        // 1.0498 KiB
        {1076, "1.1 KiB"},        // 1.0508 KiB
        {1048575, "1.0 MiB"},     // 1023.999 KiB rounds up a unit
        {1048524, "1023.9 KiB"},  // 1023.949 KiB
        {1610612736, "1.5 GiB"},
        {10737418240, "10.0 GiB"},
        {1099511627776ULL * 1024, "1.0 PiB"},
        {9223372043297226767ULL, "8.0 EiB"},
        {std::numeric_limits<std::uint64_t>::max(), "16.0 EiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(binaryBytes(c.bytes), c.shown) << c.bytes;
    }
}

TEST(ReadableNumbersTest, ChangesOfVolumesKeepTheirSign) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(signedBytes(byteChange(2048, 512)), "-1.5 KiB");
    EXPECT_EQ(signedBytes(byteChange(0, 100)), "+100 B");
    EXPECT_EQ(signedBytes(byteChange(77, 77)), "0 B");
    // The whole range either way, beyond what a signed number holds.
    EXPECT_EQ(signedBytes(byteChange(0, most)), "+16.0 EiB");
    EXPECT_EQ(signedBytes(byteChange(most, 0)), "-16.0 EiB");
    EXPECT_EQ(addBytes(most - 1, 1), most);
    EXPECT_EQ(addBytes(most - 1, 5), most);
    EXPECT_EQ(addBytes(3, 4), 7U);
}

}  // namespace
}  // namespace nimbrel
