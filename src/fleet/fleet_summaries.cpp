/*
 * Gives each node's outcome its name and report file's name in UTF-8 form, then writes the run's
 * outputs in a fixed order: the node and file-space TSV files, the run document, the changes file
 * when there is a baseline, the run page, and last the table on standard output. The changes
 * against the baseline are computed once and shared by the document, the changes file, the page
 * and the table.
 */
#include "fleet/fleet_summaries.h"

#include "fleet/file_names.h"
#include "fleet/fleet_messages.h"
#include "fleet/run_changes.h"
#include "fleet/run_document.h"
#include "fleet/run_page.h"
#include "fleet/summary_table.h"
#include "fleet/summary_tsv.h"
#include "text/utf8_text.h"

namespace nimbrel {

void nameNode(const std::string& typedName, NodeOutcome& node) {
    // The node's name and its report file's name in the same form: the
    // bytes as typed when they are UTF-8, ISO 8859-1 otherwise.
    nameKeptNode(typedName, node);
    node.report.clear();
    appendTypedAsUtf8(node.report, reportFileName(safeFileTag(typedName)));
}

void nameKeptNode(const std::string& typedName, NodeOutcome& node) {
    node.name.clear();
    appendTypedAsUtf8(node.name, typedName);
}

bool writeSummaries(const OutputFolder& folder, const RunRecord& run, const RunFacts& facts,
                    const Baseline* baseline) {
    bool ok = true;
    std::vector<std::string> written;
    // A failed write is reported and makes the result false, but the later outputs are still
    // tried. Only the names that were written go into `written`, which the table's summaries line
    // lists.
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
    // Stays default-built without a baseline; the renderers then get a null pointer rather than
    // its address.
    RunChanges changes;
    if (baseline != nullptr) {
        changes = compareRuns(run, *baseline);
    }
    write(kRunDocumentName, runDocument(run, facts, baseline != nullptr ? &changes : nullptr));
    if (baseline != nullptr) {
        write(kChangesName, changesTsv(changes));
    }
    write(kRunPageName, runPage(run, facts, baseline != nullptr ? &changes : nullptr));
    std::string shownFolder;
    appendTypedAsUtf8(shownFolder, folder.path);
    // The table comes last so that its summaries line can name only the files that were actually
    // written.
    if (!writeStandardOutput(summaryTable(run, baseline != nullptr ? &changes : nullptr,
                                          summariesLine(shownFolder, written)))) {
        ok = false;
    }
    return ok;
}

}  // namespace nimbrel
