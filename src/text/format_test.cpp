#include "text/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/case_name.h"

namespace nimbrel {
namespace {

using testing::captureOutput;

struct FormatCase {
    const char* name;
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesExactBytes) {
    const FormatCase& c = GetParam();
    std::string bytes = captureOutput([&](Output& out) {
        switch (c.args.size()) {
            case 0:
                printFormat(out, c.format, {});
                break;
            case 1:
                printFormat(out, c.format, {c.args[0]});
                break;
            case 2:
                printFormat(out, c.format, {c.args[0], c.args[1]});
                break;
            case 3:
                printFormat(out, c.format, {c.args[0], c.args[1], c.args[2]});
                break;
            default:
                FAIL() << "too many arguments for this table";
        }
    });
    EXPECT_EQ(bytes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(
        FormatCase{"plain text with line end", "abc\n", {}, "abc\r\n"},
        FormatCase{"percent sign", "100%%\n", {}, "100%\r\n"},
        FormatCase{"narrow padded", "[%-6s]", {"ab"}, "[ab    ]"},
        FormatCase{"wide padded", "[%-6s]", {u"\u00e9t\u00e9"}, "[\xe9t\xe9   ]"},
        FormatCase{"long value not cut", "[%-3s]", {u"abcdef"}, "[abcdef]"},
        FormatCase{"exact width", "[%-3s]", {"abc"}, "[abc]"},
        FormatCase{"ls and S take their text", "%ls|%S", {u"w", "n"}, "w|n"},
        FormatCase{"number", "%d", {std::int64_t{42}}, "42"},
        FormatCase{"zero", "%d", {std::int64_t{0}}, "0"},
        FormatCase{"negative", "%d", {std::int64_t{-1}}, "-1"},
        FormatCase{"INT32_MIN", "%d", {std::int64_t{INT32_MIN}}, "-2147483648"},
        FormatCase{"INT32_MAX", "%d", {std::int64_t{INT32_MAX}}, "2147483647"},
        FormatCase{"number padded", "[%-10d]", {std::int64_t{-7}}, "[-7        ]"},
        FormatCase{"number wider than field", "[%-3d]", {std::int64_t{123456}}, "[123456]"},
        FormatCase{"above U+00FF is one ? per unit", "%s", {u"a\u0394b\U0001F600c"}, "a?b??c"},
        FormatCase{"latin-1 boundary", "%s", {u"\u00ff\u0100"}, "\xff?"},
        FormatCase{"line end inside a wide argument", "%s", {u"a\nb"}, "a\r\nb"},
        FormatCase{"carriage return unchanged", "%s", {u"a\rb"}, "a\rb"},
        FormatCase{"tab unchanged", "%s\t%s", {u"a", u"b"}, "a\tb"},
        FormatCase{"padding counts characters not bytes", "[%-4s]", {u"\u0394"}, "[?   ]"}),
    testing::CaseName());

TEST(FormatWideTest, KeepsWideTextWhole) {
    // The same conversions as on a stream, but nothing is lost to ISO 8859-1
    // and line ends stay as they are.
    EXPECT_EQ(formatWide("%s error. rcMsg=%s\n", {"nimbrel", u"caf\u00e9 \u20ac\U0001F600"}),
              u"nimbrel error. rcMsg=caf\u00e9 \u20ac\U0001F600\n");
    EXPECT_EQ(formatWide("[%-6s|%-3d|%%|%S]", {u"\u0394", std::int64_t{-7}, "\xe9"}),
              u"[\u0394     |-7 |%|\u00e9]");
}

TEST(FormatNumberTest, SixtyFourBitCountsPrintWhole) {
    char digits[21];
    EXPECT_EQ(std::string(digits, formatNumber(4294967296LL, digits)), "4294967296");
    EXPECT_EQ(std::string(digits, formatNumber(INT64_MIN, digits)), "-9223372036854775808");
}

// The parallel split claims to be exact for every value it takes: checked
// against the standard library's conversion, value by value, the first
// failure reported with its value.
TEST(EightDigitsTest, AgreesWithToCharsForEveryValueBelowTheLimit) {
    std::uint32_t failures = 0;
    for (std::uint32_t value = 0; value < kEightDigitLimit; ++value) {
        char expected[8] = {};
        const auto result = std::to_chars(std::begin(expected), std::end(expected), value);
        const auto size = static_cast<std::size_t>(result.ptr - std::begin(expected));
        const EightDigits digits = eightDigits(value);
        char got[8];
        std::memcpy(std::data(got), &digits.bytes, sizeof got);
        // The digits first, then zeros to the end of the word.
        if (digits.size != size || std::memcmp(std::data(got), std::data(expected), 8) != 0) {
            ADD_FAILURE() << value << ": got " << std::string(std::data(got), 8) << " of "
                          << digits.size;
            if (++failures == 5) {
                return;
            }
        }
    }
}

// Both numbers made at once, each as eightDigits makes it alone: every value
// below the limit in the first lane next to its mirror (the limit less one,
// less the value) in the second, so that each lane takes every value once,
// next to partners of every length, and neither lane leaks into the other.
TEST(EightDigitsTest, TwoAtOnceAgreeWithOneAtATime) {
    std::uint32_t failures = 0;
    const auto same = [](EightDigits got, EightDigits expected) {
        return got.bytes == expected.bytes && got.size == expected.size;
    };
    for (std::uint32_t value = 0; value < kEightDigitLimit; ++value) {
        const std::uint32_t mirror = kEightDigitLimit - 1 - value;
        const TwoEightDigits both = eightDigitsOfTwo(value, mirror);
        if (!same(both.first, eightDigits(value)) || !same(both.second, eightDigits(mirror))) {
            ADD_FAILURE() << value << " next to " << mirror;
            if (++failures == 5) {
                return;
            }
        }
    }
}

}  // namespace
}  // namespace nimbrel
