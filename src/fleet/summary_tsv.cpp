#include "fleet/summary_tsv.h"

#include <cstdint>

#include "fleet/tsv_fields.h"
#include "fleet/utc_time.h"
#include "text/format.h"

namespace nimbrel {

namespace {

// The columns that follow the counts of objects, in both summaries.
void appendVolume(std::string& out, std::int64_t backup, std::int64_t archive,
                  const VolumeCounts& volume) {
    out += '\t';
    appendCount(out, volume.backupActive);
    out += '\t';
    appendCount(out, volume.backupInactive);
    out += '\t';
    appendBytes(out, backup, volume.backupBytes);
    out += '\t';
    appendBytes(out, archive, volume.archiveBytes);
}

}  // namespace

std::string_view nodeSummaryHeader() {
    return "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport"
           "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
           "\tdes56_archive_bytes\tfile_spaces_skipped\tstarted\tfinished\trc\n";
}

std::string_view fileSpaceSummaryHeader() {
    return "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive"
           "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
           "\tdes56_archive_bytes\tsurveyed\n";
}

void appendNodeRow(std::string& out, const NodeRecord& node) {
    appendEscaped(out, node.name);
    out += '\t';
    out += statusWord(node.status);
    out += '\t';
    appendEscaped(out, node.message);
    out += '\t';
    appendCount(out, node.fileSpaceCount);
    out += '\t';
    appendCount(out, node.backup);
    out += '\t';
    appendCount(out, node.archive);
    out += '\t';
    appendEscaped(out, node.report);
    appendVolume(out, node.backup, node.archive, node.volume);
    out += '\t';
    appendCount(out, node.fileSpacesSkipped);
    out += '\t';
    out += utcTimestamp(node.started);
    out += '\t';
    out += utcTimestamp(node.finished);
    out += '\t';
    if (node.rc) {
        out += std::to_string(*node.rc);
    }
    out += '\n';
}

void appendFileSpaceRow(std::string& out, std::string_view node, const FileSpaceRecord& fileSpace) {
    appendEscaped(out, node);
    out += '\t';
    appendEscaped(out, fileSpace.name);
    out += '\t';
    appendEscaped(out, fileSpace.type);
    out += '\t';
    out += fileSpace.unicode ? "YES" : "NO";
    out += '\t';
    appendCount(out, fileSpace.backup);
    out += '\t';
    appendCount(out, fileSpace.archive);
    appendVolume(out, fileSpace.backup, fileSpace.archive, fileSpace.volume);
    out += '\t';
    out += fileSpace.surveyed ? "yes" : "no";
    out += '\n';
}

std::string nodeSummaryTsv(const RunRecord& run) {
    std::string out(nodeSummaryHeader());
    for (const NodeRecord& node : run.nodes) {
        appendNodeRow(out, node);
    }
    return out;
}

std::string fileSpaceSummaryTsv(const RunRecord& run) {
    std::string out(fileSpaceSummaryHeader());
    for (const NodeRecord& node : run.nodes) {
        for (const FileSpaceRecord& fileSpace : node.fileSpaces) {
            appendFileSpaceRow(out, node.name, fileSpace);
        }
    }
    return out;
}

}  // namespace nimbrel
