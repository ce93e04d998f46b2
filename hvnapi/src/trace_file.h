// The trace file: one line per call, handed to the kernel at once so that it
// survives a crash of the calling program.
#pragma once

#include <string>
#include <string_view>

namespace hvnsim {

/// An open trace file, or none (fd -1).
struct TraceFile {
    int fd = -1;
};

/// Creates or truncates the file; false with the system's reason when it cannot.
bool openTrace(TraceFile& trace, const std::string& path, std::string& reason);

/// Writes one line and its newline straight to the file; nothing when no file is open.
void writeTraceLine(TraceFile& trace, std::string line);

/// Closes the file, if one is open.
void closeTrace(TraceFile& trace);

}  // namespace hvnsim
