#include "report/error_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/error_number_text.h"

namespace nimbrel {

std::string_view platformErrorText(int error, char* buffer, std::size_t size) {
    // One byte is kept for the line end.
    const char* text = errorNumberText(error, buffer, size - 1);
    std::size_t length = std::min(std::strlen(text), size - 2);
    if (text != buffer) {
        // The text goes on as a view with its length, not as a C string.
        std::memmove(buffer, text, length);  // NOLINT(bugprone-not-null-terminated-result)
    }
    buffer[length] = '\n';
    return std::string_view(buffer, length + 1);
}

std::string_view openErrorText(int error, char* buffer, std::size_t size) {
    switch (error) {
        case ENOENT:
        case ENAMETOOLONG:
            return "No such file or directory\n";
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return "Permission denied\n";
        case EINVAL:
        case EILSEQ:
            return "Invalid argument\n";
        default:
            return platformErrorText(error, buffer, size);
    }
}

}  // namespace nimbrel
