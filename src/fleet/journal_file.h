// The journal in the output folder: the one of the run before, read back
// and its files cleared away, and the one of this run, started with the
// nodes it keeps and added to as each node ends.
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

/// Reads the journal of the run before from the folder; false when there
/// is none or it is not one, and so nothing is known of that run, with
/// `complaint` when one is there but cannot be read.
bool readFolderJournal(const OutputFolder& folder, Journal& journal, std::string& complaint);

/// Removes from the folder the files that the run of `journal` wrote: each
/// of its nodes' files and the summaries, and no other file; false with
/// `complaint` for a file that is there and cannot be removed.
bool removeFilesOfRun(const OutputFolder& folder, const Journal& journal, std::string& complaint);

/// Puts this run's journal in place of the one before: `run` and the lines
/// of the nodes `kept` from the run before, then opens it for the lines of
/// the nodes to come; false with `complaint` when it cannot.
bool startJournal(const OutputFolder& folder, const JournalRun& run,
                  const std::vector<JournalNode>& kept, JournalFile& file, std::string& complaint);

/// Adds a node's line with one write, which lands whole or not at all as
/// far as a reader of the file goes; false with `complaint` the first time
/// one cannot be written.
bool addToJournal(JournalFile& file, std::string_view typedName, const NodeOutcome& record,
                  std::string& complaint);

/// Closes the journal.
void closeJournal(JournalFile& file);

}  // namespace nimbrel
