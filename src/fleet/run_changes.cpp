/*
 * Compares one run's nodes and file spaces with a baseline's, matching them by name, and lays the
 * result out as rows. compareRuns puts each node row of this run just before its file-space rows,
 * then adds the baseline's nodes that are gone, each followed by its file-space rows. Each
 * compared figure is read through the kComparedFigures table, which gives its before, after and
 * change values. Changes of nodes present in both runs are summed into per-figure totals.
 * changeText, totalChangeText and changesTsv turn these rows and totals into text for a person and
 * into TSV.
 */
#include "fleet/run_changes.h"

#include <map>
#include <utility>

#include "fleet/output_columns.h"
#include "fleet/tsv_fields.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

// A negative count stands for an unknown one: the value is set to 0 and false returned.
bool countOf(std::int64_t count, std::uint64_t& value) {
    value = count >= 0 ? static_cast<std::uint64_t>(count) : 0;
    return count >= 0;
}

// Both runs' file spaces of one node: this run's in its order, then the
// baseline's that are gone.
void addFileSpaceRows(RunChanges& changes, const NodeOutcome* node, const BaselineNode* before,
                      const std::string& nodeName) {
    // Baseline file spaces not yet matched, by name; each match is erased, so whatever is left
    // after this run's spaces are gone from it.
    std::map<std::string, const BaselineFileSpace*, std::less<>> earlier;
    if (before != nullptr) {
        for (const BaselineFileSpace& fs : before->fileSpaces) {
            earlier.emplace(fs.name, &fs);
        }
    }
    if (node != nullptr) {
        for (const FileSpaceOutcome& fs : node->fileSpaces) {
            // An unsurveyed file space gets no row, and a baseline space of the same name stays
            // unmatched, so it is reported as gone.
            if (!fs.surveyed) {
                continue;
            }
            ChangeRow row{nodeName, fs.name, false, Presence::New, {}, comparedCounts(fs)};
            if (const auto found = earlier.find(fs.name); found != earlier.end()) {
                row.presence = Presence::Both;
                row.before = found->second->counts;
                earlier.erase(found);
            }
            changes.rows.push_back(std::move(row));
        }
    }
    if (before == nullptr) {
        return;
    }
    // Walking the vector rather than the map keeps the baseline's own order for the gone rows.
    for (const BaselineFileSpace& fs : before->fileSpaces) {
        if (earlier.contains(fs.name)) {
            changes.rows.push_back({nodeName, fs.name, false, Presence::Gone, fs.counts, {}});
        }
    }
}

// A node's row in both runs counted into the total change.
void addToTotal(RunChanges& changes, const ChangeRow& row) {
    // Every node in both runs is counted, but a figure whose change is unknown adds nothing to the
    // total. nodesNotTold counts the nodes whose objects or bytes change is unknown and so is left
    // out.
    ++changes.nodesInBoth;
    for (std::size_t i = 0; i < kComparedFigures.size(); ++i) {
        changes.total[i].add(figureChange(row, kComparedFigures[i]));
    }
    if (!figureChange(row, kComparedFigures[kObjectsFigure]).known ||
        !figureChange(row, kComparedFigures[kBytesFigure]).known) {
        ++changes.nodesNotTold;
    }
}

// An unknown value still writes its tab, leaving an empty field so that the columns stay aligned.
void appendFigure(std::string& out, const FigureValue& value) {
    out += '\t';
    if (value.known) {
        out += (value.negative ? "-" : "") + std::to_string(value.amount);
    }
}

FigureValue figureOn(const ComparedCounts& counts, bool present, const ComparedFigure& figure) {
    FigureValue value;
    // A side that is absent, such as the before of a new row, is unknown whatever its counts hold.
    value.known = present && figure.of(counts, value.amount);
    return value;
}

// The largest value of a figure: a sum held there is only "at least".
bool heldAtMost(const ComparedFigure& figure, std::uint64_t value) {
    // Byte sums saturate as saturating_sums.h says, and counts at kMostCount, so a value at that
    // ceiling gives no exact change.
    return figure.bytes ? atLeast(value) : value == static_cast<std::uint64_t>(kMostCount);
}

}  // namespace

// The order here sets the order of the TSV columns, and kObjectsFigure and kBytesFigure index into
// it.
const std::array<ComparedFigure, 6> kComparedFigures = {{
    {nodeColumn("des56_backup").name, false,
     [](const ComparedCounts& c, std::uint64_t& v) { return countOf(c.backup, v); }},
    {nodeColumn("des56_archive").name, false,
     [](const ComparedCounts& c, std::uint64_t& v) { return countOf(c.archive, v); }},
    {"des56_bytes", true,
     [](const ComparedCounts& c, std::uint64_t& v) {
         v = c.bytes;
         return c.bytesKnown;
     }},
    {"des56_objects", false,
     [](const ComparedCounts& c, std::uint64_t& v) {
         // Objects are known only when both the backup and the archive counts are known.
         return c.backup >= 0 && c.archive >= 0 && countOf(addCounts(c.backup, c.archive), v);
     }},
    {nodeColumn("des56_backup_active_bytes").name, true,
     [](const ComparedCounts& c, std::uint64_t& v) {
         v = c.activeBytes;
         return c.stateBytesKnown;
     }},
    {nodeColumn("des56_backup_inactive_bytes").name, true,
     [](const ComparedCounts& c, std::uint64_t& v) {
         v = c.inactiveBytes;
         return c.stateBytesKnown;
     }},
}};

std::string_view presenceWord(Presence presence) {
    switch (presence) {
        case Presence::Both:
            return "both";
        case Presence::New:
            return "new";
        case Presence::Gone:
            return "gone";
    }
    // Reached only by a Presence value outside its three enumerators.
    return "both";
}

