#include "report/object_report.h"

#include <cassert>

#include "report/object_labels.h"

namespace nimbrel {

namespace {

// The object line and the detail row are written without a test per part:
// each part has a fixed bound (names as long as their fields, numbers of at
// most 32 bits, the labels and the separators), and together they fit a line.
constexpr std::size_t kFixedPartsBytes = 4 * kNumberChars + 128;
static_assert(outputBytesFor(kHighLevelChars + kLowLevelChars) + 15 + 15 + kFixedPartsBytes <=
              kOutputLineBytes);
static_assert(outputBytesFor(kFileSpaceNameChars) + 1 +
                  outputBytesFor(kHighLevelChars + kLowLevelChars) + kFixedPartsBytes <=
              kOutputLineBytes);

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

// A number in both outputs, formatted once: on the line followed by a blank,
// in the row by a tab. A single digit, as the high halves nearly always
// are, takes its separator along in one store to each. Forced inline: the
// lines would otherwise go through memory for each of the three.
[[gnu::always_inline]] inline void addNumberColumn(OutputLine& line, OutputLine& row,
                                                   std::int64_t value) {
    if (value >= 0 && value < 10) {
        const char digit = static_cast<char>('0' + value);
        const char onLine[2] = {digit, ' '};
        const char inRow[2] = {digit, '\t'};
        addBytes(line, {std::data(onLine), sizeof onLine});
        addBytes(row, {std::data(inRow), sizeof inRow});
        return;
    }
    addNumber(line, row, value);
    addBytes(line, " ");
    addBytes(row, "\t");
}

template <std::size_t Block>
inline void addPreparedColumns(OutputLine& line, OutputLine& row,
                               const PreparedColumns<Block>& columns) {
    addPrepared(line, columns.line);
    addPrepared(row, columns.row);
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

void reportObject(ObjectReport& report, const ObjectQuery& query, Output& console,
                  DetailFiles& files) {
    const ObjectNames names = readObjectNames(query);
    const bool withState = query.kind == ObjectKind::Backup;
    DetailFile& file = detailFileOf(files, query.kind);

    // The line and the row (see prepareLabels) are assembled side by side,
    // each part converted or formatted once for both.
    OutputLine line = beginLine(console);
    OutputLine row = beginRow(file);
    addLeadingBytes(row, report.fsNameColumn, report.fsNameColumnSize);

    padField(line, addWideField(line, row, names.highLevel.at, names.highLevel.width), 15, 1);
    addBytes(row, "\t");
    padField(line, addWideField(line, row, names.lowLevel.at, names.lowLevel.width), 15, 1);
    addBytes(row, "\t");

    // Read after the names are in place (see readObjectValues).
    const ObjectValues object = readObjectValues(query);

    addNumberColumn(line, row, object.objIdHi);
    addNumberColumn(line, row, object.objIdLo);
    addPreparedColumns(line, row,
                       report.labels[report.encryptions.of[object.encryptionType]]
                                    [report.compressions.of[object.compression]]);
    addNumberColumn(line, row, object.sizeEstimateHi);
    padField(line, addNumber(line, row, object.sizeEstimateLo), 10);
    addPreparedColumns(line, row,
                       report.endings[withState ? 1 : 0][report.states.of[object.state]]);

    endLine(console, line);
    endRow(file, row);
}

}  // namespace nimbrel
