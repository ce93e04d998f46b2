// The enumeration of a node's file spaces of type "API:".
#pragma once

#include "cli/run_settings.h"
#include "client/library_types.h"
#include "survey/file_space_list.h"
#include "survey/step_result.h"
#include "text/output.h"

namespace nimbrel {

/// Lists the file spaces that match the pattern of `settings` and whose type
/// begins with "API:": prints the file space table and fills `list`.
StepResult enumerateFileSpaces(Handle handle, const RunSettings& settings, Output& console,
                               FileSpaceList& list);

/// Whether a file space type marks a file space of this program's kind.
bool isApiFileSpaceType(std::u16string_view type);

}  // namespace nimbrel
