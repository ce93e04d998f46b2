// The rule line that frames the file space table, the scan headings and the totals.
#pragma once

#include <string_view>

namespace nimbrel {

/// 78 "-" characters and a line end.
inline constexpr std::string_view kRuleLine =
    "------------------------------------------------------------------------------\n";
static_assert(kRuleLine.size() == 79);

}  // namespace nimbrel
