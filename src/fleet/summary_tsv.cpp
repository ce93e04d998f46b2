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
    constexpr const NodeColumn& kNode = nodeColumn("node");
    std::string out(kNode.name);
    out += '\t';
    appendColumnNames(out, kFileSpaceRowColumns);
    out += '\n';
    for (const NodeOutcome& node : run.nodes) {
        for (const FileSpaceOutcome& fileSpace : node.fileSpaces) {
            appendColumn(out, kNode, node, RowForm::Summary);
            out += '\t';
            appendColumns(out, kFileSpaceRowColumns, fileSpace, RowForm::Summary);
            out += '\n';
        }
    }
    return out;
}

}  // namespace nimbrel
