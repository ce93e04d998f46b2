// The two tab-separated detail files of a verbose run and the closing summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/output.h"

namespace nimbrel {

/// Characters of a detail file's path, NUL included: the prefix of 20, a
/// node name of at most 64 and ".txt" always fit.
inline constexpr std::size_t kDetailPathChars = 260;

/// One detail file: its name, its stream and whether anything went wrong with it.
struct DetailFile {
    char16_t path[kDetailPathChars] = {};  ///< empty until the file is named
    bool open = false;
    bool openFailed = false;
    std::u16string problem;  ///< the message of its failure, without its line end; empty while none
    Output out;
};

/// Both detail files of a run; not named and not open until openDetailFiles.
struct DetailFiles {
    DetailFile backup;
    DetailFile archive;
};

/// The values of one row, in column order, as the bytes they are written as
/// (see OutputText): names converted, numbers in decimal. `state` is written
/// to the backup file only. A row is written as one OutputLine, so all of it
/// together must fit kOutputLineBytes.
struct DetailRow {
    std::string_view fsName;
    std::string_view highLevel;
    std::string_view lowLevel;
    std::string_view objIdHi;
    std::string_view objIdLo;
    std::string_view encryption;
    std::string_view compression;
    std::string_view sizeEstimateHi;
    std::string_view sizeEstimateLo;
    std::string_view state;
};

/// Names both files after `nodename`, creates or empties them in the working
/// directory and writes their header rows; a file that cannot be opened is
/// reported on the console and stays closed.
void openDetailFiles(DetailFiles& files, std::u16string_view nodename, Output& console);

/// Adds a row to the backup detail file, if it is open.
void writeBackupRow(DetailFiles& files, const DetailRow& row);

/// Adds a row to the archive detail file, if it is open.
void writeArchiveRow(DetailFiles& files, const DetailRow& row);

/// Prints the closing summary, closes the open files and reports each file
/// whose writing or closing failed.
void printClosingSummary(DetailFiles& files, Output& console);

/// The message of the first detail file that could not be opened or
/// written, without its line end; empty when both are well.
std::u16string_view detailFilesProblem(const DetailFiles& files);

/// Whether a detail file could not be opened or written.
bool detailFilesFailed(const DetailFiles& files);

}  // namespace nimbrel
