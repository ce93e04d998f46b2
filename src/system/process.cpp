#include "system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace nimbrel {

int forkBoundChild(int parentDeathSignal) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0 && (::prctl(PR_SET_PDEATHSIG, parentDeathSignal) != 0 || ::getppid() != parent)) {
        ::_exit(1);
    }
    return pid;
}

void ownProcessGroup(int pid) {
    ::setpgid(pid, pid);
}

int currentProcessId() {
    return ::getpid();
}

void signalProcess(int pid, int signal) {
    ::kill(pid, signal);
}

ProcessEnd waitForProcess(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProcessEnd end;
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    } else {
        end.exitStatus = WEXITSTATUS(status);
    }
    return end;
}

void endProcessNow(int status) {
    ::_exit(status);
}

void* sharedWithChildren(std::size_t size) {
    void* page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : page;
}

bool createPipe(int& readEnd, int& writeEnd) {
    int ends[2] = {-1, -1};
    if (::pipe2(std::data(ends), O_CLOEXEC) != 0) {
        return false;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    return true;
}

std::size_t waitForInput(std::span<const int> fds, int timeoutMs, std::span<bool> ready) {
    std::vector<pollfd> wanted;
    wanted.reserve(fds.size());
    for (int fd : fds) {
        wanted.push_back({fd, POLLIN, 0});
    }
    const int count = ::poll(wanted.data(), wanted.size(), timeoutMs);
    for (std::size_t i = 0; i < ready.size() && i < wanted.size(); ++i) {
        ready[i] = count > 0 && wanted[i].revents != 0;
    }
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace nimbrel
