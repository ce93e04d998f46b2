// The journal of a fleet run: a file in the output folder that says which
// run the folder holds, each file that a run wrote there (a line of its
// own, written before the line of the node that wrote it) and, a line for
// each node as it ends, how the node's survey went, with its file spaces.
// A node's lines are written whole with one write as it ends, so what was
// done survives an interruption of the fleet, even SIGKILL; the next run
// reads it to resume, or to know which files the runs before it wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fleet/run_record.h"

namespace nimbrel {

/// The journal's name in the output folder.
inline constexpr const char* kJournalName = "nimbrel_fleet_journal.tsv";

/// What a run surveyed: a resumed run must survey the same, or the rows it
/// keeps would answer another question.
struct JournalRun {
    std::string pattern;
    bool verbose = false;
    bool compared = false;  ///< it wrote the changes since a baseline
};

/// One node of the journal, its name as typed in the node list. The
/// record's name is not in the journal: it is made from the typed name.
struct JournalNode {
    std::string typedName;
    NodeOutcome record;
    /// The node ended ok, but its counts are not kept: they are not ones a
    /// survey gives, or its backup bytes by state cannot be told (a journal
    /// of the first format).
    bool countsRefused = false;
};

/// A journal as read back.
struct Journal {
    JournalRun run;
    /// The names of the files in the folder that the runs it tells of
    /// wrote, each once, in the order first written.
    std::vector<std::string> files;
    std::vector<JournalNode> nodes;  ///< in the order they ended
    /// The first line of a node that ended ok whose counts do not hold
    /// together (numbered from 1): its node is surveyed again; 0: none.
    std::size_t lineOutOfRange = 0;
};

/// The journal's first line, for the run `run`.
std::string journalRunLine(const JournalRun& run);

/// The line of a file that a run wrote in the folder: `name` has no '/'.
std::string journalFileLine(std::string_view name);

/// The line of a node that ended.
std::string journalNodeLine(std::string_view typedName, const NodeOutcome& record);

/// Reads the journal that `bytes` hold. A line that is not whole (the last
/// one, cut short by a full disk) or not one this program writes is passed
/// over, so a node of such a line counts as not done; a file's line whose
/// name could lead out of the folder is not one. False when the first line
/// is not a journal's. A journal of the first format, which named no
/// files, is taken to have written the files of its run: the summaries
/// (the changes when it compared) and each of its nodes' files.
bool readJournal(std::string_view bytes, Journal& journal);

}  // namespace nimbrel
