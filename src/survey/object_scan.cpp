#include "survey/object_scan.h"

#include <array>
#include <cstddef>

#include "client/session.h"
#include "report/console_report.h"
#include "survey/des56_rule.h"
#include "survey/interruption.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

// Replies counted before they are added to the shared count.
constexpr std::uint32_t kPublishEvery = 1024;

// Adds the replies counted since the last time to the shared count and to
// the run's own (the loop of a watched run only, whose storage has one);
// `untilPublish` counts down from kPublishEvery.
void publishScanned(ScanStorage& storage, std::uint32_t& untilPublish) {
    if (const std::uint32_t counted = kPublishEvery - untilPublish; counted != 0) {
        storage.scannedInRun += counted;
        const std::uint64_t scanned =
            storage.objectsScanned->fetch_add(counted, std::memory_order_relaxed) + counted;
        if (storage.watch.seen != nullptr) {
            storage.watch.seen(storage.watch.context, storage.fileSpace, scanned);
        }
    }
    untilPublish = kPublishEvery;
}

// What a scan found: the DES-56 objects, those of the two states a backup
// object may be in, and the sums of their size estimates, all of them and
// those of each state.
struct ScanCounts {
    // Wide enough that no file space can hold more objects than it counts.
    std::int64_t count = 0;
    std::int64_t active = 0;
    std::int64_t inactive = 0;
    std::uint64_t bytes = 0;
    std::uint64_t activeBytes = 0;
    std::uint64_t inactiveBytes = 0;
};

// A backup object's state as a place among the loop's counts: 1 active, 2
// inactive, 0 any other state (counted in the total only), and every
// archive object, which has no state.
constexpr auto kStateSlot = [] {
    std::array<std::uint8_t, 256> slots{};
    slots[1] = 1;
    slots[2] = 2;
    return slots;
}();

// What the reply loop counts as it goes, in the forms that cost the least
// per object; made into ScanCounts when the loop ends.
struct LoopCounts {
    std::int64_t byStateSlot[3] = {};  ///< the objects, by kStateSlot
    /// The size estimates' high halves and their low halves, summed apart
    /// by kStateSlot: fewer than 2^32 objects cannot carry either past 2^64.
    std::uint64_t sizeHighs[3] = {};
    std::uint64_t sizeLows[3] = {};

    // The sum of high x 2^32 + low over the objects of a slot, held at
    // 2^64 - 1.
    std::uint64_t bytesOf(std::size_t slot) const {
        if (sizeHighs[slot] > kMostBytes >> 32U) {
            return kMostBytes;
        }
        return addBytes(sizeHighs[slot] << 32U, sizeLows[slot]);
    }

    ScanCounts total() const {
        ScanCounts counts;
        counts.count = addCounts(addCounts(byStateSlot[0], byStateSlot[1]), byStateSlot[2]);
        counts.active = byStateSlot[1];
        counts.inactive = byStateSlot[2];
        counts.activeBytes = bytesOf(1);
        counts.inactiveBytes = bytesOf(2);
        counts.bytes = addBytes(addBytes(bytesOf(0), counts.activeBytes), counts.inactiveBytes);
        return counts;
    }
};

// Fetches and counts the replies of the query of `Kind` until the last, a
// failure or an interruption; in verbose mode reports each counted object.
// Returns the last fetch's return code. One loop for each kind and mode,
// chosen once per scan: the reply's offsets are constants and no object
// asks which mode the run is in.
template <ObjectKind Kind, bool Verbose, bool Watched>
std::int16_t readReplies(Handle handle, Output& console, DetailFiles& files, ScanStorage& storage,
                         ScanCounts& found) {
    constexpr const ObjectReplyOffsets& at = replyOffsets(Kind);
    ObjectQuery& query = storage.query;
    // Counted here and handed over at the end, so that they stay in
    // registers: the bytes the report stores might, for all the compiler
    // knows, be the caller's counts.
    LoopCounts counts;
    std::int16_t rc = 0;
    // A reply that comes back with an interruption is not counted: the run
    // stops where it is.
    std::uint32_t untilPublish = kPublishEvery;
    while ((rc = fetchObject<Kind>(handle, query)) == kRcMoreData && !interrupted()) {
        // Shared with whoever watches the run's progress, a thousand at a
        // time; counted down, so that the test is the decrement's own flag.
        // Left out where nobody watches.
        if constexpr (Watched) {
            if (--untilPublish == 0) {
                publishScanned(storage, untilPublish);
            }
        }
        if (!isDes56(replyEncryptionType(query, Kind))) {
            continue;
        }
        // Counted, with its size, in the place of its state, without a
        // branch; archive objects, which have none, in the place of the
        // other states.
        std::size_t slot = 0;
        if constexpr (Kind == ObjectKind::Backup) {
            slot = kStateSlot[query.reply[kReplyStateAt]];
        }
        ++counts.byStateSlot[slot];
        // Both halves unsigned.
        counts.sizeHighs[slot] += static_cast<std::uint32_t>(replyInt32(query, at.sizeEstimateHi));
        counts.sizeLows[slot] += static_cast<std::uint32_t>(replyInt32(query, at.sizeEstimateLo));
        if constexpr (Verbose) {
            reportObject(storage.report, query, Kind, console, files);
        }
    }
    if constexpr (Watched) {
        publishScanned(storage, untilPublish);
    }
    found = counts.total();
    return rc;
}

