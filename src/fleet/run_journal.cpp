#include "fleet/run_journal.h"

#include <algorithm>
#include <cstdint>

#include "fleet/file_names.h"
#include "fleet/output_columns.h"
#include "fleet/output_folder.h"
#include "fleet/tsv_fields.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

constexpr std::string_view kRunMark = "nimbrel-fleet journal";
// The format this program writes: a line for each file it wrote, the
// backup bytes by state and the objects scanned. It reads the earlier ones
// as well: the second kept no objects scanned, the first named no files
// either and was written before the backup bytes were counted by state.
constexpr std::string_view kFormat = "3";
constexpr std::string_view kSecondFormat = "2";
constexpr std::string_view kFirstFormat = "1";
constexpr std::string_view kNodeMark = "node";
constexpr std::string_view kFileMark = "file";

// A node line: its mark, the name as typed, its columns, the number of its
// file spaces, then each file space's columns.

void appendField(std::string& line, std::string_view value) {
    line += '\t';
    appendEscaped(line, value);
}

bool readYesNo(std::string_view field, std::string_view yes, std::string_view no, bool& value) {
    value = field == yes;
    return field == yes || field == no;
}

// Reads `fields` from `at` on into the members of `columns` of `row`; false
// when one is not a value of its column.
template <typename Row, std::size_t N>
bool readColumns(const std::vector<std::string>& fields, std::size_t at,
                 const std::array<const Column<Row>*, N>& columns, Row& row) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!readColumn(fields[at + i], *columns[i], row, RowForm::Journal)) {
            return false;
        }
    }
    return true;
}

// The backup bytes by state of a row read from a journal of the first
// format, where they can be told: all the DES-56 backup objects are of one
// state, or there are none. False when they cannot.
template <typename Row>
bool tellBytesByState(Row& row) {
    row.backupActiveBytes = 0;
    row.backupInactiveBytes = 0;
    if (row.backup <= 0 || row.backupBytes == 0) {
        return true;
    }
    if (row.backupActive == row.backup) {
        row.backupActiveBytes = row.backupBytes;
        return true;
    }
    if (row.backupInactive == row.backup) {
        row.backupInactiveBytes = row.backupBytes;
        return true;
    }
    return false;
}

template <std::size_t NodeColumns, std::size_t FileSpaceColumns>
bool readNodeLine(std::string_view line,
                  const std::array<const NodeColumn*, NodeColumns>& nodeColumns,
                  const std::array<const FileSpaceColumn*, FileSpaceColumns>& fileSpaceColumns,
                  JournalNode& node) {
    constexpr std::size_t kNodeFields = 2 + NodeColumns + 1;
    std::vector<std::string> fields;
    if (!splitFields(line, fields) || fields.size() < kNodeFields || fields[0] != kNodeMark) {
        return false;
    }
    NodeOutcome& record = node.record;
    node.typedName = fields[1];
    std::int64_t fileSpaces = 0;
    if (!readColumns(fields, 2, nodeColumns, record) ||
        !parseCount(fields[kNodeFields - 1], fileSpaces) || fileSpaces < 0 ||
        fields.size() != kNodeFields + static_cast<std::size_t>(fileSpaces) * FileSpaceColumns) {
        return false;
    }
    // Not a column of the journal: the number of file spaces surveyed tells it.
    noteWhatMatched(record);
    record.fileSpaces.resize(static_cast<std::size_t>(fileSpaces));
    for (std::size_t i = 0; i < record.fileSpaces.size(); ++i) {
        if (!readColumns(fields, kNodeFields + i * FileSpaceColumns, fileSpaceColumns,
                         record.fileSpaces[i])) {
            return false;
        }
    }
    return true;
}

// A file's line: false when it is not one, or its name is not one the fleet
// writes: one that could lead out of the folder, a hidden one (the lock)
// or the journal's own.
bool readFileLine(std::string_view line, std::string& name) {
    std::vector<std::string> fields;
    if (!splitFields(line, fields) || fields.size() != 2 || fields[0] != kFileMark) {
        return false;
    }
    name = std::move(fields[1]);
    return !name.empty() && name.front() != '.' && name != kJournalName &&
           name.find('/') == std::string::npos;
}

void addFile(std::vector<std::string>& files, std::string name) {
    if (std::find(files.begin(), files.end(), name) == files.end()) {
        files.push_back(std::move(name));
    }
}

