// A process that holds a password kept out of core files and out of reach
// of another process of its user.
#pragma once

namespace nimbrel {

/// Keeps this process, and the children it forks later, out of core files
/// and out of reach of another process of its user (a debugger attaching,
/// /proc/PID/mem, /proc/PID/environ). Returns 0, or the error number why
/// not.
int keepOutOfCoreFiles();

}  // namespace nimbrel
