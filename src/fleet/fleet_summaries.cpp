#include "fleet/fleet_summaries.h"

#include "fleet/file_names.h"
#include "fleet/file_space_part.h"
#include "fleet/fleet_messages.h"
#include "fleet/summary_table.h"
#include "fleet/summary_tsv.h"
#include "fleet/utf8_text.h"

namespace nimbrel {

bool collectRunRecord(const OutputFolder& folder, const std::vector<std::string>& nodes,
                      const std::vector<NodeResult>& results, RunRecord& run) {
    bool whole = true;
    run.nodes.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeResult& result = results[i];
        NodeRecord& node = run.nodes[i];
        // The node's name and its report file's name in the same form: the
        // bytes as typed when they are UTF-8, ISO 8859-1 otherwise.
        appendTypedAsUtf8(node.name, nodes[i]);
        appendTypedAsUtf8(node.report, reportFileName(safeFileTag(nodes[i])));
        node.status = result.status;
        node.message = result.message;
        node.fileSpaceCount = result.fileSpaces;
        node.backup = result.backup;
        node.archive = result.archive;
        node.volume = result.volume;
        node.fileSpacesSkipped = result.fileSpacesSkipped;
        node.started = result.started;
        node.finished = result.finished;
        node.rc = result.rc;
        std::string part;
        if (std::string complaint; !readPart(inFolder(folder, partPath(i)), part, complaint)) {
            reportFleetProblem(complaint);
            whole = false;
        }
        // A part cut short by a write that failed ends in a record that is
        // not whole; its node has already failed with the reason.
        decodeFileSpacePart(part, node.fileSpaces);
    }
    run.totals = totalsOf(run.nodes);
    return whole;
}

bool writeSummaries(const OutputFolder& folder, const RunRecord& run) {
    bool ok = true;
    std::string complaint;
    if (!replaceFile(inFolder(folder, kNodeSummaryName), nodeSummaryTsv(run), complaint)) {
        reportFleetProblem(complaint);
        ok = false;
    }
    if (!replaceFile(inFolder(folder, kFileSpaceSummaryName), fileSpaceSummaryTsv(run),
                     complaint)) {
        reportFleetProblem(complaint);
        ok = false;
    }
    removeParts(folder);
    if (!writeStandardOutput(summaryTable(run))) {
        ok = false;
    }
    return ok;
}

}  // namespace nimbrel
