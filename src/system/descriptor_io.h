// Writing and reading a descriptor whole: the one loop of the program's
// writes, with the rules the console needs for a pipe that takes no bytes.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

/// How a write that may wait goes about it.
struct WriteRules {
    /// Once this points at a value other than 0, a wait for a descriptor
    /// that takes no bytes is given up; null: every wait lasts.
    const volatile std::sig_atomic_t* giveUpWhen = nullptr;
    /// Waits until the descriptor is writable before each write and writes
    /// at most the bytes a pipe takes at once, so that no write blocks.
    bool chunked = false;
};

/// How a whole write ended.
enum class WriteEnd {
    Written,  ///< every byte
    GivenUp,  ///< `giveUpWhen` was raised while it waited; the rest is dropped
    Failed,   ///< a write or a wait failed; errno says why
};

/// Writes all of `bytes` to `fd`, going on after a partial or interrupted
/// write; when the descriptor takes no bytes for the moment (it does not
/// block), waits until it does.
WriteEnd writeWhole(int fd, std::string_view bytes, const WriteRules& rules);

/// Writes all of `bytes` to `fd` as above, every wait lasting: the one
/// whole write of every caller but the streams of text/. Returns 0, or the
/// error number of the write that failed.
int writeAll(int fd, std::string_view bytes);

/// Appends what `fd` holds to its end to `bytes`, going on after an
/// interrupted read. Returns 0, or the error number of the read that failed.
int readAll(int fd, std::string& bytes);

/// Writes `bytes` whole to standard error, for the lines that have nowhere
/// else to go; a failure is not reported (there is nowhere left to). After
/// giveUpStandardWritesWhen, a wait for a terminal or pipe that takes no
/// bytes ends when the flag is raised, and the rest is dropped.
void writeToStandardError(std::string_view bytes);

/// Writes `bytes` whole to standard output under the same rules.
WriteEnd writeToStandardOutput(std::string_view bytes);

/// Writes what standard error takes of `bytes` at once and never waits:
/// the count of bytes written, 0 when it takes none now or fails. For a
/// line that is of no use later (a progress line), which a stopped
/// terminal must not hold up.
std::size_t writeToStandardErrorNow(std::string_view bytes);

/// From here on, a write to standard output or standard error that waits
/// for a terminal, pipe or FIFO that takes no bytes (a stopped terminal, a
/// reader that stopped reading) gives up once `*flag` is nonzero, set by a
/// signal handler; the writes go through descriptions of their own without
/// blocking, as for prepareInterruptibleWrites.
void giveUpStandardWritesWhen(const volatile std::sig_atomic_t* flag);

/// A second, non-blocking way to write to a pipe, for a stream that gives
/// up its waits.
struct PipeWriting {
    int nonBlockingFd = -1;  ///< the same pipe opened anew without blocking, or -1
    bool chunked = false;    ///< no such descriptor: write in waits and pieces instead
};

/// For `fd` a pipe, FIFO or terminal: opens it anew through /proc, which gives it a
/// description of its own whose O_NONBLOCK nobody else shares (the
/// shell's, the reader's), so that a write that would block says so at
/// once and the wait happens where a signal cuts it short. When that
/// fails because the pipe has no reader left, the plain descriptor fails
/// the write as before; when /proc is not there, writes are chunked.
/// Anything else (a file): nothing to do.
PipeWriting prepareInterruptibleWrites(int fd);

/// What one read gave.
struct ReadPiece {
    std::size_t size = 0;  ///< the bytes read; 0 at the end
    int error = 0;         ///< the error number of a read that failed, 0 when none did
};

/// Reads what `fd` has, up to `size` bytes, going on after an interrupted
/// read.
ReadPiece readSome(int fd, char* buffer, std::size_t size);

/// Closes `fd`; false with errno set when the close reports an error.
bool closeDescriptor(int fd);

}  // namespace nimbrel
