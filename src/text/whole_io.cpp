/*
 * Whole-buffer writes and reads on a file descriptor. Each retries a call that EINTR cuts off, and
 * returns false on any other error.
 */
#include "text/whole_io.h"

#include <unistd.h>

#include <cerrno>

namespace nimbrel {

bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write drops only the bytes written, and the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool readWhole(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, std::data(chunk), sizeof chunk);
        // A read returning 0 marks the end of input, and only that ends the loop successfully.
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes read before the error stay appended to bytes.
            return false;
        }
        bytes.append(std::data(chunk), static_cast<std::size_t>(got));
    }
}

}  // namespace nimbrel
