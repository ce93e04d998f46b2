#include "fleet/node_process.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "fleet/file_names.h"
#include "fleet/fleet_messages.h"
#include "fleet/outcome_record.h"
#include "survey/interruption.h"
#include "survey/whole_survey.h"
#include "system/files.h"
#include "system/process.h"
#include "text/utf8_text.h"
#include "text/wide_text.h"

namespace nimbrel {

namespace {

void fillSettings(const NodeJob& job, RunSettings& settings) {
    widenBytes(*job.node, std::data(settings.nodename), kMaxNameBytes);
    widenBytes(job.plan->settings.adminid, std::data(settings.adminid), kMaxNameBytes);
    widenBytes(job.plan->password, std::data(settings.adminpw), kMaxNameBytes);
    widenBytes(job.plan->settings.fsPattern, std::data(settings.fsname), kMaxFileSpaceBytes);
    settings.verbose = job.plan->settings.verbose;
}

// Opens the node's report file for its console, as the detail files are
// opened: without waiting, so that a FIFO nobody reads is refused ("No such
// device or address") instead of holding the node, and its server session,
// for ever; and only a regular file or a character device (/dev/null) is
// taken, and emptied once it is known to be one. A symbolic link that
// someone put there is followed only to a character device: the fleet
// writes nothing outside its folder. -1 with `reason` otherwise.
int openReportFile(const std::string& name, std::string& reason) {
    const ReportOutput report = openReportOutput(name);
    if (report.wrongKind) {
        reason = "not a regular file or a character device";
    } else if (report.link) {
        reason = symbolicLinkRefusal();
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

// Surveys the node into `outcome`, whose status tells how it went.
void surveyNode(const NodeJob& job, NodeOutcome& outcome) {
    const std::string tag = safeFileTag(*job.node);
    const std::string reportName = reportFileName(tag);
    // In the message, which is UTF-8, the name in the form the summary
    // gives it.
    std::string shownName;
    appendTypedAsUtf8(shownName, reportName);
    std::string reason;
    const int fd = openReportFile(reportName, reason);
    if (fd < 0) {
        outcome.status = NodeStatus::Failed;
        outcome.message = cannotWriteMessage(shownName, reason);
        return;
    }
    // Taken: the fleet learns from this name that the file is one it wrote.
    outcome.report = reportName;
    auto console = std::make_unique<Output>();
    openOutput(*console, fd);

    RunSettings settings;
    fillSettings(job, settings);
    std::u16string wideTag(tag.size(), u'\0');
    widenBytes(tag, wideTag.data(), tag.size());
    SurveyOptions options;
    options.fileTag = wideTag;
    options.detailLinks = LinkRule::DevicesOnly;
    options.outcome = &outcome;
    options.objectsScanned = job.objectsScanned;
    options.events = {tellSignedOn, &job};
    // The fleet's password came from a terminal or a pipe, never from its
    // command line: nothing to hide after the set-up.
    bool ok = runWholeSurvey(LibraryStart{job.plan->library, job.plan->argv}, settings, *console,
                             options);
    if (!closeOutput(*console)) {
        ok = false;
        if (outcome.message.empty()) {
            outcome.message = cannotWriteMessage(shownName, std::strerror(console->error));
        }
    }
    outcome.status = interrupted() ? NodeStatus::Interrupted
                     : ok          ? NodeStatus::Ok
                                   : NodeStatus::Failed;
}

bool sendOutOfMemory(int resultFd) noexcept {
    try {
        NodeOutcome outcome;
        outcome.status = NodeStatus::Failed;
        outcome.message = std::strerror(ENOMEM);
        return sendOutcome(resultFd, outcome);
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
        NodeOutcome outcome;
        if (const int error = changeDirectory(job.plan->settings.outputDir); error != 0) {
            outcome.status = NodeStatus::Failed;
            outcome.message = failedWithError(job.plan->settings.outputDir, error);
        } else {
            surveyNode(job, outcome);
        }
        sent = sendOutcome(job.resultFd, outcome);
    } catch (const std::bad_alloc&) {
        sent = sendOutOfMemory(job.resultFd);
    }
    // No exit handlers or static destructors of the fleet's own: they
    // belong to the fleet's process, not to this copy of it.
    endProcessNow(sent ? 0 : 1);
}

}  // namespace nimbrel
