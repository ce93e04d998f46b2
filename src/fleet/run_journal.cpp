#include "fleet/run_journal.h"

#include <algorithm>
#include <cstdint>

#include "fleet/file_names.h"
#include "fleet/output_columns.h"
#include "fleet/output_folder.h"
#include "fleet/tsv_fields.h"

namespace nimbrel {

namespace {

constexpr std::string_view kRunMark = "nimbrel-fleet journal";
// The first format named no files; the second has a line for each.
constexpr std::string_view kFirstFormat = "1";
constexpr std::string_view kFormat = "2";
constexpr std::string_view kNodeMark = "node";
constexpr std::string_view kFileMark = "file";

// A node line: its mark, the name as typed, its columns, the number of its
// file spaces, then each file space's columns.
constexpr std::size_t kNodeFields = 2 + kJournalNodeColumns.size() + 1;
constexpr std::size_t kFileSpaceFields = kFileSpaceRowColumns.size();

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

bool readNodeLine(std::string_view line, JournalNode& node) {
    std::vector<std::string> fields;
    if (!splitFields(line, fields) || fields.size() < kNodeFields || fields[0] != kNodeMark) {
        return false;
    }
    NodeOutcome& record = node.record;
    node.typedName = fields[1];
    std::int64_t fileSpaces = 0;
    if (!readColumns(fields, 2, kJournalNodeColumns, record) ||
        !parseCount(fields[kNodeFields - 1], fileSpaces) || fileSpaces < 0 ||
        fields.size() != kNodeFields + static_cast<std::size_t>(fileSpaces) * kFileSpaceFields) {
        return false;
    }
    record.fileSpaces.resize(static_cast<std::size_t>(fileSpaces));
    for (std::size_t i = 0; i < record.fileSpaces.size(); ++i) {
        if (!readColumns(fields, kNodeFields + i * kFileSpaceFields, kFileSpaceRowColumns,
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
        (fields[1] != kFormat && fields[1] != kFirstFormat) ||
        !readYesNo(fields[3], "verbose", "brief", journal.run.verbose) ||
        !readYesNo(fields[4], "compared", "alone", journal.run.compared)) {
        return false;
    }
    journal.run.pattern = fields[2];
    const bool firstFormat = fields[1] == kFirstFormat;
    std::size_t start = firstEnd + 1;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            break;  // cut short: its node is not done
        }
        const std::string_view line = bytes.substr(start, end - start);
        if (JournalNode node; readNodeLine(line, node)) {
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
