#include "system/error_number_text.h"

#include <string.h>

namespace nimbrel {

const char* errorNumberText(int error, char* buffer, std::size_t size) {
    // The GNU strerror_r may answer with a static text of its own or fill
    // the buffer; a port to a system with the POSIX form fills it always.
    return strerror_r(error, buffer, size);
}

}  // namespace nimbrel
