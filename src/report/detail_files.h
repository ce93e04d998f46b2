// The two tab-separated detail files of a verbose run and the closing summary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/object_query.h"
#include "system/exclusive_output.h"
#include "text/line_assembly.h"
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

/// How many object kinds, and so detail files, there are.
inline constexpr std::size_t kObjectKinds = 2;

/// Both detail files of a run, indexed by the kind of object whose rows
/// each holds; not named and not open until openDetailFiles.
struct DetailFiles {
    std::array<DetailFile, kObjectKinds> byKind;
};

/// The detail file of objects of `kind`.
inline DetailFile& detailFileOf(DetailFiles& files, ObjectKind kind) {
    return files.byKind[static_cast<std::size_t>(kind)];
}

/// Starts a row of `file` in its buffer. The row is assembled whether or not
/// the file is open, next to the object's console line, and ended with
/// endRow: a file that is not open has no descriptor, so its stream drops
/// the rows it holds whenever its buffer fills, with no test per row.
inline OutputLine beginRow(DetailFile& file) {
    return beginLine(file.out);
}

/// Ends a row begun with beginRow. Rows are written out in whole buffers
/// even where the file is a terminal: nobody follows a detail file row by
/// row, and the console shows each counted object as it comes.
inline void endRow(DetailFile& file, OutputLine row) {
    file.out.next = row.at;
}

/// The names of the detail files for the node `nodename`, one for each kind
/// of object in the order of ObjectKind, one byte for each character as the
/// file system sees it, as openDetailFiles names them.
std::vector<std::string> detailFileNames(std::u16string_view nodename);

/// Names both files after `nodename`, creates or empties them in the working
/// directory and writes their header rows; a file that cannot be opened, or
/// whose name is a symbolic link that `links` does not follow, is reported
/// on the console and stays closed.
void openDetailFiles(DetailFiles& files, std::u16string_view nodename, LinkRule links,
                     Output& console);

/// Prints the closing summary: where each kind of object was written.
void printClosingSummary(const DetailFiles& files, Output& console);

/// Closes the open files and reports on the console each file whose
/// writing or closing failed.
void closeDetailFiles(DetailFiles& files, Output& console);

/// The message of the first detail file that could not be opened or
/// written, without its line end; empty when both are well.
std::u16string_view detailFilesProblem(const DetailFiles& files);

/// Whether a detail file could not be opened or written.
bool detailFilesFailed(const DetailFiles& files);

}  // namespace nimbrel
