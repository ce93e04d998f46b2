#include "fleet/run_journal.h"

#include <cstdint>
#include <optional>

#include "fleet/tsv_fields.h"

namespace nimbrel {

namespace {

constexpr std::string_view kRunMark = "nimbrel-fleet journal";
constexpr std::string_view kFormat = "1";
constexpr std::string_view kNodeMark = "node";

// Fields of a node line before its file spaces, its mark included, and
// those of each file space.
constexpr std::size_t kNodeFields = 17;
constexpr std::size_t kFileSpaceFields = 10;

void appendField(std::string& line, std::string_view value) {
    line += '\t';
    appendEscaped(line, value);
}

void appendCountField(std::string& line, std::int64_t value) {
    line += '\t';
    appendCount(line, value);
}

void appendBytesField(std::string& line, std::int64_t count, std::uint64_t bytes) {
    line += '\t';
    appendBytes(line, count, bytes);
}

void appendVolumeFields(std::string& line, std::int64_t backup, std::int64_t archive,
                        const VolumeCounts& volume) {
    appendCountField(line, volume.backupActive);
    appendCountField(line, volume.backupInactive);
    appendBytesField(line, backup, volume.backupBytes);
    appendBytesField(line, archive, volume.archiveBytes);
}

// Reads the fields at `at` onward into the counts and volume; false when
// one is not a number this program writes.
bool readCounts(const std::vector<std::string>& fields, std::size_t at, std::int64_t& backup,
                std::int64_t& archive, VolumeCounts& volume) {
    return parseCount(fields[at], backup) && parseCount(fields[at + 1], archive) &&
           parseCount(fields[at + 2], volume.backupActive) &&
           parseCount(fields[at + 3], volume.backupInactive) &&
           parseBytes(fields[at + 4], volume.backupBytes) &&
           parseBytes(fields[at + 5], volume.archiveBytes);
}

bool readYesNo(std::string_view field, std::string_view yes, std::string_view no, bool& value) {
    value = field == yes;
    return field == yes || field == no;
}

bool readNodeLine(std::string_view line, JournalNode& node) {
    std::vector<std::string> fields;
    if (!splitFields(line, fields) || fields.size() < kNodeFields || fields[0] != kNodeMark) {
        return false;
    }
    NodeRecord& record = node.record;
    node.typedName = fields[1];
    std::int64_t fileSpaces = 0;
    if (!statusOfWord(fields[2], record.status) || !parseCount(fields[4], record.fileSpaceCount) ||
        !readCounts(fields, 5, record.backup, record.archive, record.volume) ||
        !parseCount(fields[11], record.fileSpacesSkipped) ||
        !parseCount(fields[13], record.started) || !parseCount(fields[14], record.finished) ||
        !parseReturnCode(fields[15], record.rc) || !parseCount(fields[16], fileSpaces) ||
        fileSpaces < 0 ||
        fields.size() != kNodeFields + static_cast<std::size_t>(fileSpaces) * kFileSpaceFields) {
        return false;
    }
    record.message = fields[3];
    record.report = fields[12];
    record.fileSpaces.resize(static_cast<std::size_t>(fileSpaces));
    for (std::size_t i = 0; i < record.fileSpaces.size(); ++i) {
        const std::size_t at = kNodeFields + i * kFileSpaceFields;
        FileSpaceRecord& fs = record.fileSpaces[i];
        fs.name = fields[at];
        fs.type = fields[at + 1];
        if (!readYesNo(fields[at + 2], "YES", "NO", fs.unicode) ||
            !readCounts(fields, at + 3, fs.backup, fs.archive, fs.volume) ||
            !readYesNo(fields[at + 9], "yes", "no", fs.surveyed)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string journalRunLine(const JournalRun& run) {
    std::string line(kRunMark);
    appendField(line, kFormat);
    appendField(line, run.pattern);
    appendField(line, run.verbose ? "verbose" : "brief");
    appendField(line, run.compared ? "compared" : "alone");
    line += '\n';
    return line;
}

std::string journalNodeLine(std::string_view typedName, const NodeRecord& record) {
    std::string line(kNodeMark);
    appendField(line, typedName);
    appendField(line, statusWord(record.status));
    appendField(line, record.message);
    appendCountField(line, record.fileSpaceCount);
    appendCountField(line, record.backup);
    appendCountField(line, record.archive);
    appendVolumeFields(line, record.backup, record.archive, record.volume);
    appendCountField(line, record.fileSpacesSkipped);
    appendField(line, record.report);
    appendCountField(line, record.started);
    appendCountField(line, record.finished);
    line += '\t';
    if (record.rc) {
        line += std::to_string(*record.rc);
    }
    appendCountField(line, static_cast<std::int64_t>(record.fileSpaces.size()));
    for (const FileSpaceRecord& fs : record.fileSpaces) {
        appendField(line, fs.name);
        appendField(line, fs.type);
        appendField(line, fs.unicode ? "YES" : "NO");
        appendCountField(line, fs.backup);
        appendCountField(line, fs.archive);
        appendVolumeFields(line, fs.backup, fs.archive, fs.volume);
        appendField(line, fs.surveyed ? "yes" : "no");
    }
    line += '\n';
    return line;
}

bool readJournal(std::string_view bytes, Journal& journal) {
    journal = {};
    const std::size_t firstEnd = bytes.find('\n');
    std::vector<std::string> fields;
    if (firstEnd == std::string_view::npos || !splitFields(bytes.substr(0, firstEnd), fields) ||
        fields.size() != 5 || fields[0] != kRunMark || fields[1] != kFormat ||
        !readYesNo(fields[3], "verbose", "brief", journal.run.verbose) ||
        !readYesNo(fields[4], "compared", "alone", journal.run.compared)) {
        return false;
    }
    journal.run.pattern = fields[2];
    std::size_t start = firstEnd + 1;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            break;  // cut short: its node is not done
        }
        if (JournalNode node; readNodeLine(bytes.substr(start, end - start), node)) {
            journal.nodes.push_back(std::move(node));
        }
        start = end + 1;
    }
    return true;
}

}  // namespace nimbrel
