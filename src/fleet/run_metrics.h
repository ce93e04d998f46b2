// The run's figures for a monitoring system: a file in the text format
// that Prometheus reads (through node_exporter's textfile collector), each
// node's DES-56 counts taken from the column table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fleet/run_document.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// What the metrics say of the run beyond its record and facts.
struct MetricsFacts {
    bool completed = false;  ///< the run went through its whole list and wrote its summaries
    /// The end of the newest run that completed, this one or one before
    /// (seconds since the epoch); -1: none is known.
    std::int64_t lastCompleted = -1;
    /// When the last DES-56 object would be gone at the pace of a runs
    /// root's last runs (seconds since the epoch); -1: no day is told.
    std::int64_t projectedEnd = -1;
};

/// The metric whose value carries the end of the newest complete run from
/// one file to the next.
inline constexpr std::string_view kLastCompletedMetric =
    "nimbrel_fleet_last_complete_run_end_timestamp_seconds";

/// The metrics of `run`: a family of gauges for each figure, its HELP and
/// TYPE lines first, a sample for each node whose figure is known, label
/// values escaped as the format says (backslash, double quote, line feed).
std::string runMetrics(const RunRecord& run, const RunFacts& facts, const MetricsFacts& more);

/// The end of the newest complete run that an earlier metrics file
/// `bytes` tells; -1 when it tells none.
std::int64_t lastCompletedIn(std::string_view bytes);

}  // namespace nimbrel
