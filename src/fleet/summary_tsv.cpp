#include "fleet/summary_tsv.h"

#include <cstdint>

#include "fleet/utc_time.h"
#include "text/format.h"

namespace nimbrel {

namespace {

// A count, or nothing when it is not known.
void appendCount(std::string& out, std::int64_t value) {
    if (value >= 0) {
        char digits[kNumberChars];
        out.append(std::data(digits), formatNumber(value, std::data(digits)));
    }
}

// Bytes beside their count: nothing when the count is not known.
void appendBytes(std::string& out, std::int64_t count, std::uint64_t bytes) {
    if (count >= 0) {
        out += std::to_string(bytes);
    }
}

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

void appendEscaped(std::string& row, std::string_view value) {
    for (char ch : value) {
        switch (ch) {
            case '\t':
                row += "\\t";
                break;
            case '\n':
                row += "\\n";
                break;
            case '\r':
                row += "\\r";
                break;
            case '\\':
                row += "\\\\";
                break;
            default:
                row += ch;
        }
    }
}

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
