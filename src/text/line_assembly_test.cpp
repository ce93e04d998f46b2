#include "text/line_assembly.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/capture.h"

namespace nimbrel {
namespace {

using testing::captureOutput;

// Writes one line through the stream, as the object lines and rows are written.
template <class Build>
std::string lineBytes(Build&& build) {
    return captureOutput([&](Output& out) {
        OutputLine line = beginLine(out);
        build(line);
        endLine(out, line);
    });
}

TEST(OutputLineTest, FieldsPadToTheirWidthAndNeverCut) {
    std::string bytes = lineBytes([](OutputLine& line) {
        addBytes(line, "[");
        addField(line, "ab", 6);
        addBytes(line, "|");
        addField(line, "abcdef", 6);
        addBytes(line, "|");
        addField(line, "abcdefghij", 6);
        addBytes(line, "|");
        addField(line, "", 15);
        addBytes(line, "]");
    });
    EXPECT_EQ(bytes, "[ab    |abcdef|abcdefghij|               ]");
}

TEST(OutputLineTest, FieldWidthCountsCharactersNotBytes) {
    // "/a\nb" is four characters and five bytes: two blanks fill it to six.
    std::string bytes = lineBytes([](OutputLine& line) {
        addField(line, OutputText{"/a\r\nb", 4}, 6);
        addBytes(line, "|");
    });
    EXPECT_EQ(bytes, "/a\r\nb  |");
}

TEST(OutputLineTest, NumbersOfEveryLength) {
    std::string second;
    std::string bytes = lineBytes([&](OutputLine& line) {
        second = lineBytes([&](OutputLine& other) {
            for (std::int64_t value :
                 {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{4096000},
                  std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}, std::int64_t{4294967296},
                  std::int64_t{INT64_MIN}, std::int64_t{INT64_MAX}}) {
                addNumber(line, other, value);
                addBytes(line, ",");
                addBytes(other, ";");
            }
        });
    });
    EXPECT_EQ(bytes,
              "0,7,-1,4096000,-2147483648,2147483647,4294967296,-9223372036854775808,"
              "9223372036854775807,");
    EXPECT_EQ(second,
              "0;7;-1;4096000;-2147483648;2147483647;4294967296;-9223372036854775808;"
              "9223372036854775807;");
}

// A number written to two lines at once, formatted once: each line gets its
// digits, and the part after it starts right behind them.
struct TwoLineNumberCase {
    std::int64_t value;
    const char* expected;
};

TEST(OutputLineTest, NumbersToTwoLinesAtOnce) {
    const TwoLineNumberCase cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {4096, "4096"},
        {65536, "65536"},
        {200000, "200000"},
        {4096000, "4096000"},
        {10000000, "10000000"},
        {99999999, "99999999"},
        {100000000, "100000000"},
        {2147483647, "2147483647"},
        {-1, "-1"},
        {-99999999, "-99999999"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const TwoLineNumberCase& c : cases) {
        std::string second;
        std::size_t chars = 0;
        std::string first = lineBytes([&](OutputLine& line) {
            second = lineBytes([&](OutputLine& other) {
                chars = addNumber(line, other, c.value);
                addBytes(line, "|");
                addBytes(other, "/");
            });
        });
        EXPECT_EQ(first, std::string(c.expected) + "|") << c.value;
        EXPECT_EQ(second, std::string(c.expected) + "/") << c.value;
        EXPECT_EQ(chars, std::string(c.expected).size()) << c.value;
    }
}

// Bytes at the start of a larger buffer: a short text is moved with the
// buffer's next bytes, which the following part overwrites.
struct LeadingBytesCase {
    std::size_t size;
    const char* expected;
};

TEST(OutputLineTest, LeadingBytesOfABufferKeepTheirOwnLength) {
    const char buffer[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static_assert(sizeof buffer >= kLeadingMove);
    const LeadingBytesCase cases[] = {
        {0, "|"},
        {1, "a|"},
        {5, "abcde|"},
        {31, "abcdefghijklmnopqrstuvwxyz01234|"},
        {32, "abcdefghijklmnopqrstuvwxyz012345|"},
        {33, "abcdefghijklmnopqrstuvwxyz0123456|"},
        {40, "abcdefghijklmnopqrstuvwxyz0123456789ABCD|"},
    };
    for (const LeadingBytesCase& c : cases) {
        std::string bytes = lineBytes([&](OutputLine& line) {
            addLeadingBytes(line, buffer, c.size);
            addBytes(line, "|");
        });
        EXPECT_EQ(bytes, c.expected) << c.size;
    }
}

TEST(OutputLineTest, LinesFillTheStreamBufferAcrossFlushes) {
    // Enough lines that the buffer is written out several times: nothing is
    // lost or doubled where a line starts in a fresh buffer.
    const std::string row = std::string(999, 'r') + "\r\n";
    const std::size_t rows = 3 * kOutputBufferSize / row.size();
    std::string bytes = captureOutput([&](Output& out) {
        for (std::size_t i = 0; i < rows; ++i) {
            OutputLine line = beginLine(out);
            addBytes(line, row);
            endLine(out, line);
        }
    });
    std::string expected;
    for (std::size_t i = 0; i < rows; ++i) {
        expected += row;
    }
    EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace nimbrel
