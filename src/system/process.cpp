/*
 * Thin POSIX wrappers for the process ID, signals, immediate exit and anonymous shared mappings.
 */
#include "system/process.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>

namespace nimbrel {

int currentProcessId() {
    return ::getpid();
}

void signalProcess(int pid, int signal) {
    ::kill(pid, signal);
}

void endProcessNow(int status) {
    ::_exit(status);
}

void* sharedWithChildren(std::size_t size) {
    void* page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // mmap fails with MAP_FAILED rather than nullptr, so callers get nullptr instead.
    return page == MAP_FAILED ? nullptr : page;
}

}  // namespace nimbrel
