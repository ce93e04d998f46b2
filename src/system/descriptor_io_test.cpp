#include "system/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace nimbrel {
namespace {

// 4 MiB through a pipe of one page, the other end taking or giving a
// page at a time with a pause, while SIGALRM comes every 300 microseconds
// to a handler that does not restart system calls: reads and writes are
// cut short again and again, and every byte must still arrive.
constexpr std::size_t kTransfer = std::size_t{4} << 20;

volatile std::sig_atomic_t gAlarms = 0;

void countAlarm(int) {
    gAlarms = gAlarms + 1;
}

std::string pattern() {
    std::string bytes(kTransfer, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    }
    return bytes;
}

// Alarms for this thread alone: the helper thread starts with them blocked.
class Alarms {
  public:
    Alarms() {
        gAlarms = 0;
        struct sigaction action {};
        action.sa_handler = countAlarm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a waiting read or write fails with EINTR
        sigaction(SIGALRM, &action, &old_);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, &oldMask_);
    }
    // Starts the timer and lets the alarms in, for this thread only.
    void start() {
        itimerval every{{0, 300}, {0, 300}};
        setitimer(ITIMER_REAL, &every, nullptr);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    }
    ~Alarms() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
    }
    Alarms(const Alarms&) = delete;
    Alarms& operator=(const Alarms&) = delete;

  private:
    struct sigaction old_ {};
    sigset_t oldMask_{};
};

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (::pipe2(std::data(ends), O_CLOEXEC) == 0) {
            ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        }
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeEnd(int i) {
        if (ends[i] >= 0) {
            ::close(ends[i]);
            ends[i] = -1;
        }
    }
};

void takeABreath() {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TEST(WholeIoTest, WriteGoesOnThroughInterruptions) {
    const std::string bytes = pattern();
    Pipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    Alarms alarms;
    std::string received;
    std::thread reader([&] {
        char page[4096];
        ssize_t got = 0;
        while ((got = ::read(pipe.ends[0], std::data(page), sizeof page)) != 0) {
            if (got > 0) {
                received.append(std::data(page), static_cast<std::size_t>(got));
            }
            takeABreath();
        }
    });
    alarms.start();
    const int error = writeAll(pipe.ends[1], bytes);
    pipe.closeEnd(1);
    reader.join();

    EXPECT_EQ(error, 0);
    EXPECT_GT(gAlarms, 0);
    EXPECT_TRUE(received == bytes) << received.size() << " bytes of " << bytes.size();
}

TEST(WholeIoTest, ReadGoesOnThroughInterruptions) {
    const std::string bytes = pattern();
    Pipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    Alarms alarms;
    std::thread writer([&] {
        // A reader that gave up leaves this thread a broken pipe, not a signal.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t put = ::write(pipe.ends[1], bytes.data() + at,
                                        std::min<std::size_t>(4096, bytes.size() - at));
            if (put < 0 && errno != EINTR) {
                break;
            }
            if (put > 0) {
                at += static_cast<std::size_t>(put);
            }
            takeABreath();
        }
        pipe.closeEnd(1);
    });
    alarms.start();
    std::string received;
    const int error = readAll(pipe.ends[0], received);
    pipe.closeEnd(0);  // a writer still writing stops
    writer.join();

    EXPECT_EQ(error, 0);
    EXPECT_GT(gAlarms, 0);
    EXPECT_TRUE(received == bytes) << received.size() << " bytes of " << bytes.size();
}

}  // namespace
}  // namespace nimbrel
