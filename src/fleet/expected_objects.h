// What the nodes of a run are expected to cost, from what their surveys
// scanned in the baseline, for the progress line's estimate of the time
// left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fleet/baseline.h"

namespace nimbrel {

/// The objects that surveying `nodes` (names as typed) is expected to scan:
/// the objects each one's survey scanned in `baseline`, a node whose count
/// the baseline does not know taken at the average of those it knows. 0
/// (no estimate) when the baseline knows the count of fewer than half of
/// them, or they add up to none: an estimate from so little would mislead.
/// Held at its largest value rather than wrapped.
std::uint64_t expectedObjects(const Baseline& baseline, const std::vector<std::string>& nodes);

}  // namespace nimbrel
