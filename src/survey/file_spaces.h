// The enumeration of a node's file spaces of type "API:".
#pragma once

#include "cli/run_settings.h"
#include "client/file_space_query.h"
#include "client/library_types.h"
#include "survey/file_space_list.h"
#include "survey/step_result.h"
#include "text/output.h"

namespace nimbrel {

/// Lists the file spaces that match the pattern of `settings` and whose type
/// begins with "API:": prints the file space table and fills `list`. The
/// query's records are the caller's: on a failure the query is left open,
/// and they must outlive the sign-off that ends it.
StepResult enumerateFileSpaces(Handle handle, const RunSettings& settings, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list);

/// Whether a file space type marks a file space of this program's kind.
bool isApiFileSpaceType(std::u16string_view type);

}  // namespace nimbrel
