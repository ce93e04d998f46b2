#include "survey/object_scan.h"

#include "client/file_space_query.h"
#include "client/session.h"
#include "survey/object_labels.h"
#include "text/format.h"
#include "text/output_text.h"
#include "text/rule_line.h"

namespace nimbrel {

namespace {

// Everything in which the archive scan differs from the backup scan.
struct ScanTexts {
    ObjectKind kind;
    std::string_view title;
    std::string_view columns;
    bool withState;  // the object line and the detail row end with the state label
    const char* totals;
    const char* nextFailed;
    const char* endFailed;
};

constexpr ScanTexts kBackupScan = {
    ObjectKind::Backup,
    "                        DES-56 ENCRYPTED BACKUP FILES\n",
    "HL              LL                OBJID   ENCR        COMP  SIZE EST     STATE\n",
    true,
    "FSNAME: >%s< Total DES-56 Encrypted Backup files : %d\n",
    "nimbrel error in hvnGetNextQobj. rcMsg=%s\n",
    "nimbrel error in hvnEndQuery. rcMsg=%s\n",
};

constexpr ScanTexts kArchiveScan = {
    ObjectKind::Archive,
    "                        DES-56 ENCRYPTED ARCHIVE FILES\n",
    "HL              LL                OBJID   ENCR        COMP  SIZE EST\n",
    false,
    "FSNAME: >%s< Total DES-56 Encrypted Archive files : %d\n",
    "nimbrel error from hvnGetNextQObj. rcMsg=%s\n",
    "nimbrel error from hvnEndQuery. rcMsg=%s\n",
};

constexpr const char* kBeginFailed = "nimbrel error in hvnBeginQuery. rcMsg=%s\n";

// The object line and the detail row are written without a test per part:
// each part has a fixed bound (names as long as their fields, numbers of at
// most 32 bits, the labels and the separators), and together they fit a line.
constexpr std::size_t kFixedPartsBytes = 4 * kNumberChars + 128;
static_assert(outputBytesFor(kHighLevelChars + kLowLevelChars) + 15 + 15 + kFixedPartsBytes <=
              kOutputLineBytes);
static_assert(outputBytesFor(kFileSpaceNameChars + kHighLevelChars + kLowLevelChars) +
                  kFixedPartsBytes <=
              kOutputLineBytes);

// Prints the object line and writes the detail row of one counted object.
// This runs for every counted object of the node, so both are assembled
// straight in the streams' buffers, from names and numbers converted once.
void reportObject(const ScanTexts& texts, std::string_view fsName, ObjectQuery& query,
                  Output& console, DetailFiles& files) {
    const ObjectFields object = readObject(query);
    const NumberText objIdHi = numberText(object.objIdHi);
    const NumberText objIdLo = numberText(object.objIdLo);
    const NumberText sizeHi = numberText(object.sizeEstimateHi);
    const NumberText sizeLo = numberText(object.sizeEstimateLo);
    const std::string_view encryption = encryptionLabel(object.encryptionType);
    const std::string_view compression = compressionLabel(object.compression);
    const std::string_view state = texts.withState ? stateLabel(object.state) : "";

    OutputLine line = beginLine(console);
    // "%-15s %-15s %d %d"
    addField(line, object.highLevel, 15);
    addBytes(line, " ");
    addField(line, object.lowLevel, 15);
    addBytes(line, " ");
    addNumber(line, objIdHi);
    addBytes(line, " ");
    addNumber(line, objIdLo);
    // and right behind it " %-10s   %s     %d %-10d %s\n", the state label
    // last; the archive scan has no state label, only its blank.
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

    DetailRow row = {fsName,
                     object.highLevel.bytes,
                     object.lowLevel.bytes,
                     objIdHi.bytes(),
                     objIdLo.bytes(),
                     encryption,
                     compression,
                     sizeHi.bytes(),
                     sizeLo.bytes(),
                     state};
    if (texts.withState) {
        writeBackupRow(files, row);
    } else {
        writeArchiveRow(files, row);
    }
}

StepResult runScan(const ScanTexts& texts, Handle handle, std::u16string_view fsName,
                   std::string_view fsBytes, bool verbose, Output& console, DetailFiles& files,
                   ObjectQuery& query) {
    // Wide enough that no file space can hold more objects than it counts.
    std::int64_t count = 0;
    std::int16_t rc = beginObjectQuery(handle, texts.kind, fsName, query);
    if (rc != kRcOk) {
        return stepFailed(rc, kBeginFailed);
    }
    if (verbose) {
        putNarrow(console, "\n");
        putNarrow(console, texts.title);
        putNarrow(console, texts.columns);
        putNarrow(console, kRuleLine);
    }

    while ((rc = fetchObject(handle, query)) == kRcMoreData) {
        if (!isDes56(replyEncryptionType(query))) {
            continue;
        }
        ++count;
        if (verbose) {
            reportObject(texts, fsBytes, query, console, files);
        }
    }
    // Unlike the file space query, an object query ends with 2, and 0 is a fault.
    if (rc != kRcNoMore && rc != kRcFinished) {
        return stepFailed(rc, texts.nextFailed);
    }

    putNarrow(console, kRuleLine);
    printFormat(console, texts.totals, {fsName, count});
    putNarrow(console, kRuleLine);

    rc = endQuery(handle);
    if (rc != kRcOk) {
        return stepFailed(rc, texts.endFailed);
    }
    return {};
}

}  // namespace

StepResult scanFileSpace(Handle handle, std::u16string_view fsName, bool verbose, Output& console,
                         DetailFiles& files, ObjectQuery& query) {
    putNarrow(console, "\n");
    if (verbose) {
        putNarrow(console, "\n\n");
        putNarrow(console, kRuleLine);
        printFormat(console, "FSNAME: >%s<\n", {fsName});
        putNarrow(console, kRuleLine);
    }
    // The file space name of every detail row, converted once. The name came
    // from a reply field, so the bound never cuts it.
    char fsBytes[outputBytesFor(kFileSpaceNameChars)];
    const std::string_view fsRowName =
        toOutputText(fsName.substr(0, kFileSpaceNameChars), std::data(fsBytes)).bytes;
    StepResult result =
        runScan(kBackupScan, handle, fsName, fsRowName, verbose, console, files, query);
    if (result.failed()) {
        return result;
    }
    return runScan(kArchiveScan, handle, fsName, fsRowName, verbose, console, files, query);
}

}  // namespace nimbrel
