// One complete run of a runs root as its history shows it.
#pragma once

#include <cstdint>
#include <string>

#include "survey/node_outcome.h"

namespace nimbrel {

/// A complete run: its folder, its times, its nodes by status, and its sums
/// over the nodes whose counts are complete, held as a node's counts so
/// that every count column of a node is a column of the history as well.
struct RunHistoryRow : NodeOutcome {
    std::string run;  ///< the run's folder in the root
    /// The run's start and end, ISO 8601 in UTC (a node's own times,
    /// numbers, are the members it takes from NodeOutcome).
    std::string runStarted;
    std::string runFinished;
    std::int64_t nodes = 0;
    std::int64_t ok = 0;
    std::int64_t failed = 0;
    std::int64_t timedOut = 0;
    std::int64_t crashed = 0;
    std::int64_t interrupted = 0;
    std::int64_t notStarted = 0;
    std::int64_t incomplete = 0;  ///< nodes left out of the sums

    bool operator==(const RunHistoryRow&) const = default;
};

}  // namespace nimbrel
