// The flags of open(2) that the stand-in passes, as each system spells
// them: Windows' C runtime has neither close-on-exec (its handles are not
// inherited unless asked for: _O_NOINHERIT says so) nor non-blocking opens
// (it has no FIFOs to wait on), and opens files in text mode unless told
// otherwise, which would add a CR before every LF of the trace.
#pragma once

#include <fcntl.h>

namespace hvnsim {

#ifdef _WIN32
inline constexpr int kOpenNotInherited = _O_NOINHERIT;
inline constexpr int kOpenWithoutWaiting = 0;
inline constexpr int kOpenBinary = _O_BINARY;
#else
inline constexpr int kOpenNotInherited = O_CLOEXEC;
inline constexpr int kOpenWithoutWaiting = O_NONBLOCK;
inline constexpr int kOpenBinary = 0;
#endif

}  // namespace hvnsim
