// Why a detail file could not be opened or written, in the administrator's words.
#pragma once

#include <cstddef>
#include <string_view>

namespace nimbrel {

/// The platform's message for `error`, ending with a line end, in `buffer`.
std::string_view platformErrorText(int error, char* buffer, std::size_t size);

/// The message for the errno of a failed open, ending with its own line end.
/// Reasons that mean the same to an administrator share one message: a
/// missing folder or too long a name; no right to write there, a directory
/// in the way included, whatever the platform's own word for it.
std::string_view openErrorText(int error, char* buffer, std::size_t size);

}  // namespace nimbrel
