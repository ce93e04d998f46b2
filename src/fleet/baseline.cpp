#include "fleet/baseline.h"

#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "fleet/fleet_messages.h"
#include "fleet/output_folder.h"
#include "fleet/readable_numbers.h"
#include "fleet/tsv_fields.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

namespace {

// A summary file read whole, its rows split into fields, and where each
// wanted column stands; -1 for a column that is optional and not there.
class SummaryRows {
  public:
    bool read(const std::string& path, std::string& complaint) {
        path_ = path;
        const OpenedFile file = openForReading(path);
        if (file.error != 0) {
            complaint = baselineProblem(path, 0, std::strerror(file.error));
            return false;
        }
        const int error = readAll(file.fd, bytes_);
        closeDescriptor(file.fd);
        if (error != 0) {
            complaint = baselineProblem(path, 0, std::strerror(error));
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

    bool requireColumns(std::initializer_list<std::string_view> names, std::string& complaint) {
        for (std::string_view name : names) {
            if (column(name) < 0) {
                complaint = baselineProblem(path_, 1, "no column " + std::string(name));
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

    bool readCounts(const std::vector<std::string>& fields, ComparedCounts& counts,
                    std::string& complaint) const {
        const int backupBytes = column("des56_backup_bytes");
        const int archiveBytes = column("des56_archive_bytes");
        std::uint64_t backup = 0;
        std::uint64_t archive = 0;
        const bool read =
            parseCount(fields[static_cast<std::size_t>(column("des56_backup"))], counts.backup) &&
            parseCount(fields[static_cast<std::size_t>(column("des56_archive"))], counts.archive) &&
            (backupBytes < 0 ||
             parseBytes(fields[static_cast<std::size_t>(backupBytes)], backup)) &&
            (archiveBytes < 0 ||
             parseBytes(fields[static_cast<std::size_t>(archiveBytes)], archive));
        if (!read) {
            complaint = baselineProblem(path_, line_, "a count that is not one");
            return false;
        }
        counts.bytesKnown =
            backupBytes >= 0 && archiveBytes >= 0 && counts.backup >= 0 && counts.archive >= 0;
        counts.bytes = counts.bytesKnown ? addBytes(backup, archive) : 0;
        return true;
    }

  private:
    std::string path_;
    std::string bytes_;
    std::vector<std::string> header_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
};

}  // namespace

bool readBaseline(const std::string& folder, Baseline& baseline, std::string& complaint) {
    baseline = {};
    baseline.folder = folder;
    SummaryRows nodes;
    if (!nodes.read(folder + "/" + kNodeSummaryName, complaint) ||
        !nodes.requireColumns({"node", "des56_backup", "des56_archive"}, complaint)) {
        return false;
    }
    std::map<std::string, std::size_t, std::less<>> where;
    const auto nodeColumn = static_cast<std::size_t>(nodes.column("node"));
    std::vector<std::string> fields;
    while (nodes.nextRow(fields, complaint)) {
        BaselineNode node;
        node.name = fields[nodeColumn];
        if (!nodes.readCounts(fields, node.counts, complaint)) {
            return false;
        }
        where.emplace(node.name, baseline.nodes.size());
        baseline.nodes.push_back(std::move(node));
    }
    if (!complaint.empty()) {
        return false;
    }

    SummaryRows spaces;
    if (!spaces.read(folder + "/" + kFileSpaceSummaryName, complaint) ||
        !spaces.requireColumns({"node", "file_space", "des56_backup", "des56_archive"},
                               complaint)) {
        return false;
    }
    const auto spaceNode = static_cast<std::size_t>(spaces.column("node"));
    const auto spaceName = static_cast<std::size_t>(spaces.column("file_space"));
    const int surveyed = spaces.column("surveyed");
    while (spaces.nextRow(fields, complaint)) {
        // A file space passed over for its type has no counts to compare.
        if (surveyed >= 0 && fields[static_cast<std::size_t>(surveyed)] == "no") {
            continue;
        }
        BaselineFileSpace fileSpace;
        fileSpace.name = fields[spaceName];
        if (!spaces.readCounts(fields, fileSpace.counts, complaint)) {
            return false;
        }
        // A file space of a node the node summary does not list has no
        // node to go with: the files are not of one run.
        const auto node = where.find(fields[spaceNode]);
        if (node == where.end()) {
            complaint = baselineProblem(folder + "/" + kFileSpaceSummaryName, 0,
                                        "a file space of a node the node summary does not list");
            return false;
        }
        baseline.nodes[node->second].fileSpaces.push_back(std::move(fileSpace));
    }
    return complaint.empty();
}

}  // namespace nimbrel
