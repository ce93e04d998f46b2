// The operating system's own text for an error number.
#pragma once

#include <cstddef>

namespace nimbrel {

/// The text of `error` as the system words it, NUL-terminated: either in
/// `buffer` (at most `size` bytes, NUL included) or a static text of the
/// system's own.
const char* errorNumberText(int error, char* buffer, std::size_t size);

}  // namespace nimbrel
