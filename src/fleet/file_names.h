// The names of the files the fleet writes for each node.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "survey/node_outcome.h"

namespace nimbrel {

/// A node name made safe as part of a file name: every '%', '/', control
/// character (below 0x20, and 0x7F) and a leading '.' is written as '%' and
/// two upper-case hexadecimal digits of its byte. Any other byte stays as
/// it is, so a plain node name is its own safe name, and two node names
/// never share a safe name ('%' being written so too).
std::string safeFileTag(std::string_view nodename);

/// The name of a node's report file: "nimbrel_report_", the safe tag, ".txt".
std::string reportFileName(std::string_view tag);

/// The files a node's process writes in the output folder: its report
/// file and, in verbose mode, its two detail files.
std::vector<std::string> nodeFileNames(std::string_view nodename, bool verbose);

/// The files that the node `nodename` wrote in the output folder, as its
/// outcome `result` tells, before the fleet names it: its report file when
/// its process took it (and so named it in the outcome), and in verbose
/// mode its detail files once its list of file spaces was whole, which is
/// when they are opened. A process that ended without telling (crashed, or
/// killed past its time limit) may have written all of them.
std::vector<std::string> filesNodeWrote(std::string_view nodename, const NodeOutcome& result,
                                        bool verbose);

}  // namespace nimbrel
