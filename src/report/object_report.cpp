#include "report/object_report.h"

#include "report/object_labels.h"
#include "text/line_assembly.h"

namespace nimbrel {

namespace {

// The object line and the detail row are written without a test per part:
// each part has a fixed bound (names as long as their fields, numbers of at
// most 32 bits, the labels and the separators), and together they fit a line.
constexpr std::size_t kFixedPartsBytes = 4 * kNumberChars + 128;
static_assert(outputBytesFor(kHighLevelChars + kLowLevelChars) + 15 + 15 + kFixedPartsBytes <=
              kOutputLineBytes);
static_assert(outputBytesFor(kFileSpaceNameChars + kHighLevelChars + kLowLevelChars) +
                  kFixedPartsBytes <=
              kOutputLineBytes);

}  // namespace

void startFileSpaceReport(ObjectReport& report, std::u16string_view fsName) {
    // The name came from a reply field, so the bound never cuts it.
    report.fsNameBytes =
        toOutputText(fsName.substr(0, kFileSpaceNameChars), std::data(report.fsName)).bytes;
}

void reportObject(ObjectReport& report, ObjectKind kind, const ObjectFields& object,
                  Output& console, DetailFiles& files) {
    const bool withState = kind == ObjectKind::Backup;
    const OutputText highLevel =
        readFieldAsOutput(object.highLevel.at, object.highLevel.width, std::data(report.highLevel));
    const OutputText lowLevel =
        readFieldAsOutput(object.lowLevel.at, object.lowLevel.width, std::data(report.lowLevel));
    const NumberText objIdHi = numberText(object.objIdHi);
    const NumberText objIdLo = numberText(object.objIdLo);
    const NumberText sizeHi = numberText(object.sizeEstimateHi);
    const NumberText sizeLo = numberText(object.sizeEstimateLo);
    const std::string_view encryption = encryptionLabel(object.encryptionType);
    const std::string_view compression = compressionLabel(object.compression);
    const std::string_view state = withState ? stateLabel(object.state) : "";

    // The high-level and low-level names in columns of 15 characters, each
    // followed by a blank; the two halves of the object ID with a blank
    // between them; a blank, the encryption label in a column of 10, three
    // blanks, the compression label, five blanks; the size estimate's high
    // half, a blank, its low half in a column of 10, a blank, and the state
    // label last (the archive line keeps its blank but has no state).
    OutputLine line = beginLine(console);
    addField(line, highLevel, 15);
    addBytes(line, " ");
    addField(line, lowLevel, 15);
    addBytes(line, " ");
    addNumber(line, objIdHi);
    addBytes(line, " ");
    addNumber(line, objIdLo);
    addBytes(line, " ");
    addField(line, encryption, 10);
    addBytes(line, "   ");
    addBytes(line, compression);
    addBytes(line, "     ");
    addNumber(line, sizeHi);
    addBytes(line, " ");
    addField(line, sizeLo.bytes(), 10);
    addBytes(line, " ");
    addBytes(line, state);
    addBytes(line, "\r\n");
    endLine(console, line);

    const DetailRow row = {
        report.fsNameBytes, highLevel.bytes, lowLevel.bytes, objIdHi.bytes(), objIdLo.bytes(),
        encryption,         compression,     sizeHi.bytes(), sizeLo.bytes(),  state};
    if (withState) {
        writeBackupRow(files, row);
    } else {
        writeArchiveRow(files, row);
    }
}

}  // namespace nimbrel
