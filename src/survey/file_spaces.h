// The enumeration of a node's file spaces of type "API:".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/file_space_query.h"
#include "client/library_types.h"
#include "survey/node_outcome.h"
#include "survey/step_result.h"
#include "text/output.h"

namespace nimbrel {

/// The names of the matching file spaces, in the order the library returned
/// them. The list grows with the node: there is no fixed number of entries.
struct FileSpaceList {
    std::vector<std::u16string> names;
};

/// Lists the file spaces that match `pattern` (NUL-terminated wide text) and
/// whose type begins with "API:": prints the file space table and fills
/// `list`; when `outcome` is given, adds each file space that matched to its
/// file spaces, those listed in order and then those passed over, however
/// the enumeration ended. The query's records are the caller's: on a
/// failure the query is left open, and they must outlive the sign-off that
/// ends it.
StepResult enumerateFileSpaces(Handle handle, const char16_t* pattern, Output& console,
                               FileSpaceQuery& query, FileSpaceList& list,
                               NodeOutcome* outcome = nullptr);

/// Whether a file space type marks a file space of this program's kind.
bool isApiFileSpaceType(std::u16string_view type);

}  // namespace nimbrel
