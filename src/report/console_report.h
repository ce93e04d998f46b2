// The survey's lines on the console, apart from the object lines: the file
// space table, the headings of each file space and scan, and the totals.
#pragma once

#include <cstdint>
#include <string_view>

#include "client/file_space_query.h"
#include "client/object_query.h"
#include "text/output.h"

namespace nimbrel {

/// Prints two line ends, the rule, the column headings of the file space table and the rule.
void printFileSpaceTableHead(Output& console);

/// Prints the table row of a file space: its name and type in columns of 25
/// and 20 characters (a longer one is not cut), then "YES" or "NO" for its
/// Unicode flag.
void printFileSpaceRow(Output& console, const FileSpaceFields& fileSpace);

/// Prints the two line ends that stand, in a brief run, where a verbose run
/// opens its detail files.
void printBriefSeparator(Output& console);

/// Prints what comes before the scans of a file space: a line end and, in
/// verbose mode, two more and the file space's name between two rules.
void printFileSpaceHeading(Output& console, std::u16string_view fsName, bool verbose);

/// Prints the heading of a scan in verbose mode: a line end, the title, the
/// column headings and the rule.
void printScanHeading(Output& console, ObjectKind kind);

/// Prints the totals block of a scan: the file space's name and the number
/// of DES-56 objects found, between two rules.
void printScanTotals(Output& console, ObjectKind kind, std::u16string_view fsName,
                     std::int64_t count);

}  // namespace nimbrel
