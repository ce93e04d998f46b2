/*
 * Owns the trace file descriptor. openTrace replaces any file already open, writeTraceLine sends
 * each line with raw write calls, and closeTrace sets the descriptor back to -1, which
 * writeTraceLine treats as no trace.
 */
#include "trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "open_flags.h"

namespace hvnsim {

bool openTrace(TraceFile& trace, const std::string& path, std::string& reason) {
    // The old file is closed first, so reopening never leaks its descriptor.
    closeTrace(trace);
    trace.fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | kOpenNotInherited | kOpenBinary, 0644);
    if (trace.fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

void writeTraceLine(TraceFile& trace, std::string line) {
    if (trace.fd < 0) {
        return;
    }
    line.push_back('\n');
    // No user-space buffer: a line is in the kernel's hands when the call
    // returns, whatever becomes of the caller afterwards.
    const char* data = line.data();
    std::size_t left = line.size();
    // The loop handles a write that takes only part of the line. An error other than EINTR, or a
    // zero-byte write, drops the rest of the line without a report.
    while (left > 0) {
        const ssize_t n = ::write(trace.fd, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void closeTrace(TraceFile& trace) {
    if (trace.fd >= 0) {
        ::close(trace.fd);
        trace.fd = -1;
    }
}

}  // namespace hvnsim
