/*
 * Keeps the history of runs as a TSV table with one row per run. historyRow sums a run record into
 * a row over its nodes with complete counts and copies the nodes by status; historyTsv writes the
 * rows under a header of kHistoryColumns; readHistory reads such a file back, matching columns by
 * header name. addToHistory keeps the rows ordered by run name with one row for each run, so a
 * rerun replaces its row.
 */
#include "fleet/run_history.h"

#include <algorithm>

#include "fleet/output_columns.h"
#include "fleet/readable_numbers.h"
#include "fleet/tsv_fields.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

// Adds the node's counts to the run's, each sum held at its largest value
// as every other sum is: a count that a node does not know makes the run's
// unknown.
void addNodeCounts(NodeOutcome& sums, const NodeOutcome& node) {
    for (const NodeColumn& column : kCountColumns<NodeOutcome>) {
        if (column.kind == ColumnKind::Bytes) {
            // Bytes are always added, held at their largest value; the byte columns keep no
            // unknown state of their own.
            sums.*column.bytes = addBytes(sums.*column.bytes, node.*column.bytes);
        } else if (sums.*column.count >= 0) {
            sums.*column.count =
                node.*column.count >= 0 ? addCounts(sums.*column.count, node.*column.count) : -1;
        }
    }
}

std::vector<std::string_view> lines(std::string_view bytes) {
    std::vector<std::string_view> out;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        out.push_back(bytes.substr(0, end));
        // A final newline adds no empty line, and a last line without one is still kept: "a\nb\n"
        // and "a\nb" both give {"a", "b"}.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return out;
}

}  // namespace

RunHistoryRow historyRow(std::string_view run, const RunRecord& record, std::string_view started,
                         std::string_view finished) {
    RunHistoryRow row;
    row.run = run;
    row.runStarted = started;
    row.runFinished = finished;
    for (const NodeColumn& column : kCountColumns<NodeOutcome>) {
        if (column.kind == ColumnKind::Count) {
            // Count sums start at 0 so that addNodeCounts adds into them; a sum below zero would
            // be left unknown.
            row.*column.count = 0;
        }
    }
    row.fileSpaceCount = 0;
    for (const NodeOutcome& node : record.nodes) {
        ++row.nodes;
        std::uint64_t bytes = 0;
        // A node whose counts or bytes cannot be told is counted among the nodes and as
        // incomplete, but none of its counts reach the sums.
        if (!countsComplete(node) || !nodeBytes(node, bytes)) {
            ++row.incomplete;
            continue;
        }
        row.fileSpaceCount = addCounts(row.fileSpaceCount, node.fileSpaceCount);
        addNodeCounts(row, node);
    }
    std::int64_t RunHistoryRow::*const byStatus[] = {
        &RunHistoryRow::ok,      &RunHistoryRow::failed,      &RunHistoryRow::timedOut,
        &RunHistoryRow::crashed, &RunHistoryRow::interrupted, &RunHistoryRow::notStarted};
    // The check catches a missing or extra status, not a change of order; the members must follow
    // kAllStatuses' order.
    static_assert(std::size(byStatus) == kAllStatuses.size());
    for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
        row.*byStatus[i] = static_cast<std::int64_t>(record.totals.byStatus[i]);
    }
    return row;
}

std::string historyTsv(const std::vector<RunHistoryRow>& rows) {
    std::string out;
    for (std::size_t i = 0; i < kHistoryColumns.size(); ++i) {
        out += i == 0 ? "" : "\t";
        out += kHistoryColumns[i].name;
    }
    out += '\n';
    for (const RunHistoryRow& row : rows) {
        for (std::size_t i = 0; i < kHistoryColumns.size(); ++i) {
            out += i == 0 ? "" : "\t";
            appendColumn(out, kHistoryColumns[i], row, RowForm::Summary);
        }
        out += '\n';
    }
    return out;
}

bool readHistory(std::string_view bytes, std::vector<RunHistoryRow>& rows) {
    const std::vector<std::string_view> all = lines(bytes);
    std::vector<std::string> header;
    if (all.empty() || !splitFields(all[0], header)) {
        return false;
    }
    // Where each column of the table stands in this file's header.
    std::vector<int> at;
    bool hasRun = false;
    for (const HistoryColumn& column : kHistoryColumns) {
        const auto found = std::find(header.begin(), header.end(), column.name);
        // Columns missing from this file get -1 and keep the row's defaults; header columns the
        // table does not know are ignored.
        at.push_back(found == header.end() ? -1 : static_cast<int>(found - header.begin()));
        hasRun = hasRun || (column.text == &RunHistoryRow::run && found != header.end());
    }
    if (!hasRun) {
        return false;
    }
    std::vector<std::string> fields;
    for (std::size_t line = 1; line < all.size(); ++line) {
        // Every line must have exactly as many fields as the header; any other line fails the
        // whole read, though rows read before it stay appended.
        if (!splitFields(all[line], fields) || fields.size() != header.size()) {
            return false;
        }
        RunHistoryRow row;
        for (std::size_t i = 0; i < kHistoryColumns.size(); ++i) {
            if (at[i] >= 0 && !readColumn(fields[static_cast<std::size_t>(at[i])],
                                          kHistoryColumns[i], row, RowForm::Summary)) {
                return false;
            }
        }
        rows.push_back(std::move(row));
    }
    return true;
}

void addToHistory(std::vector<RunHistoryRow>& rows, const RunHistoryRow& row) {
    // The rows must already be ordered by run name; names compare as strings, so "run10" sorts
    // before "run9".
    const auto place = std::lower_bound(
        rows.begin(), rows.end(), row,
        [](const RunHistoryRow& a, const RunHistoryRow& b) { return a.run < b.run; });
    if (place != rows.end() && place->run == row.run) {
        *place = row;
    } else {
        rows.insert(place, row);
    }
}

}  // namespace nimbrel
