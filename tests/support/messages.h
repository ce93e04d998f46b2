// The program's messages that end-to-end cases expect, each written out by
// hand once: the head of each failed call's message, to which the library's
// text of the code and a line end are added, and the complaints about the
// command line.
#pragma once

#include <string>

namespace nimbrel::testing {

/// Heads of the messages of a failed library call, up to the code's text.
inline const std::string kSetUpFailed = "Error in hvnSetUp rcMsg=";
inline const std::string kSignOnFailed = "nimbrel error in hvnInitEx. rcMsg=";
/// The file space query: its start, a reply, or an end code taken for a failure.
inline const std::string kFileSpaceQueryFailed = "nimbrel error in hvnBeginQueryFS. rcMsg=";
/// The start of a backup or archive query.
inline const std::string kQueryBeginFailed = "nimbrel error in hvnBeginQuery. rcMsg=";
inline const std::string kBackupReplyFailed = "nimbrel error in hvnGetNextQobj. rcMsg=";
inline const std::string kBackupEndFailed = "nimbrel error in hvnEndQuery. rcMsg=";
inline const std::string kArchiveReplyFailed = "nimbrel error from hvnGetNextQObj. rcMsg=";
inline const std::string kArchiveEndFailed = "nimbrel error from hvnEndQuery. rcMsg=";
inline const std::string kSignOffFailed = "nimbrel error from hvnTerminate. rcMsg=";

/// Complaints about the command line, each on a line of its own.
inline const std::string kTooFewArguments = "*** There are too few arguments.\r\n";
inline const std::string kTooManyArguments = "*** There are too many arguments.\r\n";
inline const std::string kNodeNameTooLong = "*** The node name cannot exceed 64 characters.\r\n";
inline const std::string kBadVerboseFlag = "*** The verbose flag must be Y or N.\r\n";

}  // namespace nimbrel::testing
