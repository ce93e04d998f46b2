// Instruction counts from a callgrind profile: stable where times are noisy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bench {

/// The instructions of a whole run and those spent inside one function.
struct InstructionCount {
    std::uint64_t total = 0;
    std::uint64_t inFunction = 0;  ///< inclusive cost of every call of the function
};

/// Reads the profile callgrind wrote to `path` (one event, Ir) and adds up
/// the inclusive cost of all calls of `function` (a plain C name) from
/// outside it; nullopt when the file cannot be read or has no totals.
std::optional<InstructionCount> readCallgrindProfile(const std::string& path,
                                                     const std::string& function);

}  // namespace bench
