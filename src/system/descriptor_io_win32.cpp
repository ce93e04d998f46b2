#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system/descriptor_io.h"
#include "system/windows_errors.h"

namespace nimbrel {

namespace {

// The largest piece handed to one WriteFile or ReadFile: their counts are 32 bits.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// errno for the last failed call, which set the thread's last error.
void setErrnoFromLastError() {
    errno = errnoFromWindowsError(::GetLastError());
}

}  // namespace

// A console, pipe or file handle takes what WriteFile gives it; a pipe
// whose reader is slow blocks the call, which Windows gives no signal to
// cut short, so the rules' wait flag has nothing to stop here.
WriteEnd writeWhole(int fd, std::string_view bytes, const WriteRules& /*rules*/) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return WriteEnd::Failed;
    }
    while (!bytes.empty()) {
        const std::size_t piece = bytes.size() < kLargestPiece ? bytes.size() : kLargestPiece;
        DWORD written = 0;
        if (::WriteFile(handle, bytes.data(), static_cast<DWORD>(piece), &written, nullptr) == 0) {
            setErrnoFromLastError();
            return WriteEnd::Failed;
        }
        bytes.remove_prefix(written);
    }
    return WriteEnd::Written;
}

int writeAll(int fd, std::string_view bytes) {
    return writeWhole(fd, bytes, WriteRules{}) == WriteEnd::Written ? 0 : errno;
}

ReadPiece readSome(int fd, char* buffer, std::size_t size) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return {0, EBADF};
    }
    const std::size_t piece = size < kLargestPiece ? size : kLargestPiece;
    DWORD got = 0;
    if (::ReadFile(handle, buffer, static_cast<DWORD>(piece), &got, nullptr) == 0) {
        // A pipe whose writers have all gone ends like a file.
        if (::GetLastError() == ERROR_BROKEN_PIPE) {
            return {};
        }
        return {0, errnoFromWindowsError(::GetLastError())};
    }
    return {static_cast<std::size_t>(got), 0};
}

int readAll(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ReadPiece got = readSome(fd, std::data(chunk), sizeof chunk);
        if (got.error != 0) {
            return got.error;
        }
        if (got.size == 0) {
            return 0;
        }
        bytes.append(std::data(chunk), got.size);
    }
}

void writeToStandardError(std::string_view bytes) {
    // Nowhere left to report a failure of this one.
    (void)writeAll(2, bytes);
}

WriteEnd writeToStandardOutput(std::string_view bytes) {
    return writeWhole(1, bytes, WriteRules{});
}

// A console here takes what it is given as it is written.
std::size_t writeToStandardErrorNow(std::string_view bytes) {
    return writeAll(2, bytes) == 0 ? bytes.size() : 0;
}

// Writes never wait in a way a console control event could cut short (see
// writeWhole): nothing to prepare.
void giveUpStandardWritesWhen(const volatile std::sig_atomic_t* /*flag*/) {}

PipeWriting prepareInterruptibleWrites(int /*fd*/) {
    return PipeWriting{};
}

bool closeDescriptor(int fd) {
    return ::_close(fd) == 0;
}

}  // namespace nimbrel
