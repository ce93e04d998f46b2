#include "system/descriptor_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {

namespace {

enum class Wait { Writable, GivenUp, Failed };

bool mustGiveUp(const WriteRules& rules) {
    return rules.giveUpWhen != nullptr && *rules.giveUpWhen != 0;
}

// Waits until `fd` can take bytes, or, for a write that may give up,
// until the caller's flag is raised; errno is set when it fails.
Wait waitUntilWritable(const WriteRules& rules, int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    for (;;) {
        int ready = 0;
        if (rules.giveUpWhen == nullptr) {
            ready = ::poll(&wanted, 1, -1);
        } else {
            // Signals wait while the flag is read and come in only inside
            // ppoll, which they always cut short: one that came between the
            // look at the flag and the wait would otherwise leave the wait
            // to the next signal.
            sigset_t all;
            sigset_t before;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, &before);
            if (mustGiveUp(rules)) {
                pthread_sigmask(SIG_SETMASK, &before, nullptr);
                return Wait::GivenUp;
            }
            ready = ::ppoll(&wanted, 1, nullptr, &before);
            const int saved = errno;
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            errno = saved;
        }
        if (ready > 0) {
            return Wait::Writable;
        }
        if (ready < 0 && errno != EINTR) {
            return Wait::Failed;
        }
    }
}

// A standard stream as the writes of this file go about it.
struct StandardStream {
    int fd;
    PipeWriting writing;

    int writeFd() const { return writing.nonBlockingFd >= 0 ? writing.nonBlockingFd : fd; }
};

StandardStream gStandardOutput{STDOUT_FILENO, {}};
StandardStream gStandardError{STDERR_FILENO, {}};
const volatile std::sig_atomic_t* gGiveUpStandardWrites = nullptr;

WriteEnd writeStandardStream(const StandardStream& stream, std::string_view bytes) {
    return writeWhole(stream.writeFd(), bytes,
                      WriteRules{gGiveUpStandardWrites, stream.writing.chunked});
}

}  // namespace

WriteEnd writeWhole(int fd, std::string_view bytes, const WriteRules& rules) {
    while (!bytes.empty()) {
        std::size_t piece = bytes.size();
        if (rules.chunked) {
            // A pipe that is ready takes PIPE_BUF bytes without waiting.
            const Wait wait = waitUntilWritable(rules, fd);
            if (wait == Wait::GivenUp) {
                return WriteEnd::GivenUp;
            }
            if (wait == Wait::Failed) {
                return WriteEnd::Failed;
            }
            piece = piece < PIPE_BUF ? piece : PIPE_BUF;
        }
        const ssize_t written = ::write(fd, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A pipe that is full for the moment, not broken (written
            // without blocking, or set so by the caller): wait until it
            // takes bytes again.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const Wait wait = waitUntilWritable(rules, fd);
                if (wait == Wait::Writable) {
                    continue;
                }
                if (wait == Wait::GivenUp) {
                    return WriteEnd::GivenUp;
                }
            }
            return WriteEnd::Failed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return WriteEnd::Written;
}

int writeAll(int fd, std::string_view bytes) {
    return writeWhole(fd, bytes, WriteRules{}) == WriteEnd::Written ? 0 : errno;
}

int readAll(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, std::data(chunk), sizeof chunk);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.append(std::data(chunk), static_cast<std::size_t>(got));
    }
}

void writeToStandardError(std::string_view bytes) {
    // Nowhere left to report a failure of this one.
    (void)writeStandardStream(gStandardError, bytes);
}

WriteEnd writeToStandardOutput(std::string_view bytes) {
    return writeStandardStream(gStandardOutput, bytes);
}

std::size_t writeToStandardErrorNow(std::string_view bytes) {
    const int fd = gStandardError.writeFd();
    if (gStandardError.writing.nonBlockingFd < 0) {
        // Only a description that blocks: written when it says it takes
        // bytes, a pipe's worth at most.
        pollfd wanted{fd, POLLOUT, 0};
        if (::poll(&wanted, 1, 0) != 1 || (wanted.revents & POLLOUT) == 0) {
            return 0;
        }
        bytes = bytes.substr(0, PIPE_BUF);
    }
    for (;;) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            return static_cast<std::size_t>(written);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

void giveUpStandardWritesWhen(const volatile std::sig_atomic_t* flag) {
    for (StandardStream* stream : {&gStandardOutput, &gStandardError}) {
        if (stream->writing.nonBlockingFd < 0) {
            stream->writing = prepareInterruptibleWrites(stream->fd);
        }
    }
    gGiveUpStandardWrites = flag;
}

PipeWriting prepareInterruptibleWrites(int fd) {
    PipeWriting writing;
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 ||
        !(S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(fd) == 1))) {
        return writing;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // A terminal opened anew never becomes the process's controlling one.
    writing.nonBlockingFd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    writing.chunked = writing.nonBlockingFd < 0 && errno != ENXIO;
    return writing;
}

bool closeDescriptor(int fd) {
    return ::close(fd) == 0;
}

ReadPiece readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) {
            return {static_cast<std::size_t>(got), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

}  // namespace nimbrel
