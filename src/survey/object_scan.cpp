#include "survey/object_scan.h"

#include "client/session.h"
#include "survey/object_labels.h"
#include "text/format.h"
#include "text/rule_line.h"

namespace nimbrel {

namespace {

// Everything in which the archive scan differs from the backup scan.
struct ScanTexts {
    ObjectKind kind;
    std::string_view title;
    std::string_view columns;
    const char* lineEnd;  // second half of the object line
    const char* totals;
    const char* nextFailed;
    const char* endFailed;
};

constexpr ScanTexts kBackupScan = {
    ObjectKind::Backup,
    "                        DES-56 ENCRYPTED BACKUP FILES\n",
    "HL              LL                OBJID   ENCR        COMP  SIZE EST     STATE\n",
    " %-10s   %s     %d %-10d %s\n",
    "FSNAME: >%s< Total DES-56 Encrypted Backup files : %d\n",
    "nimbrel error in hvnGetNextQobj. rcMsg=%s\n",
    "nimbrel error in hvnEndQuery. rcMsg=%s\n",
};

constexpr ScanTexts kArchiveScan = {
    ObjectKind::Archive,
    "                        DES-56 ENCRYPTED ARCHIVE FILES\n",
    "HL              LL                OBJID   ENCR        COMP  SIZE EST\n",
    " %-10s   %s     %d %-10d \n",
    "FSNAME: >%s< Total DES-56 Encrypted Archive files : %d\n",
    "nimbrel error from hvnGetNextQObj. rcMsg=%s\n",
    "nimbrel error from hvnEndQuery. rcMsg=%s\n",
};

constexpr const char* kBeginFailed = "nimbrel error in hvnBeginQuery. rcMsg=%s\n";

// Prints the object line and writes the detail row of one counted object.
void reportObject(const ScanTexts& texts, std::u16string_view fsName, ObjectQuery& query,
                  Output& console, DetailFiles& files) {
    ObjectFields object = readObject(query);
    DetailRow row = {fsName,
                     object.highLevel,
                     object.lowLevel,
                     object.objIdHi,
                     object.objIdLo,
                     encryptionLabel(object.encryptionType),
                     compressionLabel(object.compression),
                     object.sizeEstimateHi,
                     object.sizeEstimateLo,
                     stateLabel(object.state)};
    printFormat(console, "%-15s %-15s %d %d",
                {row.highLevel, row.lowLevel, row.objIdHi, row.objIdLo});
    if (texts.kind == ObjectKind::Backup) {
        printFormat(console, texts.lineEnd,
                    {row.encryption, row.compression, row.sizeEstimateHi, row.sizeEstimateLo,
                     row.state});
        writeBackupRow(files, row);
    } else {
        printFormat(console, texts.lineEnd,
                    {row.encryption, row.compression, row.sizeEstimateHi, row.sizeEstimateLo});
        writeArchiveRow(files, row);
    }
}

StepResult runScan(const ScanTexts& texts, Handle handle, std::u16string_view fsName,
                   bool verbose, Output& console, DetailFiles& files, ObjectQuery& query) {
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
            reportObject(texts, fsName, query, console, files);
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
    StepResult result = runScan(kBackupScan, handle, fsName, verbose, console, files, query);
    if (result.failed()) {
        return result;
    }
    return runScan(kArchiveScan, handle, fsName, verbose, console, files, query);
}

}  // namespace nimbrel
