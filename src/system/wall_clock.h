// The time of day, for the times a run records.
#pragma once

#include <cstdint>

namespace nimbrel {

/// Seconds since 1970-01-01T00:00:00Z by the system's clock; -1 should it fail.
std::int64_t wallClockSeconds();

}  // namespace nimbrel
