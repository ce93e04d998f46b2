// The process's environment.
#pragma once

#include <string_view>

namespace nimbrel {

/// Removes the variable `name` from the environment, its value's bytes
/// overwritten in place first: removing alone takes it out of what a
/// program started later inherits, but its bytes stay where
/// /proc/PID/environ shows them, in this process and in every process
/// forked from it. Each entry is overwritten (a variable may be set twice),
/// with as many 'x' as it had.
void eraseEnvironmentVariable(std::string_view name);

}  // namespace nimbrel
