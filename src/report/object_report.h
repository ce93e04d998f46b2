// The object line on the console and the detail row of each counted object
// of a verbose run.
#pragma once

#include <string_view>

#include "client/file_space_query.h"
#include "client/object_query.h"
#include "report/detail_files.h"
#include "text/output.h"
#include "text/output_form.h"

namespace nimbrel {

/// The names of the object being reported, converted once for both its
/// line and its row. One serves a whole run: nothing is allocated per object.
struct ObjectReport {
    char fsName[outputBytesFor(kFileSpaceNameChars)];
    std::string_view fsNameBytes;  ///< the file space of the rows, in output form
    char highLevel[outputBytesFor(kHighLevelChars)];
    char lowLevel[outputBytesFor(kLowLevelChars)];
};

/// Makes `fsName` the file space of the rows that follow; converted here, once
/// for all its objects.
void startFileSpaceReport(ObjectReport& report, std::u16string_view fsName);

/// Prints the object line of a counted object and writes its detail row to
/// the backup or archive detail file, as `kind` says.
void reportObject(ObjectReport& report, ObjectKind kind, const ObjectFields& object,
                  Output& console, DetailFiles& files);

}  // namespace nimbrel
