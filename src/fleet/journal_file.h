// The journal in the output folder: the one of the run before, read back
// and its files cleared away, and the one of this run, started with the
// files and nodes it carries over and added to as each node ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fleet/output_folder.h"
#include "fleet/run_journal.h"

namespace nimbrel {

/// The journal of the run in progress, open for its nodes' lines.
struct JournalFile {
    std::string path;
    int fd = -1;
    bool failed = false;  ///< a line could not be written; said once
};

/// Reads the journal of the run before from the folder: `found` false when
/// there is none. False with `complaint` when one is there but cannot be
/// read or is not a journal: nothing is known of what the runs before
/// wrote, and so the run cannot go on.
bool readFolderJournal(const OutputFolder& folder, Journal& journal, bool& found,
                       std::string& complaint);

/// Removes from the folder each file of `names` (those that the runs
/// before wrote) that is a regular file; anything else by that name (a
/// FIFO, a device, a link, a folder) is left. Goes on past a file that
/// cannot be removed, with a complaint for each in `complaints`, and
/// returns the names of those, which are still the runs' own.
std::vector<std::string> removeFilesOfRun(const OutputFolder& folder,
                                          const std::vector<std::string>& names,
                                          std::vector<std::string>& complaints);

/// Puts this run's journal in place of the one before, durably (on the
/// disk before it returns): `run`, the `files` it carries over and the
/// lines of the nodes `kept` from the run before; then keeps it open for
/// the lines to come. False with `complaint` when it cannot.
bool startJournal(const OutputFolder& folder, const JournalRun& run,
                  const std::vector<std::string>& files, const std::vector<JournalNode>& kept,
                  JournalFile& file, std::string& complaint);

/// Adds the lines of the files a node `written` and then the node's own,
/// with one write, which lands whole or not at all as far as a reader of
/// the file goes; false with `complaint` the first time one cannot be
/// written.
bool addToJournal(JournalFile& file, const std::vector<std::string>& written,
                  std::string_view typedName, const NodeOutcome& record, std::string& complaint);

/// Adds the lines of the files `names` that the run is about to write.
bool addFilesToJournal(JournalFile& file, const std::vector<std::string>& names,
                       std::string& complaint);

/// Closes the journal.
void closeJournal(JournalFile& file);

}  // namespace nimbrel
