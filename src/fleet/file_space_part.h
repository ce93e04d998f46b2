// A node's file spaces as its process hands them to the fleet: a file of
// its own in the fleet's folder of parts, which the fleet reads once every
// node has ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fleet/run_record.h"

namespace nimbrel {

/// Appends the record of `fileSpace` to `part`.
void appendFileSpacePart(std::string& part, const FileSpaceRecord& fileSpace);

/// Appends to `fileSpaces` each whole record that `part` holds, in order;
/// false when the part ends within a record (its writer stopped early),
/// whose bytes are then left out.
bool decodeFileSpacePart(std::string_view part, std::vector<FileSpaceRecord>& fileSpaces);

}  // namespace nimbrel
