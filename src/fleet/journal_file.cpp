#include "fleet/journal_file.h"

#include <cstring>

#include "fleet/file_names.h"
#include "fleet/fleet_messages.h"
#include "system/descriptor_io.h"
#include "system/files.h"

namespace nimbrel {

bool readFolderJournal(const OutputFolder& folder, Journal& journal, std::string& complaint) {
    std::string bytes;
    if (!readFileIfThere(inFolder(folder, kJournalName), bytes, complaint)) {
        return false;
    }
    if (bytes.empty() || !readJournal(bytes, journal)) {
        return false;
    }
    if (journal.lineOutOfRange != 0) {
        complaint = journalCountsRefused(inFolder(folder, kJournalName), journal.lineOutOfRange);
    }
    return true;
}

bool removeFilesOfRun(const OutputFolder& folder, const Journal& journal, std::string& complaint) {
    // Every name comes from a node name through its tag, which holds no
    // '/' and does not begin with '.': none of them leads out of the folder.
    std::vector<std::string> names = {kNodeSummaryName, kFileSpaceSummaryName, kRunDocumentName};
    if (journal.run.compared) {
        names.emplace_back(kChangesName);
    }
    for (const JournalNode& node : journal.nodes) {
        for (std::string& name : nodeFileNames(node.typedName, journal.run.verbose)) {
            names.push_back(std::move(name));
        }
    }
    for (const std::string& name : names) {
        const std::string path = inFolder(folder, name);
        if (int error = 0; !removeFileIfThere(path, error)) {
            complaint = failedWithError(path, error);
            return false;
        }
    }
    return true;
}

bool startJournal(const OutputFolder& folder, const JournalRun& run,
                  const std::vector<JournalNode>& kept, JournalFile& file, std::string& complaint) {
    std::string bytes = journalRunLine(run);
    for (const JournalNode& node : kept) {
        bytes += journalNodeLine(node.typedName, node.record);
    }
    file.path = inFolder(folder, kJournalName);
    // The descriptor that wrote the first lines adds the others: a file
    // made read-only by the umask still takes them.
    int error = 0;
    file.fd = replaceFileKeepOpen(file.path, bytes, error);
    if (file.fd < 0) {
        complaint = cannotWriteMessage(file.path, std::strerror(error));
        return false;
    }
    return true;
}

bool addToJournal(JournalFile& file, std::string_view typedName, const NodeOutcome& record,
                  std::string& complaint) {
    if (file.failed) {
        return false;
    }
    // The file is open for appending, so the line goes after every line
    // before it; one cut short by a full disk is the last one, and the next
    // run passes it over.
    if (const int error = writeAll(file.fd, journalNodeLine(typedName, record)); error != 0) {
        file.failed = true;
        complaint = cannotWriteMessage(file.path, std::strerror(error));
        return false;
    }
    return true;
}

void closeJournal(JournalFile& file) {
    if (file.fd >= 0) {
        closeDescriptor(file.fd);
        file.fd = -1;
    }
}

}  // namespace nimbrel
