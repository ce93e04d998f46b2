// The one rule for every sum of DES-56 counts and bytes: a sum that would
// pass the largest value its number holds stops there, so that it never
// wraps round to a smaller figure. A value at that largest is "at least"
// that much wherever it is shown.
#pragma once

#include <cstdint>
#include <limits>

namespace nimbrel {

/// The largest count and the largest volume in bytes; a sum that reaches
/// either stands for at least that much.
inline constexpr std::int64_t kMostCount = std::numeric_limits<std::int64_t>::max();
inline constexpr std::uint64_t kMostBytes = std::numeric_limits<std::uint64_t>::max();

/// The sum of two counts of 0 or more, held at kMostCount.
constexpr std::int64_t addCounts(std::int64_t a, std::int64_t b) {
    return a > kMostCount - b ? kMostCount : a + b;
}

/// The sum of two volumes, held at kMostBytes.
constexpr std::uint64_t addBytes(std::uint64_t a, std::uint64_t b) {
    return a > kMostBytes - b ? kMostBytes : a + b;
}

/// Whether a count or a volume is a sum that stopped at the largest value:
/// it stands for at least that much.
constexpr bool atLeast(std::int64_t count) {
    return count == kMostCount;
}
constexpr bool atLeast(std::uint64_t bytes) {
    return bytes == kMostBytes;
}

}  // namespace nimbrel
