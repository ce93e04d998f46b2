#include "process_hooks.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "inventory_fields.h"

namespace hvnsim {

const bool kSignalHooks = true;

namespace {

struct NamedSignal {
    std::string_view name;
    int number;
};

// The signals a calling program is expected to catch, or to die of, while
// it is inside a library call.
constexpr std::array<NamedSignal, 9> kSignals = {{
    {"SIGHUP", SIGHUP},
    {"SIGINT", SIGINT},
    {"SIGQUIT", SIGQUIT},
    {"SIGPIPE", SIGPIPE},
    {"SIGALRM", SIGALRM},
    {"SIGTERM", SIGTERM},
    {"SIGUSR1", SIGUSR1},
    {"SIGUSR2", SIGUSR2},
    {"SIGXFSZ", SIGXFSZ},
}};

// A command line is at most a few pages; this bounds the read should the
// process have been started with an enormous one.
constexpr std::size_t kLongestCommandLine = std::size_t{1} << 20;

}  // namespace

std::optional<int> signalFromName(std::u16string_view name) {
    for (const NamedSignal& known : kSignals) {
        if (sameText(name, known.name)) {
            return known.number;
        }
    }
    return std::nullopt;
}

std::string_view signalName(int signal) {
    for (const NamedSignal& known : kSignals) {
        if (known.number == signal) {
            return known.name;
        }
    }
    return "SIG?";
}

std::string signalNames() {
    std::string names;
    for (const NamedSignal& known : kSignals) {
        names += names.empty() ? "" : ", ";
        names += known.name;
    }
    return names;
}

namespace {

// What a file of /proc/self holds, up to kLongestCommandLine bytes and
// more by a chunk at most; false when it cannot be opened.
bool readOwnProcFile(const char* path, std::string& raw) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::array<char, 4096> chunk{};
    while (raw.size() < kLongestCommandLine) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        raw.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

std::optional<std::string> listedEnvironmentValue(std::string_view name) {
    std::string raw;
    if (!readOwnProcFile("/proc/self/environ", raw)) {
        return std::nullopt;
    }
    const std::string prefix = std::string(name) + "=";
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        const std::string_view entry(raw.data() + start, end - start);
        if (entry.starts_with(prefix)) {
            return std::string(entry.substr(prefix.size()));
        }
        start = end + 1;
    }
    return std::nullopt;
}

void sleepThrough(std::uint32_t ms) {
    sleepMicroseconds(ms * 1000U);
}

void sleepMicroseconds(std::uint32_t us) {
    timespec pause{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
    // A signal from outside cuts the pause short; it is slept out.
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void raiseSignal(int signal, std::uint32_t count, std::uint32_t afterMs) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && afterMs > 0) {
            sleepThrough(afterMs);
        }
        // The numbers come from a fixed table of signals that exist, so
        // raise cannot fail.
        (void)std::raise(signal);
    }
}

FifoWait waitOnFifo(const std::string& path, const std::function<void()>& signalled) {
    // Opened without waiting for a writer; the read that follows waits.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FifoWait::kUnusable;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return FifoWait::kUnusable;
    }
    while (signalled) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno != EINTR) {
            break;  // a byte, no writer left, or a failure the read below meets
        }
        signalled();
    }
    // Not retried on EINTR: a real library takes an interrupted wait for
    // its server as a broken conversation. A handler installed with
    // SA_RESTART makes the kernel restart the read instead.
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    const bool interrupted = got < 0 && errno == EINTR;
    ::close(fd);
    return interrupted ? FifoWait::kInterrupted : FifoWait::kDone;
}

void blockSignal(int signal) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    (void)pthread_sigmask(SIG_BLOCK, &only, nullptr);
}

std::string processDumpable() {
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? "no" : "yes";
}

std::vector<std::string> readCommandLine() {
    std::vector<std::string> arguments;
    std::string raw;
    if (!readOwnProcFile("/proc/self/cmdline", raw)) {
        return arguments;
    }
    // Each argument ends with a NUL; a program that wrote over its own
    // arguments may have left text after the last one, which counts too.
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace hvnsim
