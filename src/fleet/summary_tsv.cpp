/*
 * Builds the two summary texts of a run: a header line of column names, then one LF-ended row per
 * item, with fields joined by TABs through the column tables. The node summary has one row per
 * node. The file space summary starts each row with its node's name, and adds a placeholder row
 * for an Ok node whose pattern matched nothing.
 */
#include "fleet/summary_tsv.h"

#include "fleet/output_columns.h"
#include "fleet/tsv_fields.h"

namespace nimbrel {

std::string nodeSummaryTsv(const RunRecord& run) {
    std::string out;
    appendColumnNames(out, kNodeSummaryColumns);
    out += '\n';
    for (const NodeOutcome& node : run.nodes) {
        appendColumns(out, kNodeSummaryColumns, node, RowForm::Summary);
        out += '\n';
    }
    return out;
}

std::string fileSpaceSummaryTsv(const RunRecord& run) {
    // The node column is borrowed from the node table, so this first field is written exactly as
    // the node summary writes it.
    constexpr const NodeColumn& kNode = nodeColumn("node");
    std::string out(kNode.name);
    out += '\t';
    appendColumnNames(out, kFileSpaceRowColumns);
    out += '\n';
    const auto appendRow = [&](const NodeOutcome& node, const FileSpaceOutcome& fileSpace) {
        appendColumn(out, kNode, node, RowForm::Summary);
        out += '\t';
        appendColumns(out, kFileSpaceRowColumns, fileSpace, RowForm::Summary);
        out += '\n';
    };
    for (const NodeOutcome& node : run.nodes) {
        // A node on which the pattern matched nothing has a row that says
        // so: no file space, nothing surveyed.
        if (node.status == NodeStatus::Ok && node.matchedNone) {
            // The placeholder's other counts keep their defaults, which the expected rows show as
            // empty fields.
            FileSpaceOutcome none;
            none.surveyed = false;
            appendRow(node, none);
        }
        for (const FileSpaceOutcome& fileSpace : node.fileSpaces) {
            appendRow(node, fileSpace);
        }
    }
    return out;
}

}  // namespace nimbrel
