#include "system/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "system/descriptor_io.h"

namespace nimbrel {
namespace {

// Each child's part, chosen by its context: what it writes, then how it ends.
struct Part {
    const char* says;
    int exitStatus;
    bool waitsForASignal;
};

void play(int reportFd, void* context) {
    const auto* part = static_cast<const Part*>(context);
    (void)writeAll(reportFd, part->says);
    if (part->waitsForASignal) {
        ::close(reportFd);  // the parent learns that it waits
        ::pause();
    }
    ::_exit(part->exitStatus);
}

// Reads the child's pipe to its end, waiting between two looks.
std::string readToTheEnd(ChildProcess& child) {
    std::string bytes;
    while (child.readAvailable(bytes)) {
        bool ready = false;
        const int fd = child.reportFd();
        waitForInput({&fd, 1}, 1000, {&ready, 1});
    }
    return bytes;
}

TEST(ChildProcessTest, ReadsWhatTheChildSaysAndHowItEnded) {
    Part part{"outcome", 3, false};
    ChildProcess child;
    ASSERT_EQ(child.start(SIGTERM, play, &part), 0);
    EXPECT_TRUE(child.started());
    EXPECT_EQ(::getpgid(child.pid()), child.pid()) << "a process group of its own";

    EXPECT_EQ(readToTheEnd(child), "outcome");
    EXPECT_EQ(child.reportFd(), -1);
    ProcessEnd end;
    EXPECT_TRUE(child.waitFor(-1, end));
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 3);
    EXPECT_FALSE(child.started());
}

TEST(ChildProcessTest, AWaitWithADeadlineEndsWhileTheChildRuns) {
    Part part{"", 0, true};
    ChildProcess child;
    ASSERT_EQ(child.start(SIGTERM, play, &part), 0);
    EXPECT_EQ(readToTheEnd(child), "");
    ProcessEnd end;
    EXPECT_FALSE(child.waitFor(30, end));
    EXPECT_TRUE(child.started());

    child.signal(SIGUSR1);
    EXPECT_TRUE(child.waitFor(-1, end));
    EXPECT_EQ(end.signal, SIGUSR1);
}

TEST(ChildProcessTest, AForgottenChildIsEndedAndReaped) {
    Part part{"", 0, true};
    int pid = 0;
    {
        ChildProcess child;
        ASSERT_EQ(child.start(SIGTERM, play, &part), 0);
        pid = child.pid();
        const ChildProcess owner = std::move(child);  // one owner at a time
        EXPECT_EQ(owner.pid(), pid);
    }
    // Reaped: no child of that number is left to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcessTest, ShortOfResourcesOnlyForWhatAnotherEndGivesBack) {
    EXPECT_TRUE(wantOfResources(EMFILE));
    EXPECT_TRUE(wantOfResources(ENFILE));
    EXPECT_TRUE(wantOfResources(EAGAIN));
    EXPECT_FALSE(wantOfResources(ENOMEM));
    EXPECT_FALSE(wantOfResources(0));
}

}  // namespace
}  // namespace nimbrel
