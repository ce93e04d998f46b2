/*
 * Renders the run's HTML page as a single string in a fixed order of sections: the facts,
 * statuses, totals, the node table, the failures, each node's file spaces and, when compared, the
 * changes. Number cells keep the raw value in data-v for sorting and show a formatted value, and
 * an unknown count leaves both empty. The changes pointer may be null. When it is set, the node
 * table gains a change column that uses changes->nodeRow to find each node's row, and a changes
 * section is added at the end.
 */
#include "fleet/run_page.h"

#include "fleet/history_row.h"
#include "fleet/html_text.h"
#include "fleet/readable_numbers.h"
#include "fleet/run_history.h"

namespace nimbrel {

namespace {

// A cell of a number, right-aligned, its value kept for sorting; empty
// and sorted first when not known.
void appendCountCell(std::string& out, std::int64_t count) {
    // A negative count gives an empty data-v and empty text. Otherwise data-v holds the plain
    // digits and the cell shows the text from groupedCount.
    out += "<td class=\"n\" data-v=\"";
    out += count >= 0 ? std::to_string(count) : "";
    out += "\">";
    out += count >= 0 ? groupedCount(count) : "";
    out += "</td>";
}

// Bytes are unsigned and cannot mark themselves unknown, so each caller passes whether the
// matching count is known.
void appendBytesCell(std::string& out, bool known, std::uint64_t bytes) {
    out += "<td class=\"n\" data-v=\"";
    out += known ? std::to_string(bytes) : "";
    out += "\">";
    out += known ? binaryBytes(bytes) : "";
    out += "</td>";
}

void appendTextCell(std::string& out, std::string_view text) {
    out += "<td>";
    appendHtmlText(out, text);
    out += "</td>";
}

// The name is written unescaped and only literal headings are passed in; the value is escaped
// through appendTextCell.
void appendFact(std::string& out, std::string_view name, std::string_view value) {
    out += "<tr><th>";
    out += name;
    out += "</th>";
    appendTextCell(out, value);
    out += "</tr>\n";
}

// Rebuilds option text from the facts. For example, jobs 4 with verbose set and a timeout of 0
// gives "--jobs=4 --verbose". With a runs root, --keep appears only when keep is nonzero, and
// --compare and --output-dir are left out. Without one, --output-dir always appears.
std::string optionsText(const RunFacts& facts) {
    std::string text = "--jobs=" + std::to_string(facts.jobs);
    text += facts.verbose ? " --verbose" : "";
    text += facts.resume ? " --resume" : "";
    text += facts.check ? " --check" : "";
    if (facts.timeoutSeconds > 0) {
        text += " --timeout=" + std::to_string(facts.timeoutSeconds) + "s";
    }
    if (!facts.runsRoot.empty()) {
        text += " --runs=" + facts.runsRoot;
        text += facts.keep != 0 ? " --keep=" + std::to_string(facts.keep) : "";
    } else {
        text += facts.compareDir.empty() ? "" : " --compare=" + facts.compareDir;
        text += " --output-dir=" + facts.outputDir;
    }
    return text;
}

void appendFacts(std::string& out, const RunFacts& facts) {
    out += "<h2>The run</h2>\n<table id=\"facts\">\n";
    appendFact(out, "Library version", versionText(facts.library));
    appendFact(out, "Administrator ID", facts.adminid);
    appendFact(out, "File space pattern", facts.pattern);
    appendFact(out, "Options", optionsText(facts));
    appendFact(out, "Output folder", facts.outputDir);
    appendFact(out, "Compared with", facts.compareDir.empty() ? "no run" : facts.compareDir);
    appendFact(out, "Started", facts.started);
    appendFact(out, "Finished", facts.finished);
    out += "</table>\n";
}

void appendStatuses(std::string& out, const RunRecord& run) {
    out += "<h2>Nodes by status</h2>\n<table id=\"statuses\">\n";
    for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
        out += "<tr><th>";
        out += statusWord(kAllStatuses[i]);
        out += "</th>";
        appendCountCell(out, static_cast<std::int64_t>(run.totals.byStatus[i]));
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void appendTotals(std::string& out, const RunRecord& run) {
    // The table reads its counts and bytes from the row historyRow builds for this run. A negative
    // count there leaves both cells of its row empty.
    const RunHistoryRow sums = historyRow("", run, "", "");
    out +=
        "<h2>DES-56 objects left</h2>\n<table id=\"totals\">\n"
        "<thead><tr><th>Kind and state</th><th class=\"n\">Objects</th>"
        "<th class=\"n\">Bytes</th></tr></thead>\n<tbody>\n";
    const struct {
        const char* what;
        std::int64_t objects;
        std::uint64_t bytes;
    } rows[] = {
        {"Backup, active", sums.backupActive, sums.backupActiveBytes},
        {"Backup, inactive", sums.backupInactive, sums.backupInactiveBytes},
        {"Backup, every state", sums.backup, sums.backupBytes},
        {"Archive", sums.archive, sums.archiveBytes},
        {"All", sums.backup >= 0 && sums.archive >= 0 ? sums.backup + sums.archive : -1,
         addBytes(sums.backupBytes, sums.archiveBytes)},
    };
    for (const auto& row : rows) {
        out += "<tr><th>";
        out += row.what;
        out += "</th>";
        appendCountCell(out, row.objects);
        appendBytesCell(out, row.objects >= 0, row.bytes);
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n<p class=\"note\">Over the ";
    // Complete nodes are all nodes minus the incomplete ones. For example, 10 nodes with 2
    // incomplete gives "Over the 8 nodes whose counts are complete; 2 left out."
    out += std::to_string(run.nodes.size() - run.totals.incomplete);
    out += " nodes whose counts are complete";
    if (run.totals.incomplete != 0) {
        out += "; " + std::to_string(run.totals.incomplete) + " left out";
    }
    out += ". The bytes are the sums of the objects' size estimates.</p>\n";
}

void appendNodes(std::string& out, const RunRecord& run, const RunChanges* changes) {
    out +=
        "<h2>Nodes</h2>\n<p class=\"note\">Click a column's heading to sort by it.</p>\n"
        "<table id=\"nodes\" class=\"sortable\">\n<thead><tr><th>Node</th><th>Status</th>"
        "<th class=\"n\">File spaces</th><th class=\"n\">DES-56 backup</th>"
        "<th class=\"n\">Active</th><th class=\"n\">Inactive</th>"
        "<th class=\"n\">DES-56 archive</th><th class=\"n\">DES-56 bytes</th>";
    // The header gains its column only when changes are given. The row loop adds the matching cell
    // on the same condition, so every row keeps the same number of cells.
    out += changes != nullptr ? "<th>Change</th>" : "";
    out += "</tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < run.nodes.size(); ++i) {
        const NodeOutcome& node = run.nodes[i];
        out += node.status == NodeStatus::Ok ? "<tr>" : "<tr class=\"bad\">";
        appendTextCell(out, node.name);
        appendTextCell(out, statusWord(node.status));
        appendCountCell(out, node.fileSpaceCount);
        appendCountCell(out, node.backup);
        appendCountCell(out, node.backupActive);
        appendCountCell(out, node.backupInactive);
        appendCountCell(out, node.archive);
        std::uint64_t bytes = 0;
        // nodeBytes reports bytes only when both the backup and archive counts are known;
        // otherwise the cell is empty.
        const bool known = nodeBytes(node, bytes);
        appendBytesCell(out, known, bytes);
        if (changes != nullptr) {
            // nodeRow maps the node's index in run.nodes to its row in changes->rows, so it needs
            // an entry for every node.
            appendTextCell(out, changeText(changes->rows[changes->nodeRow[i]]));
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

void appendFailures(std::string& out, const RunRecord& run) {
    // totals.failed counts each node whose status is not Ok. The section therefore appears exactly
    // when the loop below has a row to print.
    if (run.totals.failed == 0) {
        return;
    }
    out +=
        "<h2>Nodes not surveyed cleanly</h2>\n<table id=\"failures\">\n"
        "<thead><tr><th>Node</th><th>Status</th><th>Why</th></tr></thead>\n<tbody>\n";
    for (const NodeOutcome& node : run.nodes) {
        if (node.status != NodeStatus::Ok) {
            out += "<tr>";
            appendTextCell(out, node.name);
            appendTextCell(out, statusWord(node.status));
            appendTextCell(out, node.message);
            out += "</tr>\n";
        }
    }
    out += "</tbody>\n</table>\n";
}

void appendFileSpaces(std::string& out, const RunRecord& run) {
    out += "<h2>File spaces of each node</h2>\n";
    // Every node gets a details block, even one with no file spaces, which shows "(0)".
    for (const NodeOutcome& node : run.nodes) {
        out += "<details><summary>";
        appendHtmlText(out, node.name);
        out += " (" + std::to_string(node.fileSpaces.size()) + ")</summary>\n";
        out +=
            "<table class=\"sortable\">\n<thead><tr><th>File space</th><th>Type</th>"
            "<th>Surveyed</th><th class=\"n\">DES-56 backup</th><th class=\"n\">Active</th>"
            "<th class=\"n\">Inactive</th><th class=\"n\">DES-56 archive</th>"
            "<th class=\"n\">Backup bytes</th><th class=\"n\">Archive bytes</th></tr>"
            "</thead>\n<tbody>\n";
        for (const FileSpaceOutcome& fs : node.fileSpaces) {
            out += "<tr>";
            appendTextCell(out, fs.name);
            appendTextCell(out, fs.type);
            appendTextCell(out, fs.surveyed ? "yes" : "no (its type)");
            appendCountCell(out, fs.backup);
            appendCountCell(out, fs.backupActive);
            appendCountCell(out, fs.backupInactive);
            appendCountCell(out, fs.archive);
            // Each bytes cell is shown only when its own count is known.
            appendBytesCell(out, fs.backup >= 0, fs.backupBytes);
            appendBytesCell(out, fs.archive >= 0, fs.archiveBytes);
            out += "</tr>\n";
        }
        out += "</tbody>\n</table>\n</details>\n";
    }
}

void appendChanges(std::string& out, const RunChanges& changes, const RunFacts& facts) {
    out += "<h2>Changes since the run in ";
    appendHtmlText(out, facts.compareDir);
    out +=
        "</h2>\n<table id=\"changes\" class=\"sortable\">\n<thead><tr><th>Node</th>"
        "<th>File space</th><th>In</th><th>Change</th></tr></thead>\n<tbody>\n";
    for (const ChangeRow& row : changes.rows) {
        out += "<tr>";
        appendTextCell(out, row.node);
        appendTextCell(out, row.fileSpace);
        // Any presence other than Both or New reads "the run before only".
        appendTextCell(out, row.presence == Presence::Both  ? "both runs"
                            : row.presence == Presence::New ? "this run only"
                                                            : "the run before only");
        appendTextCell(out, changeText(row));
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n<p>All nodes: ";
    appendHtmlText(out, totalChangeText(changes));
    out += "</p>\n";
}

}  // namespace

std::string runPage(const RunRecord& run, const RunFacts& facts, const RunChanges* changes) {
    std::string out;
    appendPageStart(out, "nimbrel-fleet: the run of " + facts.started);
    out += "<h1>DES-56 survey of ";
    out += std::to_string(run.nodes.size());
    // The singular "node" is used only for exactly one node; zero nodes read "0 nodes".
    out += run.nodes.size() == 1 ? " node" : " nodes";
    out += "</h1>\n";
    appendFacts(out, facts);
    appendStatuses(out, run);
    appendTotals(out, run);
    appendNodes(out, run, changes);
    appendFailures(out, run);
    appendFileSpaces(out, run);
    if (changes != nullptr) {
        appendChanges(out, *changes, facts);
    }
    appendPageEnd(out);
    return out;
}

}  // namespace nimbrel
