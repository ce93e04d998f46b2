// The three standard descriptors, made safe before the program opens any file.
#pragma once

namespace nimbrel {

/// The numbers of the standard descriptors.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

/// Ignores SIGPIPE and SIGXFSZ, so that a console whose reader has gone or
/// a file that reaches the file-size limit fails a write (EPIPE, EFBIG)
/// instead of ending the process: the run then reaches its sign-off and
/// tear-down and finishes the detail files. Puts /dev/null on each of
/// descriptors 0, 1 and 2 that the caller left closed, so that no file the
/// program opens later takes one of their numbers (a detail file opened as
/// descriptor 1 would receive the console report). Returns false when
/// standard output was among the closed ones: the console has nowhere to go.
bool prepareStandardStreams();

/// For standard output found closed (POSIX; the fleet's): /dev/null holds
/// its number so that no file takes it, opened for reading only, so that
/// every write to it fails as a write to the closed descriptor would
/// (EBADF). The run still does its work, then says that its output was
/// lost.
void refuseWritesToStandardOutput();

}  // namespace nimbrel
