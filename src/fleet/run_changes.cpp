#include "fleet/run_changes.h"

#include <map>
#include <utility>

#include "fleet/output_columns.h"
#include "fleet/tsv_fields.h"

namespace nimbrel {

namespace {

bool objectsKnown(const ComparedCounts& counts) {
    return counts.backup >= 0 && counts.archive >= 0;
}

std::int64_t objectsOf(const ComparedCounts& counts) {
    return counts.backup + counts.archive;
}

// Both runs' file spaces of one node: this run's in its order, then the
// baseline's that are gone.
void addFileSpaceRows(RunChanges& changes, const NodeOutcome* node, const BaselineNode* before,
                      const std::string& nodeName) {
    std::map<std::string, const BaselineFileSpace*, std::less<>> earlier;
    if (before != nullptr) {
        for (const BaselineFileSpace& fs : before->fileSpaces) {
            earlier.emplace(fs.name, &fs);
        }
    }
    if (node != nullptr) {
        for (const FileSpaceOutcome& fs : node->fileSpaces) {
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
    for (const BaselineFileSpace& fs : before->fileSpaces) {
        if (earlier.contains(fs.name)) {
            changes.rows.push_back({nodeName, fs.name, false, Presence::Gone, fs.counts, {}});
        }
    }
}

// The sums of the changes that can be told, the bytes up and down apart,
// since their difference may not fit a signed number.
struct TotalChange {
    std::int64_t objects = 0;
    std::uint64_t bytesUp = 0;
    std::uint64_t bytesDown = 0;

    void add(const ChangeRow& row) {
        const bool before = row.presence != Presence::New;
        const bool after = row.presence != Presence::Gone;
        if ((!before || objectsKnown(row.before)) && (!after || objectsKnown(row.after))) {
            objects += (after ? objectsOf(row.after) : 0) - (before ? objectsOf(row.before) : 0);
        }
        if ((!before || row.before.bytesKnown) && (!after || row.after.bytesKnown)) {
            bytesUp = addBytes(bytesUp, after ? row.after.bytes : 0);
            bytesDown = addBytes(bytesDown, before ? row.before.bytes : 0);
        }
    }
};

void appendSignedField(std::string& out, bool known, std::int64_t change) {
    out += '\t';
    if (known) {
        out += std::to_string(change);
    }
}

std::string_view presenceWord(Presence presence) {
    switch (presence) {
        case Presence::Both:
            return "both";
        case Presence::New:
            return "new";
        case Presence::Gone:
            return "gone";
    }
    return "both";
}

// The counts compared, each in three columns: before, after and the change.
struct ComparedColumn {
    std::string_view name;
    std::int64_t ComparedCounts::*count;  // null: the bytes, backup and archive together
};

constexpr ComparedColumn kComparedColumns[] = {
    {nodeColumn("des56_backup").name, &ComparedCounts::backup},
    {nodeColumn("des56_archive").name, &ComparedCounts::archive},
    {"des56_bytes", nullptr},
};

// After the node's and the file space's columns: whether they are in both runs.
constexpr std::string_view kPresenceName = "presence";

void appendChangeRow(std::string& out, const ChangeRow& row) {
    const bool before = row.presence != Presence::New;
    const bool after = row.presence != Presence::Gone;
    appendEscaped(out, row.node);
    out += '\t';
    appendEscaped(out, row.fileSpace);
    out += '\t';
    out += presenceWord(row.presence);
    for (const ComparedColumn& column : kComparedColumns) {
        if (column.count != nullptr) {
            const std::int64_t was = before ? row.before.*column.count : -1;
            const std::int64_t is = after ? row.after.*column.count : -1;
            out += '\t';
            appendCount(out, was);
            out += '\t';
            appendCount(out, is);
            appendSignedField(out, was >= 0 && is >= 0, is - was);
            continue;
        }
        const bool wasKnown = before && row.before.bytesKnown;
        const bool isKnown = after && row.after.bytesKnown;
        out += '\t';
        appendBytes(out, wasKnown ? 0 : -1, row.before.bytes);
        out += '\t';
        appendBytes(out, isKnown ? 0 : -1, row.after.bytes);
        out += '\t';
        if (wasKnown && isKnown) {
            const ByteChange change = byteChange(row.before.bytes, row.after.bytes);
            out += (change.negative ? "-" : "") + std::to_string(change.amount);
        }
    }
    out += '\n';
}

}  // namespace

RunChanges compareRuns(const RunRecord& run, const Baseline& baseline) {
    RunChanges changes;
    std::map<std::string, const BaselineNode*, std::less<>> earlier;
    for (const BaselineNode& node : baseline.nodes) {
        earlier.emplace(node.name, &node);
    }
    TotalChange total;
    for (const NodeOutcome& node : run.nodes) {
        ChangeRow row{node.name, "", true, Presence::New, {}, comparedCounts(node)};
        const BaselineNode* before = nullptr;
        if (const auto found = earlier.find(node.name); found != earlier.end()) {
            before = found->second;
            row.presence = Presence::Both;
            row.before = before->counts;
            earlier.erase(found);
        }
        total.add(row);
        changes.nodeRow.push_back(changes.rows.size());
        changes.rows.push_back(std::move(row));
        addFileSpaceRows(changes, &node, before, node.name);
    }
    for (const BaselineNode& node : baseline.nodes) {
        if (!earlier.contains(node.name)) {
            continue;
        }
        ChangeRow row{node.name, "", true, Presence::Gone, node.counts, {}};
        total.add(row);
        changes.rows.push_back(std::move(row));
        addFileSpaceRows(changes, nullptr, &node, node.name);
        ++changes.goneNodes;
    }
    changes.objects = total.objects;
    changes.bytes = byteChange(total.bytesDown, total.bytesUp);
    return changes;
}

std::string changeText(const ChangeRow& row) {
    if (row.presence == Presence::New) {
        return "new";
    }
    if (row.presence == Presence::Gone || !objectsKnown(row.before) || !objectsKnown(row.after)) {
        return {};
    }
    std::string text = signedCount(objectsOf(row.after) - objectsOf(row.before));
    if (row.before.bytesKnown && row.after.bytesKnown) {
        text += " / " + signedBytes(byteChange(row.before.bytes, row.after.bytes));
    }
    return text;
}

std::string totalChangeText(const RunChanges& changes) {
    return signedCount(changes.objects) + " / " + signedBytes(changes.bytes);
}

std::string changesTsv(const RunChanges& changes) {
    std::string out(nodeColumn("node").name);
    out += '\t';
    out += fileSpaceColumn("file_space").name;
    out += '\t';
    out += kPresenceName;
    for (const ComparedColumn& column : kComparedColumns) {
        for (const std::string_view side : {"_before", "_after", "_change"}) {
            out += '\t';
            out += column.name;
            out += side;
        }
    }
    out += '\n';
    for (const ChangeRow& row : changes.rows) {
        appendChangeRow(out, row);
    }
    return out;
}

}  // namespace nimbrel
