#include <string.h>

#include "system/error_number_text.h"

namespace nimbrel {

const char* errorNumberText(int error, char* buffer, std::size_t size) {
    // The C runtime's texts, the same words as the GNU library's for the
    // errors a run meets.
    if (size == 0 || ::strerror_s(buffer, size, error) != 0) {
        return "Unknown error";
    }
    return buffer;
}

}  // namespace nimbrel
