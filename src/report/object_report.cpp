#include "report/object_report.h"

#include <cassert>

#include "report/object_labels.h"

namespace nimbrel {

namespace {

// Finds the label of every value of a byte.
void indexLabels(LabelIndex& index, std::string_view (*label)(std::uint8_t)) {
    for (std::size_t value = 0; value < std::size(index.of); ++value) {
        const std::string_view text = label(static_cast<std::uint8_t>(value));
        std::size_t known = 0;
        while (known < index.count && index.labels[known] != text) {
            ++known;
        }
        if (known == index.count) {
            assert(index.count < kMaxLabels);
            index.labels[index.count++] = text;
        }
        index.of[value] = static_cast<std::uint8_t>(known);
    }
}

// The line: the high-level and low-level names in columns of 15 characters,
// each followed by a blank; the two halves of the object ID with a blank
// between them; a blank, the encryption label in a column of 10, three
// blanks, the compression label, five blanks; the size estimate's high half,
// a blank, its low half in a column of 10, a blank, and the state label last
// (the archive line keeps its blank but has no state).
//
// The row: the file space, the names, the object ID's halves, the encryption
// and compression labels, the size estimate's halves and, in the backup file
// only, the state, separated by tabs.
//
// The labels and what follows the size estimate take one of a few forms
// each, made here once for the run.
void prepareLabels(ObjectReport& report) {
    indexLabels(report.encryptions, encryptionLabel);
    indexLabels(report.compressions, compressionLabel);
    indexLabels(report.states, stateLabel);
    for (std::size_t e = 0; e < report.encryptions.count; ++e) {
        for (std::size_t c = 0; c < report.compressions.count; ++c) {
            const std::string_view encryption = report.encryptions.labels[e];
            const std::string_view compression = report.compressions.labels[c];
            PreparedColumns<32>& columns = report.labels[e][c];
            OutputLine line = beginPrepared(columns.line);
            addField(line, encryption, 10);
            addBytes(line, "   ");
            addBytes(line, compression);
            addBytes(line, "     ");
            endPrepared(columns.line, line);
            OutputLine row = beginPrepared(columns.row);
            addBytes(row, encryption);
            addBytes(row, "\t");
            addBytes(row, compression);
            addBytes(row, "\t");
            endPrepared(columns.row, row);
        }
    }
    for (std::size_t s = 0; s < report.states.count; ++s) {
        for (bool withState : {false, true}) {
            const std::string_view state = withState ? report.states.labels[s] : "";
            PreparedColumns<16>& columns = report.endings[withState ? 1 : 0][s];
            OutputLine line = beginPrepared(columns.line);
            addBytes(line, " ");
            addBytes(line, state);
            addBytes(line, "\r\n");
            endPrepared(columns.line, line);
            OutputLine row = beginPrepared(columns.row);
            if (withState) {
                addBytes(row, "\t");
                addBytes(row, state);
            }
            addBytes(row, "\r\n");
            endPrepared(columns.row, row);
        }
    }
    report.prepared = true;
}

}  // namespace

void startFileSpaceReport(ObjectReport& report, std::u16string_view fsName) {
    if (!report.prepared) {
        prepareLabels(report);
    }
    // The name came from a reply field, so the bound never cuts it.
    const OutputText name =
        toOutputText(fsName.substr(0, kFileSpaceNameChars), std::data(report.fsNameColumn));
    report.fsNameColumn[name.bytes.size()] = '\t';
    report.fsNameColumnSize = name.bytes.size() + 1;
}

}  // namespace nimbrel
