#include "survey/object_scan.h"

#include "client/session.h"
#include "report/console_report.h"
#include "survey/des56_rule.h"
#include "survey/interruption.h"

namespace nimbrel {

namespace {

// Everything in which the archive scan differs from the backup scan.
struct ScanKind {
    ObjectKind kind;
    LibraryFailure fetchFailed;
    LibraryFailure endFailed;
};

constexpr ScanKind kBackupScan = {ObjectKind::Backup, LibraryFailure::BackupFetch,
                                  LibraryFailure::BackupEnd};
constexpr ScanKind kArchiveScan = {ObjectKind::Archive, LibraryFailure::ArchiveFetch,
                                   LibraryFailure::ArchiveEnd};

StepResult runScan(const ScanKind& scan, Handle handle, std::u16string_view fsName, bool verbose,
                   Output& console, DetailFiles& files, ScanStorage& storage) {
    // Wide enough that no file space can hold more objects than it counts.
    std::int64_t count = 0;
    ObjectQuery& query = storage.query;
    std::int16_t rc = beginObjectQuery(handle, scan.kind, fsName, query);
    if (interrupted()) {
        return stepInterrupted();
    }
    if (rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::ObjectBegin);
    }
    if (verbose) {
        printScanHeading(console, scan.kind);
    }

    // A reply that comes back with an interruption is not counted: the run
    // stops where it is.
    while ((rc = fetchObject(handle, query)) == kRcMoreData && !interrupted()) {
        if (!isDes56(replyEncryptionType(query))) {
            continue;
        }
        ++count;
        if (verbose) {
            reportObject(storage.report, scan.kind, readObject(query), console, files);
        }
    }
    if (interrupted()) {
        return stepInterrupted();
    }
    // Unlike the file space query, an object query ends with 2, and 0 is a fault.
    if (rc != kRcNoMore && rc != kRcFinished) {
        return stepFailed(rc, scan.fetchFailed);
    }

    printScanTotals(console, scan.kind, fsName, count);

    rc = endQuery(handle);
    if (interrupted()) {
        return stepInterrupted();
    }
    if (rc != kRcOk) {
        return stepFailed(rc, scan.endFailed);
    }
    return {};
}

}  // namespace

StepResult scanFileSpace(Handle handle, std::u16string_view fsName, bool verbose, Output& console,
                         DetailFiles& files, ScanStorage& storage) {
    printFileSpaceHeading(console, fsName, verbose);
    if (verbose) {
        startFileSpaceReport(storage.report, fsName);
    }
    StepResult result = runScan(kBackupScan, handle, fsName, verbose, console, files, storage);
    if (result.stopsRun()) {
        return result;
    }
    return runScan(kArchiveScan, handle, fsName, verbose, console, files, storage);
}

}  // namespace nimbrel
