// The terminal on Windows: only what nimbrel itself asks, whether its
// console output goes to a console. The prompt and the terminal's width
// serve the fleet, which runs on POSIX systems alone for now.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system/terminal.h"

namespace nimbrel {

// A console handle is the one that answers GetConsoleMode: the NUL device
// is a character device as well, and must keep the large buffer.
bool isTerminal(int fd) {
    const int saved = errno;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    const bool console =
        handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
    errno = saved;
    return console;
}

}  // namespace nimbrel
