#include "fleet/fleet_summaries.h"

#include "fleet/file_names.h"
#include "fleet/file_space_part.h"
#include "fleet/fleet_messages.h"
#include "fleet/run_changes.h"
#include "fleet/run_document.h"
#include "fleet/summary_table.h"
#include "fleet/summary_tsv.h"
#include "fleet/utf8_text.h"

namespace nimbrel {

bool nodeRecordOf(const OutputFolder& folder, const std::string& typedName, std::size_t partIndex,
                  const NodeResult& result, NodeRecord& node) {
    node = {};
    // The node's name and its report file's name in the same form: the
    // bytes as typed when they are UTF-8, ISO 8859-1 otherwise.
    appendTypedAsUtf8(node.name, typedName);
    appendTypedAsUtf8(node.report, reportFileName(safeFileTag(typedName)));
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
    bool whole = true;
    if (std::string complaint; !readPart(inFolder(folder, partPath(partIndex)), part, complaint)) {
        reportFleetProblem(complaint);
        whole = false;
    }
    // A part cut short by a write that failed ends in a record that is
    // not whole; its node has already failed with the reason.
    decodeFileSpacePart(part, node.fileSpaces);
    return whole;
}

void nameKeptNode(const std::string& typedName, NodeRecord& node) {
    node.name.clear();
    appendTypedAsUtf8(node.name, typedName);
}

bool writeSummaries(const OutputFolder& folder, const RunRecord& run, const RunFacts& facts,
                    const Baseline* baseline) {
    bool ok = true;
    std::vector<std::string> written;
    const auto write = [&](const char* name, const std::string& bytes) {
        if (std::string complaint; !replaceFile(inFolder(folder, name), bytes, complaint)) {
            reportFleetProblem(complaint);
            ok = false;
            return;
        }
        written.emplace_back(name);
    };
    write(kNodeSummaryName, nodeSummaryTsv(run));
    write(kFileSpaceSummaryName, fileSpaceSummaryTsv(run));
    write(kRunDocumentName, runDocument(run, facts));
    RunChanges changes;
    if (baseline != nullptr) {
        changes = compareRuns(run, *baseline);
        write(kChangesName, changesTsv(changes));
    }
    removeParts(folder);
    std::string shownFolder;
    appendTypedAsUtf8(shownFolder, folder.path);
    if (!writeStandardOutput(summaryTable(run, baseline != nullptr ? &changes : nullptr,
                                          summariesLine(shownFolder, written)))) {
        ok = false;
    }
    return ok;
}

}  // namespace nimbrel