// What a journal of the first format wrote: the summaries and each of its
// nodes' files. Every name of a node's files comes from its name through
// its tag, which holds no '/' and does not begin with '.'.
void filesOfFirstFormat(Journal& journal) {
    for (const char* name : {kNodeSummaryName, kFileSpaceSummaryName, kRunDocumentName}) {
        addFile(journal.files, name);
    }
    if (journal.run.compared) {
        addFile(journal.files, kChangesName);
    }
    for (const JournalNode& node : journal.nodes) {
        for (std::string& name : nodeFileNames(node.typedName, journal.run.verbose)) {
            addFile(journal.files, std::move(name));
        }
    }
}

// A node line of a journal of the first format: its backup bytes by state
// told where they can be, the node's as the sums of its file spaces'; a
// node where they cannot is not kept, and so surveyed again.
bool readFirstFormatNodeLine(std::string_view line, JournalNode& node) {
    if (!readNodeLine(line, kFirstJournalNodeColumns, kFirstJournalFileSpaceColumns, node)) {
        return false;
    }
    NodeOutcome& record = node.record;
    record.backupActiveBytes = 0;
    record.backupInactiveBytes = 0;
    for (FileSpaceOutcome& fs : record.fileSpaces) {
        if (!tellBytesByState(fs)) {
            node.countsRefused = true;
            return true;
        }
        if (fs.surveyed && record.backup >= 0) {
            record.backupActiveBytes = addBytes(record.backupActiveBytes, fs.backupActiveBytes);
            record.backupInactiveBytes =
                addBytes(record.backupInactiveBytes, fs.backupInactiveBytes);
        }
    }
    return true;
}

}  // namespace

std::string journalFileLine(std::string_view name) {
    std::string line(kFileMark);
    appendField(line, name);
    line += '\n';
    return line;
}

std::string journalRunLine(const JournalRun& run) {
    std::string line(kRunMark);
    appendField(line, kFormat);
    appendField(line, run.pattern);
    appendField(line, run.verbose ? "verbose" : "brief");
    appendField(line, run.compared ? "compared" : "alone");
    line += '\n';
    return line;
}

std::string journalNodeLine(std::string_view typedName, const NodeOutcome& record) {
    std::string line(kNodeMark);
    appendField(line, typedName);
    line += '\t';
    appendColumns(line, kJournalNodeColumns, record, RowForm::Journal);
    line += '\t';
    appendCount(line, static_cast<std::int64_t>(record.fileSpaces.size()));
    for (const FileSpaceOutcome& fs : record.fileSpaces) {
        line += '\t';
        appendColumns(line, kFileSpaceRowColumns, fs, RowForm::Journal);
    }
    line += '\n';
    return line;
}

bool readJournal(std::string_view bytes, Journal& journal) {
    journal = {};
    const std::size_t firstEnd = bytes.find('\n');
    std::vector<std::string> fields;
    if (firstEnd == std::string_view::npos || !splitFields(bytes.substr(0, firstEnd), fields) ||
        fields.size() != 5 || fields[0] != kRunMark ||
        (fields[1] != kFormat && fields[1] != kSecondFormat && fields[1] != kFirstFormat) ||
        !readYesNo(fields[3], "verbose", "brief", journal.run.verbose) ||
        !readYesNo(fields[4], "compared", "alone", journal.run.compared)) {
        return false;
    }
    journal.run.pattern = fields[2];
    const bool firstFormat = fields[1] == kFirstFormat;
    const bool secondFormat = fields[1] == kSecondFormat;
    std::size_t start = firstEnd + 1;
    std::size_t lineNumber = 1;
    while (start < bytes.size()) {
        ++lineNumber;
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            break;  // cut short: its node is not done
        }
        const std::string_view line = bytes.substr(start, end - start);
        JournalNode node;
        const bool read =
            firstFormat ? readFirstFormatNodeLine(line, node)
            : secondFormat
                ? readNodeLine(line, kSecondJournalNodeColumns, kFileSpaceRowColumns, node)
                : readNodeLine(line, kJournalNodeColumns, kFileSpaceRowColumns, node);
        if (read) {
            // Counts that cannot be a survey's are not trusted: the node is
            // surveyed again, and the line named.
            const bool holds =
                node.record.status != NodeStatus::Ok || nodeHoldsTogether(node.record);
            if (!holds && journal.lineOutOfRange == 0) {
                journal.lineOutOfRange = lineNumber;
            }
            node.countsRefused = node.countsRefused || !holds;
            journal.nodes.push_back(std::move(node));
        } else if (std::string name; !firstFormat && readFileLine(line, name)) {
            addFile(journal.files, std::move(name));
        }
        start = end + 1;
    }
    if (firstFormat) {
        filesOfFirstFormat(journal);
    }
    return true;
}

}  // namespace nimbrel
