// The terminal on Windows: only what nimbrel itself asks, whether its
// output goes to a console, and how wide. The prompt serves the
// fleet, which runs on POSIX systems alone for now.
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

// A console takes the status line's control sequences only when asked to;
// nimbrel shows none there.
bool statusLineOnStandardError() {
    return false;
}

bool sameTerminal(int a, int b) {
    return isTerminal(a) && isTerminal(b);
}

bool standardErrorInForeground() {
    return true;
}

std::size_t standardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) == 0) {
        return 0;
    }
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace nimbrel
