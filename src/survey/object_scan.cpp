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

// Adds the replies counted so far to the shared count, when there is one.
void publishScanned(const ScanStorage& storage, std::uint64_t& unpublished) {
    if (storage.objectsScanned != nullptr && unpublished != 0) {
        storage.objectsScanned->fetch_add(unpublished, std::memory_order_relaxed);
    }
    unpublished = 0;
}

StepResult runScan(const ScanKind& scan, Handle handle, std::u16string_view fsName, bool verbose,
                   Output& console, DetailFiles& files, ScanStorage& storage, std::int64_t& found) {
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
    std::uint64_t unpublished = 0;
    while ((rc = fetchObject(handle, query)) == kRcMoreData && !interrupted()) {
        // Shared with whoever watches the run's progress, a thousand at a time.
        if (++unpublished == 1024) {
            publishScanned(storage, unpublished);
        }
        if (!isDes56(replyEncryptionType(query))) {
            continue;
        }
        ++count;
        if (verbose) {
            reportObject(storage.report, query, console, files);
        }
    }
    publishScanned(storage, unpublished);
    if (interrupted()) {
        return stepInterrupted();
    }
    // Unlike the file space query, an object query ends with 2, and 0 is a fault.
    if (rc != kRcNoMore && rc != kRcFinished) {
        return stepFailed(rc, scan.fetchFailed);
    }

    printScanTotals(console, scan.kind, fsName, count);
    found = count;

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
                         DetailFiles& files, ScanStorage& storage, FileSpaceTally* tally) {
    printFileSpaceHeading(console, fsName, verbose);
    if (verbose) {
        startFileSpaceReport(storage.report, fsName);
    }
    // A count stays -1 until its scan has printed its totals.
    FileSpaceTally unused;
    FileSpaceTally& counts = tally != nullptr ? *tally : unused;
    StepResult result =
        runScan(kBackupScan, handle, fsName, verbose, console, files, storage, counts.backup);
    if (result.stopsRun()) {
        return result;
    }
    return runScan(kArchiveScan, handle, fsName, verbose, console, files, storage, counts.archive);
}

}  // namespace nimbrel
