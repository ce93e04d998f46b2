/*
 * Maps each Op to its exported function name and back through one table indexed by the enum's
 * value, so the table's order must match the enum's.
 */
#include "operation.h"

#include <array>

namespace hvnsim {

namespace {

constexpr std::array<std::string_view, kOpCount> kNames = {
    "hvnGetLibraryVersion", "hvnSetUp",     "hvnInitEx",         "hvnBeginQuery", "hvnGetNextQObj",
    "hvnEndQuery",          "hvnTerminate", "hvnReturnCodeText", "hvnTearDown",
};

}  // namespace

std::string_view opName(Op op) {
    return kNames[static_cast<std::size_t>(op)];
}

std::optional<Op> opFromName(std::u16string_view name) {
    for (std::size_t i = 0; i < kOpCount; ++i) {
        const std::string_view candidate = kNames[i];
        // A UTF-16 name matches only with equal length and equal code units against the ASCII
        // entry.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin())) {
            return static_cast<Op>(i);
        }
    }
    return std::nullopt;
}

}  // namespace hvnsim
