#include "fleet/tsv_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

// Each value escaped as the files hold it, and read back as it was.
TEST(TsvFieldsTest, ValuesAreEscapedAndReadBack) {
    struct Case {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"back\\slash", "back\\\\slash"},
        {"\\t", "\\\\t"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\"quoted", "\"quoted"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string row;
        appendEscaped(row, c.value);
        EXPECT_EQ(row, c.expected) << c.value;
        std::vector<std::string> fields;
        ASSERT_TRUE(splitFields(row + "\tnext", fields)) << row;
        EXPECT_EQ(fields, (std::vector<std::string>{c.value, "next"})) << row;
    }
}

TEST(TsvFieldsTest, RowsSplitAtTabsAndRefuseForeignEscapes) {
    std::vector<std::string> fields;
    ASSERT_TRUE(splitFields("", fields));
    EXPECT_EQ(fields, std::vector<std::string>{""});
    ASSERT_TRUE(splitFields("a\t\tc\t", fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "", "c", ""}));
    EXPECT_FALSE(splitFields("a\\x", fields));
    EXPECT_FALSE(splitFields("ends in \\", fields));
}

TEST(TsvFieldsTest, CountsAndBytesAreDigitsAlone) {
    std::int64_t count = 0;
    EXPECT_TRUE(parseCount("", count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(parseCount("9223372036854775807", count));
    EXPECT_EQ(count, std::numeric_limits<std::int64_t>::max());
    for (const char* bad : {"9223372036854775808", "-1", "+1", " 1", "1 ", "0x1", "1,000"}) {
        EXPECT_FALSE(parseCount(bad, count)) << bad;
    }
    std::uint64_t bytes = 7;
    EXPECT_TRUE(parseBytes("", bytes));
    EXPECT_EQ(bytes, 0U);
    EXPECT_TRUE(parseBytes("18446744073709551615", bytes));
    EXPECT_EQ(bytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(parseBytes("18446744073709551616", bytes));
    EXPECT_FALSE(parseBytes("-0", bytes));

    // Return codes are signed 16-bit numbers; a sign alone, "+" or a "-"
    // before anything but a digit is not one.
    std::optional<std::int16_t> rc = 5;
    EXPECT_TRUE(parseReturnCode("", rc));
    EXPECT_FALSE(rc.has_value());
    EXPECT_TRUE(parseReturnCode("-32768", rc));
    EXPECT_EQ(rc, std::optional<std::int16_t>(-32768));
    EXPECT_TRUE(parseReturnCode("4720", rc));
    EXPECT_EQ(rc, std::optional<std::int16_t>(4720));
    for (const char* bad : {"32768", "-32769", "-", "+1", "--1", "- 1", " 1", "1 ", "0x1"}) {
        EXPECT_FALSE(parseReturnCode(bad, rc)) << bad;
    }

    std::string row;
    appendCount(row, -1);
    appendCount(row, 42);
    appendBytes(row, -1, 99);
    row += '|';
    appendBytes(row, 0, 99);
    EXPECT_EQ(row, "42|99");
}

}  // namespace
}  // namespace nimbrel
