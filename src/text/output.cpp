#include "text/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {

namespace {

// Waits until `fd` can take bytes; false with errno set when it cannot tell.
bool waitUntilWritable(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    int ready = 0;
    while ((ready = ::poll(&wanted, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// Writes the whole range or records why it could not.
void writeAll(Output& out, const char* data, std::size_t size) {
    while (size > 0 && out.error == 0) {
        ssize_t written = ::write(out.fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A descriptor the caller set non-blocking (a pipe to a slow
            // reader) is full for the moment, not broken: wait until it
            // takes bytes again.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(out.fd)) {
                continue;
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
    if (out.fd >= 0 && out.error == 0) {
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
    if (::close(out.fd) != 0 && out.error == 0) {
        out.error = errno;
    }
    out.fd = -1;
    return out.error == 0;
}

}  // namespace nimbrel
