// The built-in demo server, used when HVNSIM_SERVER is not set. Its text is
// examples/demo.inv, embedded at build time.
#pragma once

#include <string_view>

namespace hvnsim {

/// The text of examples/demo.inv as embedded in the library.
std::string_view demoInventoryText();

}  // namespace hvnsim
