#include "fleet/baseline.h"

#include <map>
#include <string_view>
#include <utility>

#include "fleet/fleet_messages.h"
#include "fleet/output_columns.h"
#include "fleet/output_folder.h"
#include "fleet/readable_numbers.h"
#include "fleet/run_record.h"
#include "fleet/tsv_fields.h"
#include "system/files.h"

namespace nimbrel {

namespace {

// A summary file read whole, its rows split into fields, and where each
// wanted column stands; -1 for a column that is optional and not there.
class SummaryRows {
  public:
    bool read(const std::string& path, std::string& complaint) {
        path_ = path;
        // Refused at once when it is not a file: the output folder is not
        // taken yet, but a FIFO must hold nobody and a device fill nothing.
        if (const FileRead read = readRegularFile(path, kLargestFileRead, bytes_);
            read.error != 0 || read.wrongKind || read.tooLarge) {
            complaint = baselineProblem(path, 0, fileReadReason(read, kLargestFileRead));
            return false;
        }
        if (bytes_.empty() || bytes_.back() != '\n') {
            complaint = baselineProblem(path, 0, "not a whole summary file");
            return false;
        }
        return nextRow(header_, complaint);
    }

    // Where `name` stands in the header; -1 when it is not there.
    int column(std::string_view name) const {
        for (std::size_t i = 0; i < header_.size(); ++i) {
            if (header_[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    template <typename Row, std::size_t N>
    bool requireColumns(const std::array<const Column<Row>*, N>& columns,
                        std::string& complaint) const {
        for (const Column<Row>* column : columns) {
            if (this->column(column->name) < 0) {
                complaint = baselineProblem(path_, 1, "no column " + std::string(column->name));
                return false;
            }
        }
        return true;
    }

    // The next row's fields; false at the end (`complaint` empty) or for a
    // row that is not one of the file's.
    bool nextRow(std::vector<std::string>& fields, std::string& complaint) {
        complaint.clear();
        if (at_ >= bytes_.size()) {
            return false;
        }
        const std::size_t end = bytes_.find('\n', at_);
        ++line_;
        const bool split = splitFields(std::string_view(bytes_).substr(at_, end - at_), fields);
        at_ = end + 1;
        if (!split || (!header_.empty() && fields.size() != header_.size())) {
            complaint = baselineProblem(path_, line_, "not a row of the summary");
            return false;
        }
        return true;
    }

    // Reads the columns of `columns` that the header has from `fields` into
    // `row`; false with `complaint` for a value that is not one of its column.
    template <typename Row, std::size_t N>
    bool readColumns(const std::vector<std::string>& fields,
                     const std::array<const Column<Row>*, N>& columns, Row& row,
                     std::string& complaint) const {
        for (const Column<Row>* column : columns) {
            const int at = this->column(column->name);
            if (at >= 0 &&
                !readColumn(fields[static_cast<std::size_t>(at)], *column, row, RowForm::Summary)) {
                const bool count =
                    column->kind == ColumnKind::Count || column->kind == ColumnKind::Bytes;
                complaint = baselineProblem(
                    path_, line_,
                    count ? std::string("a count that is not one")
                          : "a value of " + std::string(column->name) + " that is not one");
                return false;
            }
        }
        return true;
    }

    // `why` at the row last read.
    std::string problem(std::string_view why) const { return baselineProblem(path_, line_, why); }

    // Whether the header has every column of `columns`.
    template <typename Row, std::size_t N>
    bool hasColumns(const std::array<const Column<Row>*, N>& columns) const {
        for (const Column<Row>* column : columns) {
            if (this->column(column->name) < 0) {
                return false;
            }
        }
        return true;
    }

  private:
    std::string path_;
    std::string bytes_;
    std::vector<std::string> header_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
};

// The columns a comparison needs, in the order a missing one is told; and
// those a summary written before the bytes were counted does not have.
constexpr auto kNodeName = nodeColumns({"node"});
constexpr auto kNodeCounts = nodeColumns({"des56_backup", "des56_archive"});
constexpr auto kNodeBytes = nodeColumns({"des56_backup_bytes", "des56_archive_bytes"});
constexpr auto kNodeStateBytes =
    nodeColumns({"des56_backup_active", "des56_backup_inactive", "des56_backup_active_bytes",
                 "des56_backup_inactive_bytes"});
constexpr auto kNodeObjects = nodeColumns({"objects_scanned"});
constexpr auto kFileSpaceName = fileSpaceColumns({"file_space"});
constexpr auto kFileSpaceCounts = fileSpaceColumns({"des56_backup", "des56_archive"});
constexpr auto kFileSpaceBytes = fileSpaceColumns({"des56_backup_bytes", "des56_archive_bytes"});
constexpr auto kFileSpaceStateBytes =
    fileSpaceColumns({"des56_backup_active", "des56_backup_inactive", "des56_backup_active_bytes",
                      "des56_backup_inactive_bytes"});
constexpr auto kFileSpaceSurveyed = fileSpaceColumns({"surveyed"});

// The counts of a row read back: the bytes, and those by state, known only
// where the summary has them.
template <typename Row>
ComparedCounts countsRead(const Row& row, bool bytesThere, bool stateBytesThere) {
    ComparedCounts counts = comparedCounts(row);
    counts.bytesKnown = counts.bytesKnown && bytesThere;
    counts.bytes = counts.bytesKnown ? counts.bytes : 0;
    counts.stateBytesKnown = counts.stateBytesKnown && stateBytesThere;
    if (!counts.stateBytesKnown) {
        counts.activeBytes = counts.inactiveBytes = 0;
    }
    return counts;
}

}  // namespace

bool readBaseline(const std::string& folder, Baseline& baseline, std::string& complaint) {
    baseline = {};
    baseline.folder = folder;
    SummaryRows nodes;
    if (!nodes.read(folder + "/" + kNodeSummaryName, complaint) ||
        !nodes.requireColumns(kNodeName, complaint) ||
        !nodes.requireColumns(kNodeCounts, complaint)) {
        return false;
    }
    const bool nodeBytes = nodes.hasColumns(kNodeBytes);
    const bool nodeStateBytes = nodes.hasColumns(kNodeStateBytes);
    std::map<std::string, std::size_t, std::less<>> where;
    std::vector<std::string> fields;
    while (nodes.nextRow(fields, complaint)) {
        NodeOutcome read;
        if (!nodes.readColumns(fields, kNodeName, read, complaint) ||
            !nodes.readColumns(fields, kNodeCounts, read, complaint) ||
            !nodes.readColumns(fields, kNodeBytes, read, complaint) ||
            !nodes.readColumns(fields, kNodeStateBytes, read, complaint) ||
            !nodes.readColumns(fields, kNodeObjects, read, complaint)) {
            return false;
        }
        if (!countsHoldTogether(read)) {
            complaint = nodes.problem("DES-56 counts out of range");
            return false;
        }
        where.emplace(read.name, baseline.nodes.size());
        baseline.nodes.push_back(
            {read.name, countsRead(read, nodeBytes, nodeStateBytes), {}, read.objectsScanned});
    }
    if (!complaint.empty()) {
        return false;
    }

    SummaryRows spaces;
    if (!spaces.read(folder + "/" + kFileSpaceSummaryName, complaint) ||
        !spaces.requireColumns(kNodeName, complaint) ||
        !spaces.requireColumns(kFileSpaceName, complaint) ||
        !spaces.requireColumns(kFileSpaceCounts, complaint)) {
        return false;
    }
    const bool spaceBytes = spaces.hasColumns(kFileSpaceBytes);
    const bool spaceStateBytes = spaces.hasColumns(kFileSpaceStateBytes);
    while (spaces.nextRow(fields, complaint)) {
        NodeOutcome node;
        FileSpaceOutcome read;
        if (!spaces.readColumns(fields, kNodeName, node, complaint) ||
            !spaces.readColumns(fields, kFileSpaceName, read, complaint) ||
            !spaces.readColumns(fields, kFileSpaceSurveyed, read, complaint)) {
            return false;
        }
        // A file space passed over for its type has no counts to compare.
        if (!read.surveyed) {
            continue;
        }
        if (!spaces.readColumns(fields, kFileSpaceCounts, read, complaint) ||
            !spaces.readColumns(fields, kFileSpaceBytes, read, complaint) ||
            !spaces.readColumns(fields, kFileSpaceStateBytes, read, complaint)) {
            return false;
        }
        if (!countsHoldTogether(read)) {
            complaint = spaces.problem("DES-56 counts out of range");
            return false;
        }
        // A file space of a node the node summary does not list has no
        // node to go with: the files are not of one run.
        const auto found = where.find(node.name);
        if (found == where.end()) {
            complaint = baselineProblem(folder + "/" + kFileSpaceSummaryName, 0,
                                        "a file space of a node the node summary does not list");
            return false;
        }
        baseline.nodes[found->second].fileSpaces.push_back(
            {read.name, countsRead(read, spaceBytes, spaceStateBytes)});
    }
    return complaint.empty();
}

}  // namespace nimbrel
