// File space name patterns as the server matches them.
#pragma once

#include <string_view>

namespace hvnsim {

/// Whether `name` matches `pattern`, case-sensitively: `*` is any run of characters (also
/// none), `?` exactly one 16-bit character, anything else itself.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);

}  // namespace hvnsim
