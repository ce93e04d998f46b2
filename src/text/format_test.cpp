#include "text/format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>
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

TEST(FormatNumberTest, SixtyFourBitCountsPrintWhole) {
    char digits[21];
    EXPECT_EQ(std::string(digits, formatNumber(4294967296LL, digits)), "4294967296");
    EXPECT_EQ(std::string(digits, formatNumber(INT64_MIN, digits)), "-9223372036854775808");
}

TEST(OutputTest, BufferBoundaryDoesNotSplitLineEnds) {
    // A line end that falls on the buffer's last byte still becomes CR LF.
    std::string text(kOutputBufferSize - 1, 'x');
    text += "\n";
    std::string bytes = captureOutput([&](Output& out) { putNarrow(out, text); });
    ASSERT_EQ(bytes.size(), kOutputBufferSize + 1);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "x\r\n");
}

TEST(OutputTest, FailedWriteIsRememberedAndLaterOutputDropped) {
    auto out = std::make_unique<Output>();
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    openOutput(*out, fd);
    putNarrow(*out, "abc");
    EXPECT_FALSE(flushOutput(*out));
    EXPECT_EQ(out->error, ENOSPC);
    putNarrow(*out, "def");
    EXPECT_FALSE(closeOutput(*out));
    EXPECT_EQ(out->error, ENOSPC);
}

// A non-blocking pipe whose reader is slower than the writer: a full pipe
// is waited out, and every byte arrives in order.
TEST(OutputTest, NonBlockingPipeThatFillsUpIsWaitedOut) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    std::string received;
    std::thread reader([&received, fd = ends[0]] {
        // The writer fills the pipe before anything is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, std::data(chunk), sizeof chunk)) > 0) {
            received.append(std::data(chunk), static_cast<std::size_t>(got));
        }
    });
    auto out = std::make_unique<Output>();
    openOutput(*out, ends[1]);
    std::string expected;
    for (int i = 0; expected.size() < 4 * kOutputBufferSize; ++i) {
        const std::string line = "line " + std::to_string(i);
        putNarrow(*out, line + "\n");
        expected += line + "\r\n";
    }
    EXPECT_TRUE(closeOutput(*out));
    EXPECT_EQ(out->error, 0);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace nimbrel
