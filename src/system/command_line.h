// The program's own command line, as other processes can read it.
#pragma once

namespace nimbrel {

/// Overwrites argument `index` of the command line, a byte or character
/// at a time with 'x', wherever the system keeps it for other processes
/// to read, so that the process list shows the argument's length but not
/// its text. `argv` is main's vector, whose own copy is overwritten too.
void hideArgument(char** argv, int index);

}  // namespace nimbrel
