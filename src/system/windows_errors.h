// The C runtime's error numbers for the Windows system's error codes, so
// that the layers above see one kind of error on both systems.
#pragma once

namespace nimbrel {

/// The errno value that stands for the Windows error code `error`
/// (GetLastError's), EIO for one without a closer match.
int errnoFromWindowsError(unsigned long error);

}  // namespace nimbrel
