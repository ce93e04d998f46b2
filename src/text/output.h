// Buffered byte output for the console and the detail files.
//
// Every line end the program writes is CR LF and every wide character is one
// ISO 8859-1 byte, on every stream alike, so the translation lives here and
// nowhere else. The first failed write is remembered and all later output to
// that stream is dropped; callers look at `error` once, when they finish.
//
// A stream on a terminal is written out at each line end, as someone may be
// watching a run that lasts for hours; any other stream is written in whole
// buffers.
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace nimbrel {

/// Bytes held in memory before they are written out: whole 4,096-byte blocks.
inline constexpr std::size_t kOutputBufferSize = 16 * std::size_t{4096};

/// One output stream: a file descriptor, its buffer and its first write error.
/// Not copied: it points into its own buffer.
struct Output {
    // The buffer's bytes are written before they are read; clearing its
    // 64 KiB would cost more than all the rest of a small run's output.
    // cppcheck-suppress uninitMemberVar
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int fd = -1;    ///< where the bytes go; -1 while the stream is closed
    int error = 0;  ///< errno of the first failed write or close, 0 while all is well
    /// Where the next byte goes in `buffer`: the bytes before it are held.
    /// A pointer rather than a count, so that a line assembled in place
    /// (see beginLine) starts and ends with one load and one store.
    char* next = std::data(buffer);
    /// Once this points at a value other than 0, a write that would have to
    /// wait for a pipe is given up instead; null: every write waits.
    const volatile std::sig_atomic_t* giveUpWhen = nullptr;
    int nonBlockingFd = -1;   ///< the same pipe opened anew without blocking, or -1
    bool chunked = false;     ///< a pipe written in waits and pieces of PIPE_BUF bytes
    bool givenUp = false;     ///< the bytes stopped waiting for a reader and are dropped
    bool lineByLine = false;  ///< a terminal: each line is written out as it ends
    /// The terminal of the status line (text/status_line.h): it is taken
    /// away before bytes are written, so that they start on a clean line.
    bool clearsStatusLine = false;
    char buffer[kOutputBufferSize];
};

/// Starts a stream on an open descriptor; on a terminal, line by line.
void openOutput(Output& out, int fd);

/// From here on, while the stream waits for a pipe or FIFO that takes no
/// bytes, a signal handler that makes `*flag` nonzero ends the wait: the
/// stream gives up, drops what it holds and whatever comes after, and
/// reports no error. The wait must be one that a signal cuts short even
/// when its handler restarts system calls, so the stream writes through a
/// non-blocking description of its own and waits in ppoll(2). Other
/// descriptors (files, terminals) are written as before.
void giveUpWaitingWhen(Output& out, const volatile std::sig_atomic_t* flag);

/// Writes narrow text byte for byte, each line end as CR LF.
void putNarrow(Output& out, std::string_view text);

/// Writes wide text one byte per character (above U+00FF: '?'), each line end as CR LF.
void putWide(Output& out, std::u16string_view text);

/// Writes `count` blanks.
void putBlanks(Output& out, std::size_t count);

/// The byte a wide character is written as: the byte of the same value up to
/// U+00FF; a character above it has none, and a visible '?' keeps the column
/// count right and shows that something was there.
inline char latin1Byte(char16_t ch) {
    return ch <= 0xFF ? static_cast<char>(ch) : '?';
}

/// Bytes the buffer holds.
inline std::size_t outputHeld(const Output& out) {
    return static_cast<std::size_t>(out.next - std::data(out.buffer));
}

/// Writes out what the buffer holds; returns false once the stream has failed.
bool flushOutput(Output& out);

/// Ends a line whose bytes are in the buffer: a stream that goes line by
/// line writes them out now, any other keeps them.
inline void endOfLine(Output& out) {
    if (out.lineByLine) [[unlikely]] {
        flushOutput(out);
    }
}

/// Flushes and closes the descriptor; returns false if any write or the close failed.
bool closeOutput(Output& out);

}  // namespace nimbrel
