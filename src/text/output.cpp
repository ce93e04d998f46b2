/*
 * Buffers bytes for one descriptor and writes them out when the buffer fills, at each line end on
 * a terminal, and on flush or close. Each character passes through putTranslated, which turns a
 * line end into CR LF and flushes after it on a line-by-line stream. After a failed write or a
 * given-up wait, flushes write nothing and only empty the buffer. giveUpWaitingWhen must follow
 * openOutput, which resets its settings.
 */
#include "text/output.h"

#include <cerrno>

#include "system/descriptor_io.h"
#include "system/terminal.h"
#include "text/status_line.h"

namespace nimbrel {

namespace {

// Writes the whole range or records why it could not; a stream that gives
// up drops the rest of it.
void writeAll(Output& out, const char* data, std::size_t size) {
    // The non-blocking description set by giveUpWaitingWhen, when there is one, is what lets a
    // wait be cut short.
    const int fd = out.nonBlockingFd >= 0 ? out.nonBlockingFd : out.fd;
    switch (writeWhole(fd, std::string_view(data, size), WriteRules{out.giveUpWhen, out.chunked})) {
        case WriteEnd::Written:
            break;
        case WriteEnd::GivenUp:
            out.givenUp = true;
            break;
        case WriteEnd::Failed:
            out.error = errno;
            break;
    }
}

inline void putByte(Output& out, char byte) {
    // Flushing before the store keeps every write inside the buffer; a CR on the last byte leaves
    // its LF to start the next buffer.
    if (out.next == std::end(out.buffer)) {
        flushOutput(out);
    }
    *out.next++ = byte;
}

inline void putTranslated(Output& out, char byte) {
    if (byte == '\n') {
        putByte(out, '\r');
        putByte(out, byte);
        endOfLine(out);
        return;
    }
    putByte(out, byte);
}

}  // namespace

void openOutput(Output& out, int fd) {
    out.fd = fd;
    out.error = 0;
    out.next = std::data(out.buffer);
    out.giveUpWhen = nullptr;
    out.nonBlockingFd = -1;
    out.chunked = false;
    out.givenUp = false;
    out.lineByLine = isTerminal(fd);
    out.clearsStatusLine = false;
}

void giveUpWaitingWhen(Output& out, const volatile std::sig_atomic_t* flag) {
    out.giveUpWhen = flag;
    const PipeWriting writing = prepareInterruptibleWrites(out.fd);
    out.nonBlockingFd = writing.nonBlockingFd;
    out.chunked = writing.chunked;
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
        // Only a flush with bytes to write clears the status line, so an empty flush leaves it
        // shown.
        if (out.clearsStatusLine && outputHeld(out) != 0) [[unlikely]] {
            clearStatusLine();
        }
        writeAll(out, std::data(out.buffer), outputHeld(out));
    }
    // After a failure the rest is dropped: it has nowhere to go.
    out.next = std::data(out.buffer);
    return out.error == 0;
}

bool closeOutput(Output& out) {
    if (out.fd < 0) {
        return out.error == 0;
    }
    // The held bytes go out before their descriptor is closed.
    flushOutput(out);
    if (out.nonBlockingFd >= 0) {
        (void)closeDescriptor(out.nonBlockingFd);
        out.nonBlockingFd = -1;
    }
    // A failed close is recorded only if nothing failed before, so ENOSPC from a write outlasts a
    // later EBADF.
    if (!closeDescriptor(out.fd) && out.error == 0) {
        out.error = errno;
    }
    out.fd = -1;
    return out.error == 0;
}

}  // namespace nimbrel
