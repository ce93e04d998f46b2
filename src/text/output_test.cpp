#include "text/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "support/capture.h"
#include "support/case_name.h"

namespace nimbrel {
namespace {

using testing::captureOutput;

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

TEST(OutputTest, CloseThatFailsAfterAWriteKeepsTheWritesReason) {
    auto out = std::make_unique<Output>();
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    openOutput(*out, fd);
    putNarrow(*out, "abc");
    EXPECT_FALSE(flushOutput(*out));
    // Closed behind the stream's back, so that its own close fails (EBADF).
    ::close(fd);
    EXPECT_FALSE(closeOutput(*out));
    EXPECT_EQ(out->error, ENOSPC);
}

// Counts the signals the writer gets while it waits for its reader.
std::atomic<int> gAlarms{0};
extern "C" void countAlarm(int) {
    ++gAlarms;
}

// A pipe whose reader is slower than the writer, blocking or non-blocking
// (a full non-blocking pipe is waited out), and optionally a signal handler
// of someone else's, installed without SA_RESTART, firing every 200
// microseconds while the writer waits: every byte arrives, in order, and no
// interrupted call passes for a failure.
struct SlowReaderCase {
    const char* name;
    bool nonBlocking;
    bool signals;
};

void PrintTo(const SlowReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowReaderTest : public ::testing::TestWithParam<SlowReaderCase> {};

TEST_P(SlowReaderTest, EveryByteArrives) {
    const SlowReaderCase& c = GetParam();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    if (c.nonBlocking) {
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    }
    struct sigaction previous {};
    if (c.signals) {
        struct sigaction action {};
        action.sa_handler = countAlarm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a waiting call fails with EINTR
        ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
        gAlarms = 0;
        itimerval every{{0, 200}, {0, 200}};
        ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
    }
    std::string received;
    std::thread reader([&received, fd = ends[0]] {
        // The signals are the writer's: the reader does not take them.
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        // The writer fills the pipe before anything is read, then waits
        // for every chunk.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, std::data(chunk), sizeof chunk)) > 0) {
            received.append(std::data(chunk), static_cast<std::size_t>(got));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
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
    const bool closed = closeOutput(*out);
    const int error = out->error;
    if (c.signals) {
        itimerval stop{};
        ::setitimer(ITIMER_REAL, &stop, nullptr);
        ::sigaction(SIGALRM, &previous, nullptr);
        EXPECT_GT(gAlarms.load(), 0);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(error, 0) << std::strerror(error);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowReaderTest,
                         ::testing::Values(SlowReaderCase{"blocking", false, false},
                                           SlowReaderCase{"non-blocking", true, false},
                                           SlowReaderCase{"blocking with signals", false, true},
                                           SlowReaderCase{"non-blocking with signals", true, true}),
                         testing::CaseName());

}  // namespace
}  // namespace nimbrel
