// The object line on the console and the detail row of each counted object
// of a verbose run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/file_space_query.h"
#include "client/object_query.h"
#include "report/detail_files.h"
#include "text/line_assembly.h"
#include "text/output.h"
#include "text/output_form.h"

namespace nimbrel {

/// Most labels one byte of an object can map to.
inline constexpr std::size_t kMaxLabels = 4;

/// The label of every value of one byte, as an index into the few labels there are.
struct LabelIndex {
    std::uint8_t of[256] = {};
    std::string_view labels[kMaxLabels];
    std::size_t count = 0;
};

/// What a part of an object takes on its line and in its row, each in a
/// block of `Block` bytes.
template <std::size_t Block>
struct PreparedColumns {
    PreparedBytes<Block> line;
    PreparedBytes<Block> row;
};

/// The file space whose objects are being reported, converted once for all
/// their rows, and the label parts of the lines and rows made ready once for
/// the run. One serves a whole run: nothing is allocated per object.
struct ObjectReport {
    char fsNameColumn[outputBytesFor(kFileSpaceNameChars) + 1];
    /// Bytes of the rows' first column and its tab, at the start of fsNameColumn.
    std::size_t fsNameColumnSize = 0;
    bool prepared = false;  ///< whether the parts below are made
    LabelIndex encryptions;
    LabelIndex compressions;
    LabelIndex states;
    /// The encryption and compression labels, by their indexes: on the line
    /// at most 25 bytes, in the row 19.
    PreparedColumns<32> labels[kMaxLabels][kMaxLabels];
    /// What follows the size estimate, to the line end: by whether the
    /// object has a state (backup objects) and by the state's index; at
    /// most 4 bytes.
    PreparedColumns<16> endings[2][kMaxLabels];
};

/// Makes `fsName` the file space of the rows that follow; converted here, once
/// for all its objects.
void startFileSpaceReport(ObjectReport& report, std::u16string_view fsName);

// The object line and the detail row are written without a test per part:
// each part has a fixed bound (names as long as their fields, numbers of at
// most 32 bits, the labels and the separators), and together they fit a line.
inline constexpr std::size_t kFixedPartsBytes = 4 * kNumberChars + 128;
static_assert(outputBytesFor(kHighLevelChars + kLowLevelChars) + 15 + 15 + kFixedPartsBytes <=
              kOutputLineBytes);
static_assert(outputBytesFor(kFileSpaceNameChars) + 1 +
                  outputBytesFor(kHighLevelChars + kLowLevelChars) + kFixedPartsBytes <=
              kOutputLineBytes);

/// What follows a number: on the line a blank, in the row a tab.
inline void addSeparators(OutputLine& line, OutputLine& row) {
    addBytes(line, " ");
    addBytes(row, "\t");
}

/// A number in both outputs, formatted once: on the line followed by a blank,
/// in the row by a tab. A single digit, as the high halves nearly always
/// are, takes its separator along in one store to each. Forced inline: the
/// lines would otherwise go through memory for each of the three.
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
    addSeparators(line, row);
}

/// Appends prepared columns to the line and the row.
template <std::size_t Block>
inline void addPreparedColumns(OutputLine& line, OutputLine& row,
                               const PreparedColumns<Block>& columns) {
    addPrepared(line, columns.line);
    addPrepared(row, columns.row);
}

/// The columns after the names: the object ID, the labels, the size
/// estimate and the state. The low halves of the ID and the size are
/// appended by `addIdLow` (with their separators) and `addSizeLow`.
template <class AddIdLow, class AddSizeLow>
[[gnu::always_inline]] inline void addValueColumns(const ObjectReport& report, OutputLine& line,
                                                   OutputLine& row, const ObjectValues& object,
                                                   bool withState, AddIdLow addIdLow,
                                                   AddSizeLow addSizeLow) {
    addNumberColumn(line, row, object.objIdHi);
    addIdLow();
    addPreparedColumns(line, row,
                       report.labels[report.encryptions.of[object.encryptionType]]
                                    [report.compressions.of[object.compression]]);
    addNumberColumn(line, row, object.sizeEstimateHi);
    addSizeLow();
    addPreparedColumns(line, row,
                       report.endings[withState ? 1 : 0][report.states.of[object.state]]);
}

/// Prints the object line of the counted object whose reply is in `query`
/// and writes its detail row to the backup or archive detail file, as the
/// query's kind `kind` says. The reply is read here, straight into the line.
/// Inline in the scan's loop, which keeps the report, the reply and the
/// streams in registers from one object to the next instead of passing
/// them, and saving and restoring its own, on every counted object; a loop
/// for each kind makes every offset and choice that hangs on it a constant.
[[gnu::always_inline]] inline void reportObject(ObjectReport& report, const ObjectQuery& query,
                                                ObjectKind kind, Output& console,
                                                DetailFiles& files) {
    const ObjectNames names = readObjectNames(query);
    const bool withState = kind == ObjectKind::Backup;
    DetailFile& file = detailFileOf(files, kind);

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
    const ObjectValues object = readObjectValues(query, kind);

    // The low halves of the ID and the size, nearly always below a hundred
    // million, are formatted together; either of them longer or negative,
    // each on its own.
    const auto shortNumber = [](std::int32_t value) {
        return static_cast<std::uint32_t>(value) < kEightDigitLimit;
    };
    if (shortNumber(object.objIdLo) && shortNumber(object.sizeEstimateLo)) [[likely]] {
        const TwoEightDigits lows =
            eightDigitsOfTwo(static_cast<std::uint32_t>(object.objIdLo),
                             static_cast<std::uint32_t>(object.sizeEstimateLo));
        addValueColumns(
            report, line, row, object, withState,
            [&] {
                addEightDigits(line, row, lows.first);
                addSeparators(line, row);
            },
            [&] { padField(line, addEightDigits(line, row, lows.second), 10); });
    } else {
        addValueColumns(
            report, line, row, object, withState,
            [&] { addNumberColumn(line, row, object.objIdLo); },
            [&] { padField(line, addNumber(line, row, object.sizeEstimateLo), 10); });
    }

    endLine(console, line);
    endRow(file, row);
}

}  // namespace nimbrel