FigureValue figureBefore(const ChangeRow& row, const ComparedFigure& figure) {
    return figureOn(row.before, row.presence != Presence::New, figure);
}

FigureValue figureAfter(const ChangeRow& row, const ComparedFigure& figure) {
    return figureOn(row.after, row.presence != Presence::Gone, figure);
}

FigureValue figureChange(const ChangeRow& row, const ComparedFigure& figure) {
    const FigureValue before = figureBefore(row, figure);
    const FigureValue after = figureAfter(row, figure);
    // A change is known only when both sides are known and exact. For example, bytes of 2048
    // before and 512 after give negative, 1536.
    if (!before.known || !after.known || heldAtMost(figure, before.amount) ||
        heldAtMost(figure, after.amount)) {
        return {};
    }
    const ByteChange change = byteChange(before.amount, after.amount);
    return {true, change.negative, change.amount};
}

// Ups and downs are summed apart with saturating additions, so no signed value has to hold the
// whole range.
void ChangeSum::add(const FigureValue& change) {
    if (!change.known) {
        return;
    }
    if (change.negative) {
        down = addBytes(down, change.amount);
    } else {
        up = addBytes(up, change.amount);
    }
}

FigureValue ChangeSum::net() const {
    // Net is up minus down: up 10 and down 25 give negative, 15. If either sum is saturated, the
    // net is unknown.
    if (atLeast(up) || atLeast(down)) {
        return {};
    }
    const ByteChange change = byteChange(down, up);
    return {true, change.negative, change.amount};
}

RunChanges compareRuns(const RunRecord& run, const Baseline& baseline) {
    RunChanges changes;
    changes.baselineFolder = baseline.folder;
    changes.baselineNodes = baseline.nodes.size();
    // If the baseline has duplicate names, emplace keeps the first node; a matched name is erased,
    // so a second run node of that name counts as new.
    std::map<std::string, const BaselineNode*, std::less<>> earlier;
    for (const BaselineNode& node : baseline.nodes) {
        earlier.emplace(node.name, &node);
    }
    for (const NodeOutcome& node : run.nodes) {
        ChangeRow row{node.name, "", true, Presence::New, {}, comparedCounts(node)};
        const BaselineNode* before = nullptr;
        if (const auto found = earlier.find(node.name); found != earlier.end()) {
            before = found->second;
            row.presence = Presence::Both;
            row.before = before->counts;
            earlier.erase(found);
            addToTotal(changes, row);
        } else {
            // newRows and goneRows hold indices into rows, taken before the push, so they point at
            // the node row itself.
            changes.newRows.push_back(changes.rows.size());
        }
        changes.nodeRow.push_back(changes.rows.size());
        changes.rows.push_back(std::move(row));
        addFileSpaceRows(changes, &node, before, node.name);
    }
    // The baseline nodes left unmatched are gone, and they are listed in the baseline's order
    // after all of this run's nodes.
    for (const BaselineNode& node : baseline.nodes) {
        if (!earlier.contains(node.name)) {
            continue;
        }
        changes.goneRows.push_back(changes.rows.size());
        changes.rows.push_back({node.name, "", true, Presence::Gone, node.counts, {}});
        addFileSpaceRows(changes, nullptr, &node, node.name);
    }
    return changes;
}

namespace {

std::string signedObjects(const FigureValue& change) {
    // A zero change shows "0" without a sign.
    if (change.amount == 0) {
        return "0";
    }
    return (change.negative ? "-" : "+") + groupedAmount(change.amount);
}

std::string signedVolume(const FigureValue& change) {
    return signedBytes({change.negative, change.amount});
}

}  // namespace

std::string changeText(const ChangeRow& row) {
    if (row.presence == Presence::New) {
        return "new";
    }
    const FigureValue objects = figureChange(row, kComparedFigures[kObjectsFigure]);
    // A gone row and an unknown objects change show nothing; an unknown bytes change drops only
    // the " / bytes" part.
    if (row.presence == Presence::Gone || !objects.known) {
        return {};
    }
    std::string text = signedObjects(objects);
    if (const FigureValue bytes = figureChange(row, kComparedFigures[kBytesFigure]); bytes.known) {
        text += " / " + signedVolume(bytes);
    }
    return text;
}

std::string totalChangeText(const RunChanges& changes) {
    const FigureValue objects = changes.total[kObjectsFigure].net();
    const FigureValue bytes = changes.total[kBytesFigure].net();
    // An unknown total, which is saturated, shows "?".
    return (objects.known ? signedObjects(objects) : "?") + " / " +
           (bytes.known ? signedVolume(bytes) : "?");
}

// The header has node, file_space, presence, then before, after and change for each of the six
// figures, 21 columns in all; values are plain digits, without grouping or units.
std::string changesTsv(const RunChanges& changes) {
    std::string out(nodeColumn("node").name);
    out += '\t';
    out += fileSpaceColumn("file_space").name;
    out += "\tpresence";
    for (const ComparedFigure& figure : kComparedFigures) {
        for (const std::string_view side : {"_before", "_after", "_change"}) {
            out += '\t';
            out += figure.name;
            out += side;
        }
    }
    out += '\n';
    for (const ChangeRow& row : changes.rows) {
        appendEscaped(out, row.node);
        out += '\t';
        appendEscaped(out, row.fileSpace);
        out += '\t';
        out += presenceWord(row.presence);
        for (const ComparedFigure& figure : kComparedFigures) {
            appendFigure(out, figureBefore(row, figure));
            appendFigure(out, figureAfter(row, figure));
            appendFigure(out, figureChange(row, figure));
        }
        out += '\n';
    }
    return out;
}

}  // namespace nimbrel
