// The fleet's output folder: taken for one run at a time, with a folder of
// parts in it where each node's process leaves its file spaces, and the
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

/// The output folder of a run, taken for it.
struct OutputFolder {
    std::string path;
    int lock = -1;  ///< held until released or the process ends
};

/// Creates the folder `path` when it is missing, takes it for this run and
/// makes its folder of parts afresh; false with `complaint` when it cannot
/// be used (another run holds it included).
bool takeOutputFolder(const std::string& path, OutputFolder& folder, std::string& complaint);

/// Gives the folder back for other runs.
void releaseOutputFolder(OutputFolder& folder);

/// The path of `name` in the folder.
std::string inFolder(const OutputFolder& folder, const std::string& name);

/// The part of the node at `index`, relative to the output folder.
std::string partPath(std::size_t index);

/// Appends what the part at `path` holds to `bytes`. A node that never
/// started, or whose process ended early, has none; false with `complaint`
/// when a part that is there cannot be read.
bool readPart(const std::string& path, std::string& bytes, std::string& complaint);

/// Takes the folder of parts away.
void removeParts(const OutputFolder& folder);

/// Writes `bytes` to a new file that takes the place of `path` once it is
/// whole; false with `complaint` when it cannot.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& complaint);

}  // namespace nimbrel
