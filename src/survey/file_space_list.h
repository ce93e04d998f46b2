// The file spaces the run scans.
#pragma once

#include <string>
#include <vector>

namespace nimbrel {

/// The names of the matching file spaces, in the order the library returned
/// them. The list grows with the node: there is no fixed number of entries.
struct FileSpaceList {
    std::vector<std::u16string> names;
};

}  // namespace nimbrel