using ReplyLoop = std::int16_t (*)(Handle, Output&, DetailFiles&, ScanStorage&, ScanCounts&);

// Everything in which the archive scan differs from the backup scan.
struct ScanKind {
    ObjectKind kind;
    LibraryFailure fetchFailed;
    LibraryFailure endFailed;
    /// The loop of each mode (brief, verbose), and whether someone watches
    /// the run's progress (no, yes).
    ReplyLoop loops[2][2];
};

template <ObjectKind Kind>
constexpr ScanKind scanKind(LibraryFailure fetchFailed, LibraryFailure endFailed) {
    return {Kind,
            fetchFailed,
            endFailed,
            {{readReplies<Kind, false, false>, readReplies<Kind, false, true>},
             {readReplies<Kind, true, false>, readReplies<Kind, true, true>}}};
}

constexpr ScanKind kBackupScan =
    scanKind<ObjectKind::Backup>(LibraryFailure::BackupFetch, LibraryFailure::BackupEnd);
constexpr ScanKind kArchiveScan =
    scanKind<ObjectKind::Archive>(LibraryFailure::ArchiveFetch, LibraryFailure::ArchiveEnd);

StepResult runScan(const ScanKind& scan, Handle handle, std::u16string_view fsName, bool verbose,
                   Output& console, DetailFiles& files, ScanStorage& storage, ScanCounts& found) {
    ScanCounts counts;
    std::int16_t rc = beginObjectQuery(handle, scan.kind, fsName, storage.query);
    if (interrupted()) {
        return stepInterrupted();
    }
    if (rc != kRcOk) {
        return stepFailed(rc, LibraryFailure::ObjectBegin);
    }
    if (verbose) {
        printScanHeading(console, scan.kind);
    }

    const ReplyLoop loop = scan.loops[verbose ? 1 : 0][storage.objectsScanned != nullptr ? 1 : 0];
    rc = loop(handle, console, files, storage, counts);
    if (interrupted()) {
        return stepInterrupted();
    }
    // Unlike the file space query, an object query ends with 2, and 0 is a fault.
    if (rc != kRcNoMore && rc != kRcFinished) {
        return stepFailed(rc, scan.fetchFailed);
    }

    printScanTotals(console, scan.kind, fsName, counts.count);
    found = counts;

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
                         DetailFiles& files, ScanStorage& storage, FileSpaceOutcome* outcome) {
    printFileSpaceHeading(console, fsName, verbose);
    storage.fileSpace = fsName;
    if (storage.watch.seen != nullptr) {
        storage.watch.seen(storage.watch.context, fsName,
                           storage.objectsScanned->load(std::memory_order_relaxed));
    }
    if (verbose) {
        startFileSpaceReport(storage.report, fsName);
    }
    // A count stays -1 until its scan has printed its totals.
    FileSpaceOutcome unused;
    FileSpaceOutcome& counts = outcome != nullptr ? *outcome : unused;
    ScanCounts backup{-1};
    StepResult result =
        runScan(kBackupScan, handle, fsName, verbose, console, files, storage, backup);
    if (backup.count >= 0) {
        counts.backup = backup.count;
        counts.backupActive = backup.active;
        counts.backupInactive = backup.inactive;
        counts.backupBytes = backup.bytes;
        counts.backupActiveBytes = backup.activeBytes;
        counts.backupInactiveBytes = backup.inactiveBytes;
    }
    if (result.stopsRun()) {
        return result;
    }
    ScanCounts archive{-1};
    result = runScan(kArchiveScan, handle, fsName, verbose, console, files, storage, archive);
    if (archive.count >= 0) {
        counts.archive = archive.count;
        counts.archiveBytes = archive.bytes;
    }
    return result;
}

}  // namespace nimbrel
