/*
 * Prints the fixed console framing of a survey: the file space table with its head and rows, the
 * heading before each file space, the heading of each scan, and the totals closing a scan. Every
 * framed block uses the same 78-dash rule line. Names go through printFormat, and the headings are
 * written as plain narrow text with putNarrow. A verbose run adds the framed file space name,
 * while a brief run prints only bare line ends in its place.
 */
#include "report/console_report.h"

#include "text/format.h"

namespace nimbrel {

namespace {

// 78 "-" characters and a line end: it frames the file space table, the
// headings and the totals.
constexpr std::string_view kRuleLine =
    "------------------------------------------------------------------------------\n";
// Breaks the build if the rule is edited to any length other than 78 dashes and its line end.
static_assert(kRuleLine.size() == 79);

}  // namespace

void printFileSpaceTableHead(Output& console) {
    // Two blank lines set the table apart from whatever the console printed before it.
    putNarrow(console, "\n\n");
    putNarrow(console, kRuleLine);
    putNarrow(console, "FILE SPACE NAME           TYPE                 UNICODE\n");
    putNarrow(console, kRuleLine);
}

void printFileSpaceRow(Output& console, const FileSpaceFields& fileSpace) {
    // Name and type are left-aligned and padded to 25 and 20 columns; a longer value pushes the
    // later columns right rather than being cut.
    printFormat(console, "%-25s %-20s %s\n",
                {fileSpace.name, fileSpace.type, fileSpace.unicode ? "YES" : "NO"});
}

void printBriefSeparator(Output& console) {
    putNarrow(console, "\n\n");
}

void printFileSpaceHeading(Output& console, std::u16string_view fsName, bool verbose) {
    putNarrow(console, "\n");
    // In a brief run only the single line end above is printed.
    if (verbose) {
        putNarrow(console, "\n\n");
        putNarrow(console, kRuleLine);
        printFormat(console, "FSNAME: >%s<\n", {fsName});
        putNarrow(console, kRuleLine);
    }
}

void printScanHeading(Output& console, ObjectKind kind) {
    putNarrow(console, "\n");
    // The backup heading has a STATE column that the archive heading lacks.
    if (kind == ObjectKind::Backup) {
        putNarrow(
            console,
            "                        DES-56 ENCRYPTED BACKUP FILES\n"
            "HL              LL                OBJID   ENCR        COMP  SIZE EST     STATE\n");
    } else {
        putNarrow(console,
                  "                        DES-56 ENCRYPTED ARCHIVE FILES\n"
                  "HL              LL                OBJID   ENCR        COMP  SIZE EST\n");
    }
    putNarrow(console, kRuleLine);
}

void printScanTotals(Output& console, ObjectKind kind, std::u16string_view fsName,
                     std::int64_t count) {
    putNarrow(console, kRuleLine);
    // Only the kind's noun differs between the two lines; both carry the file space name between
    // '>' and '<'.
    printFormat(console,
                kind == ObjectKind::Backup
                    ? "FSNAME: >%s< Total DES-56 Encrypted Backup files : %d\n"
                    : "FSNAME: >%s< Total DES-56 Encrypted Archive files : %d\n",
                {fsName, count});
    putNarrow(console, kRuleLine);
}

}  // namespace nimbrel
