// The statuses the process ends with.
#pragma once

namespace nimbrel {

/// The run reached its end and nothing failed.
inline constexpr int kExitSuccess = 0;
/// A library call failed, a detail file could not be opened or written, or
/// standard output could not be written.
inline constexpr int kExitFailure = 1;
/// The command line was refused, or the library is older than the program
/// needs (-1 as the process sees it, 255 as the shell does).
inline constexpr int kExitRefused = 255;

}  // namespace nimbrel
