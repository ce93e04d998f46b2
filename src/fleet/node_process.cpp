#include "fleet/node_process.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "fleet/file_names.h"
#include "fleet/file_space_part.h"
#include "fleet/fleet_messages.h"
#include "fleet/node_result.h"
#include "fleet/utf8_text.h"
#include "report/failure_messages.h"
#include "survey/interruption.h"
#include "survey/whole_survey.h"
#include "system/descriptor_io.h"
#include "system/files.h"
#include "system/process.h"
#include "text/wide_text.h"

namespace nimbrel {

namespace {

std::string utf8Of(std::u16string_view text) {
    std::string out;
    appendUtf8(out, text);
    return out;
}

void fillSettings(const NodeJob& job, RunSettings& settings) {
    widenBytes(*job.node, std::data(settings.nodename), kMaxNameBytes);
    widenBytes(job.plan->settings.adminid, std::data(settings.adminid), kMaxNameBytes);
    widenBytes(job.plan->password, std::data(settings.adminpw), kMaxNameBytes);
    widenBytes(job.plan->settings.fsPattern, std::data(settings.fsname), kMaxFileSpaceBytes);
    settings.verbose = job.plan->settings.verbose;
}

// A file space's volumes, the bytes of a scan that did not finish left out.
VolumeCounts volumeOf(const FileSpaceTally& fs) {
    VolumeCounts volume;
    if (fs.backup >= 0) {
        volume.backupActive = fs.backupActive;
        volume.backupInactive = fs.backupInactive;
        volume.backupBytes = fs.backupBytes;
    }
    volume.archiveBytes = fs.archive >= 0 ? fs.archiveBytes : 0;
    return volume;
}

// Writes the node's file spaces for the fleet's file space summary: 0, or
// the error number why they could not be written.
int writeFileSpaceRows(const NodeJob& job, const SurveyTally& tally) {
    std::string rows;
    for (const FileSpaceTally& fs : tally.fileSpaces) {
        appendFileSpacePart(rows, {utf8Of(fs.name), utf8Of(fs.type), fs.unicode, fs.backup,
                                   fs.archive, volumeOf(fs), true});
    }
    for (const SkippedFileSpace& fs : tally.skipped) {
        appendFileSpacePart(rows,
                            {utf8Of(fs.name), utf8Of(fs.type), fs.unicode, -1, -1, {}, false});
    }
    return writeFileWhole(job.partPath, rows);
}

// The node's total, or -1 when it is not known: the list is not whole, or
// a scan did not finish. A partial sum would pass for the node's count.
std::int64_t total(const SurveyTally& tally, std::int64_t FileSpaceTally::*count) {
    if (!tally.listed) {
        return -1;
    }
    std::int64_t sum = 0;
    for (const FileSpaceTally& fs : tally.fileSpaces) {
        if (fs.*count < 0) {
            return -1;
        }
        sum += fs.*count;
    }
    return sum;
}

// The node's volumes, each -1 or unknown as `total` decides for its count.
VolumeCounts volumeTotal(const SurveyTally& tally) {
    VolumeCounts volume;
    if (total(tally, &FileSpaceTally::backup) >= 0) {
        volume.backupActive = total(tally, &FileSpaceTally::backupActive);
        volume.backupInactive = total(tally, &FileSpaceTally::backupInactive);
        for (const FileSpaceTally& fs : tally.fileSpaces) {
            volume.backupBytes += fs.backupBytes;
        }
    }
    if (total(tally, &FileSpaceTally::archive) >= 0) {
        for (const FileSpaceTally& fs : tally.fileSpaces) {
            volume.archiveBytes += fs.archiveBytes;
        }
    }
    return volume;
}

// Opens the node's report file for its console, as the detail files are
// opened: without waiting, so that a FIFO nobody reads is refused ("No such
// device or address") instead of holding the node, and its server session,
// for ever; and only a regular file or a character device (/dev/null) is
// taken, and emptied once it is known to be one. -1 with `reason` otherwise.
int openReportFile(const std::string& name, std::string& reason) {
    const ReportOutput report = openReportOutput(name);
    if (report.wrongKind) {
        reason = "not a regular file or a character device";
    } else if (report.fd < 0) {
        reason = std::strerror(report.error);
    }
    return report.fd;
}

// Tells the fleet that the sign-on succeeded, so that it may start more
// nodes at once. A byte the pipe does not take is no failure of the survey:
// the fleet then learns it from the record at the end.
void tellSignedOn(const void* context) {
    (void)sendSignedOn(static_cast<const NodeJob*>(context)->resultFd);
}

NodeResult surveyNode(const NodeJob& job, SurveyTally& tally) {
    NodeResult result;
    const std::string tag = safeFileTag(*job.node);
    const std::string reportName = reportFileName(tag);
    // In the message, which is UTF-8, the name in the form the summary
    // gives it.
    std::string shownName;
    appendTypedAsUtf8(shownName, reportName);
    std::string reason;
    const int fd = openReportFile(reportName, reason);
    if (fd < 0) {
        result.status = NodeStatus::Failed;
        result.message = cannotWriteMessage(shownName, reason);
        return result;
    }
    auto console = std::make_unique<Output>();
    openOutput(*console, fd);

    RunSettings settings;
    fillSettings(job, settings);
    std::u16string wideTag(tag.size(), u'\0');
    widenBytes(tag, wideTag.data(), tag.size());
    SurveyOptions options;
    options.fileTag = wideTag;
    options.tally = &tally;
    options.objectsScanned = job.objectsScanned;
    options.events = {tellSignedOn, &job};
    // The fleet's password came from a terminal or a pipe, never from its
    // command line: nothing to hide after the set-up.
    bool ok = runWholeSurvey(LibraryStart{job.plan->library, job.plan->argv}, settings, *console,
                             options);

    result.fileSpaces = tally.listed ? static_cast<std::int64_t>(tally.fileSpaces.size()) : -1;
    result.backup = total(tally, &FileSpaceTally::backup);
    result.archive = total(tally, &FileSpaceTally::archive);
    result.volume = volumeTotal(tally);
    result.fileSpacesSkipped = tally.listed ? static_cast<std::int64_t>(tally.skipped.size()) : -1;
    result.message = utf8Of(tally.problem);
    result.rc = tally.rc;
    result.rcText = utf8Of(tally.rcText);
    result.signOnRefused = tally.signOnRefused;
    if (!closeOutput(*console)) {
        ok = false;
        if (result.message.empty()) {
            result.message = cannotWriteMessage(shownName, std::strerror(console->error));
        }
    }
    if (const int error = writeFileSpaceRows(job, tally); error != 0) {
        ok = false;
        if (result.message.empty()) {
            result.message = fileSpaceRowsLostMessage(error);
        }
    }
    result.status = interrupted() ? NodeStatus::Interrupted
                    : ok          ? NodeStatus::Ok
                                  : NodeStatus::Failed;
    return result;
}

bool sendOutOfMemory(int resultFd) noexcept {
    try {
        NodeResult result;
        result.status = NodeStatus::Failed;
        result.message = std::strerror(ENOMEM);
        return sendNodeResult(resultFd, result);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void runNodeProcess(const NodeJob& job) {
    bool sent = false;
    // This process is a copy of the fleet's: an exception must end it here,
    // never unwind into the fleet's own code. Allocation is the one thing
    // that may throw; the node then fails with that reason, or, should even
    // that record not fit in memory, the fleet finds it crashed.
    try {
        SurveyTally tally;
        NodeResult result;
        if (const int error = changeDirectory(job.plan->settings.outputDir); error != 0) {
            result.status = NodeStatus::Failed;
            result.message = failedWithError(job.plan->settings.outputDir, error);
        } else {
            result = surveyNode(job, tally);
        }
        sent = sendNodeResult(job.resultFd, result);
    } catch (const std::bad_alloc&) {
        sent = sendOutOfMemory(job.resultFd);
    }
    // No exit handlers or static destructors of the fleet's own: they
    // belong to the fleet's process, not to this copy of it.
    endProcessNow(sent ? 0 : 1);
}

}  // namespace nimbrel
