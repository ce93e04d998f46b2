// The nine calls of the interface, as the inventory's fault injection and the
// call counters name them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace hvnsim {

/// One exported call of the library.
enum class Op : unsigned char {
    kGetLibraryVersion,
    kSetUp,
    kInitEx,
    kBeginQuery,
    kGetNextQObj,
    kEndQuery,
    kTerminate,
    kReturnCodeText,
    kTearDown,
};

/// How many operations there are.
inline constexpr std::size_t kOpCount = 9;

/// The exported function name of an operation, e.g. "hvnSetUp".
std::string_view opName(Op op);

/// The operation whose exported function name this is.
std::optional<Op> opFromName(std::u16string_view name);

}  // namespace hvnsim
