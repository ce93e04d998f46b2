/*
 * Reads the previous run's journal from the output folder, removes the files it lists, and writes
 * this run's journal. Callers go through readFolderJournal, removeFilesOfRun and startJournal,
 * then addFilesToJournal or addToJournal while nodes end, then closeJournal. JournalFile is the
 * state they share: startJournal opens its descriptor and the appends reuse it. Its failed flag
 * makes every append after the first failure return false without a new complaint.
 */
#include "fleet/journal_file.h"

#include <cstring>

#include "fleet/fleet_messages.h"
#include "fleet/test_stop.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

namespace {

// Joins journalFileLine for each name in order; an empty list gives an empty string.
std::string fileLines(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) {
        bytes += journalFileLine(name);
    }
    return bytes;
}

// Appends `lines` with one write; false with `complaint` the first time
// they cannot be written.
bool appendLines(JournalFile& file, const std::string& lines, std::string& complaint) {
    // After a failure, appends write nothing and leave `complaint` untouched, so the failure is
    // reported once.
    if (file.failed) {
        return false;
    }
    // The file is open for appending, so the lines go after every line
    // before them; lines cut short by a full disk are the last ones, and
    // the next run passes them over.
    if (const int error = writeAll(file.fd, lines); error != 0) {
        file.failed = true;
        complaint = cannotWriteMessage(file.path, std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

bool readFolderJournal(const OutputFolder& folder, Journal& journal, bool& found,
                       std::string& complaint) {
    const std::string path = inFolder(folder, kJournalName);
    std::string bytes;
    found = false;
    if (!readFileIfThere(path, bytes, complaint)) {
        complaint = unusableJournalMessage(complaint);
        return false;
    }
    // A missing file and an empty one both read as no bytes. isRegularFile tells them apart, so an
    // empty journal still goes to readJournal.
    found = !bytes.empty() || isRegularFile(path);
    if (found && !readJournal(bytes, journal)) {
        complaint = unusableJournalMessage(
            "cannot use " + failedWithReason(path, "not a journal of nimbrel-fleet"));
        return false;
    }
    // Out-of-range counts set `complaint` but still return true, so the run goes on with that
    // message.
    if (found && journal.lineOutOfRange != 0) {
        complaint = journalCountsRefused(path, journal.lineOutOfRange);
    }
    return true;
}

std::vector<std::string> removeFilesOfRun(const OutputFolder& folder,
                                          const std::vector<std::string>& names,
                                          std::vector<std::string>& complaints) {
    std::vector<std::string> left;
    std::size_t removed = 0;
    for (const std::string& name : names) {
        const std::string path = inFolder(folder, name);
        int error = 0;
        const Removal removal = removeRegularFile(path, error);
        // Any other Removal result, such as a name that is not a regular file, is passed over: it
        // gets no complaint and is not returned in `left`.
        if (removal == Removal::Failed) {
            complaints.push_back(cannotRemoveMessage(path, error));
            left.push_back(name);
        } else if (removal == Removal::Removed) {
            // Only removals that succeed are counted, so the third removed file gives kStopRemoved
            // followed by "3".
            stopIfAsked(std::string(kStopRemoved) + std::to_string(++removed));
        }
    }
    return left;
}

bool startJournal(const OutputFolder& folder, const JournalRun& run,
                  const std::vector<std::string>& files, const std::vector<JournalNode>& kept,
                  JournalFile& file, std::string& complaint) {
    // The journal starts with the run line, then the carried-over files, then the kept nodes'
    // lines.
    std::string bytes = journalRunLine(run) + fileLines(files);
    for (const JournalNode& node : kept) {
        bytes += journalNodeLine(node.typedName, node.record);
    }
    file.path = inFolder(folder, kJournalName);
    // The descriptor that wrote the first lines adds the others: a file
    // made read-only by the umask still takes them.
    int error = 0;
    // A negative descriptor means failure, with `error` set for the message.
    file.fd = replaceFileKeepOpen(file.path, bytes, error);
    if (file.fd < 0) {
        complaint = cannotWriteMessage(file.path, std::strerror(error));
        return false;
    }
    return true;
}

bool addToJournal(JournalFile& file, const std::vector<std::string>& written,
                  std::string_view typedName, const NodeOutcome& record, std::string& complaint) {
    // The file lines and the node line are joined into one string, so one write carries them all.
    return appendLines(file, fileLines(written) + journalNodeLine(typedName, record), complaint);
}

bool addFilesToJournal(JournalFile& file, const std::vector<std::string>& names,
                       std::string& complaint) {
    return appendLines(file, fileLines(names), complaint);
}

void closeJournal(JournalFile& file) {
    if (file.fd >= 0) {
        closeDescriptor(file.fd);
        // Setting fd to -1 makes a second closeJournal do nothing.
        file.fd = -1;
    }
}

}  // namespace nimbrel
