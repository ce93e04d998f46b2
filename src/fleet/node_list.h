// The node list of a fleet run: one node name per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

/// Reads the node names from `fd` (named `source` in complaints): one per
/// line, taken as typed, surrounding blanks included (a CR before the line
/// end is the line end's, as a list saved with CR LF has it); blank lines and lines
/// that start with '#' are skipped. A name longer than the program accepts,
/// one that holds a NUL byte, one named twice, or one that the outputs would
/// write as they write another (a name in ISO 8859-1 and the same name in
/// UTF-8) refuses the whole list with its line number in `complaint`; so
/// does a list without a name. A UTF-8 byte order mark at its start is no
/// part of the first name.
bool readNodeList(int fd, std::string_view source, std::vector<std::string>& names,
                  std::string& complaint);

}  // namespace nimbrel
