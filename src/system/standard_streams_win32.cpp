#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <initializer_list>

#include "system/standard_streams.h"

namespace nimbrel {

namespace {

bool descriptorOpen(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    return handle != -1 && handle != -2 && handle != 0;
}

}  // namespace

bool prepareStandardStreams() {
    // A reader that has gone or a full disk fails a write on Windows (no
    // signal ends the process): nothing to ignore.
    bool consoleOpen = true;
    for (int fd : {kStandardInput, kStandardOutput, kStandardError}) {
        if (!descriptorOpen(fd)) {
            if (fd == kStandardOutput) {
                consoleOpen = false;
            }
            // The NUL device in its place, so that no file the program opens
            // takes the number; should it fail, nothing better is left.
            const int placeholder = ::_open("NUL", fd == kStandardInput ? _O_RDONLY : _O_WRONLY);
            if (placeholder >= 0 && placeholder != fd) {
                ::_dup2(placeholder, fd);
                ::_close(placeholder);
            }
        }
        // The program writes its own CR LF: the runtime must not add a CR
        // before each LF of its console or standard error.
        if (descriptorOpen(fd)) {
            ::_setmode(fd, _O_BINARY);
        }
    }
    return consoleOpen;
}

}  // namespace nimbrel
