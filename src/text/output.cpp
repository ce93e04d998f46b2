#include "text/output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace nimbrel {

namespace {

enum class Wait { Writable, GivenUp, Failed };

bool mustGiveUp(const Output& out) {
    return out.giveUpWhen != nullptr && *out.giveUpWhen != 0;
}

// Waits until `fd` can take bytes, or, for a stream that may give up,
// until the caller's flag is raised; errno is set when it fails.
Wait waitUntilWritable(const Output& out, int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    for (;;) {
        int ready = 0;
        if (out.giveUpWhen == nullptr) {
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
            if (mustGiveUp(out)) {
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

// Writes the whole range or records why it could not; a stream that gives
// up drops the rest of it.
void writeAll(Output& out, const char* data, std::size_t size) {
    const int fd = out.nonBlockingFd >= 0 ? out.nonBlockingFd : out.fd;
    while (size > 0 && out.error == 0) {
        std::size_t piece = size;
        if (out.chunked) {
            // A pipe that is ready takes PIPE_BUF bytes without waiting.
            const Wait wait = waitUntilWritable(out, fd);
            if (wait == Wait::GivenUp) {
                out.givenUp = true;
                return;
            }
            if (wait == Wait::Failed) {
                out.error = errno;
                return;
            }
            piece = size < PIPE_BUF ? size : PIPE_BUF;
        }
        ssize_t written = ::write(fd, data, piece);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A pipe that is full for the moment, not broken (written
            // without blocking, or set so by the caller): wait until it
            // takes bytes again.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const Wait wait = waitUntilWritable(out, fd);
                if (wait == Wait::Writable) {
                    continue;
                }
                if (wait == Wait::GivenUp) {
                    out.givenUp = true;
                    return;
                }
            }
            out.error = errno;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

inline void putByte(Output& out, char byte) {
    if (out.used == kOutputBufferSize) {
        flushOutput(out);
    }
    out.buffer[out.used++] = byte;
}

inline void putTranslated(Output& out, char byte) {
    if (byte == '\n') {
        putByte(out, '\r');
    }
    putByte(out, byte);
}

}  // namespace

void openOutput(Output& out, int fd) {
    out.fd = fd;
    out.error = 0;
    out.used = 0;
    out.giveUpWhen = nullptr;
    out.nonBlockingFd = -1;
    out.chunked = false;
    out.givenUp = false;
}

void giveUpWaitingWhen(Output& out, const volatile std::sig_atomic_t* flag) {
    out.giveUpWhen = flag;
    struct stat status {};
    if (out.fd < 0 || ::fstat(out.fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return;
    }
    // Opened anew through /proc, a pipe gets a description of its own, whose
    // O_NONBLOCK nobody else shares (the shell's, the reader's); a write to
    // it that would block says so at once and the wait happens in ppoll.
    // It fails when the pipe has no reader left (the plain descriptor then
    // fails the write as before) or /proc is not there; then each write of
    // at most PIPE_BUF bytes waits in ppoll first and never blocks.
    const std::string path = "/proc/self/fd/" + std::to_string(out.fd);
    out.nonBlockingFd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    out.chunked = out.nonBlockingFd < 0 && errno != ENXIO;
}

void putNarrow(Output& out, std::string_view text) {
    for (char byte : text) {
        putTranslated(out, byte);
    }
}

void putWide(Output& out, std::u16string_view text) {
    for (char16_t ch : text) {
        putTranslated(out, latin1Byte(ch));
    }
}

void putBlanks(Output& out, std::size_t count) {
    for (; count > 0; --count) {
        putByte(out, ' ');
    }
}

bool flushOutput(Output& out) {
    if (out.fd >= 0 && out.error == 0 && !out.givenUp) {
        writeAll(out, std::data(out.buffer), out.used);
    }
    // After a failure the rest is dropped: it has nowhere to go.
    out.used = 0;
    return out.error == 0;
}

bool closeOutput(Output& out) {
    if (out.fd < 0) {
        return out.error == 0;
    }
    flushOutput(out);
    if (out.nonBlockingFd >= 0) {
        ::close(out.nonBlockingFd);
        out.nonBlockingFd = -1;
    }
    if (::close(out.fd) != 0 && out.error == 0) {
        out.error = errno;
    }
    out.fd = -1;
    return out.error == 0;
}

}  // namespace nimbrel
