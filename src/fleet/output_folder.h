// The fleet's output folder: taken for one run at a time, with the
// summaries written into it whole or not at all.
#pragma once

#include <cstddef>
#include <string>

namespace nimbrel {

/// The summary files' names in the output folder.
inline constexpr const char* kNodeSummaryName = "nimbrel_fleet_nodes.tsv";
inline constexpr const char* kFileSpaceSummaryName = "nimbrel_fleet_filespaces.tsv";
inline constexpr const char* kRunDocumentName = "nimbrel_fleet.json";
inline constexpr const char* kChangesName = "nimbrel_fleet_changes.tsv";
/// The run's page for people.
inline constexpr const char* kRunPageName = "nimbrel_fleet.html";

/// The output folder of a run, taken for it.
struct OutputFolder {
    std::string path;
    int lock = -1;  ///< held until released or the process ends
};

/// Creates the folder `path` when it is missing and takes it for this run;
/// false with `complaint` when it cannot be used (another run holds it
/// included).
bool takeOutputFolder(const std::string& path, OutputFolder& folder, std::string& complaint);

/// Gives the folder back for other runs.
void releaseOutputFolder(OutputFolder& folder);

/// The path of `name` in the folder.
std::string inFolder(const OutputFolder& folder, const std::string& name);

/// The most bytes the fleet reads of a file that an earlier run left (a
/// baseline's summary, the journal): far more than a run of the most nodes
/// a list may name writes, and far less than would exhaust memory.
inline constexpr std::size_t kLargestFileRead = std::size_t{1} << 30;

/// Appends what the file at `path` holds to `bytes`, nothing when there is
/// none; false with `complaint` when one that is there cannot be read, is
/// not a regular file (refused at once, a FIFO included) or holds more than
/// kLargestFileRead bytes.
bool readFileIfThere(const std::string& path, std::string& bytes, std::string& complaint);

/// Writes `bytes` to a new file that takes the place of `path` once it is
/// whole; false with `complaint` when it cannot.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& complaint);

}  // namespace nimbrel
