// Console texts that many end-to-end cases expect, written out by hand with
// their CR LF line ends.
#pragma once

#include <string>

namespace nimbrel::testing {

/// The banner for the stand-in's default library, 8.1.11.0 with wide text.
inline const std::string kBanner =
    "\r\n******************************************************************\r\n"
    "  NIMBREL - HVN API utility for finding DES-56 encrypted files\r\n"
    "  API Library Version = 8.1.11 (unicode)\r\n"
    "\r\n"
    "  Read-only survey: nothing on the server is changed.\r\n"
    "******************************************************************\r\n";

/// 78 "-" and a line end.
inline const std::string kRule =
    "------------------------------------------------------------------------------\r\n";

/// The head of the file space table.
inline const std::string kTableHead = "\r\n\r\n" + kRule +
                                      "FILE SPACE NAME           TYPE                 UNICODE\r\n" +
                                      kRule;

/// The closing summary of a verbose run for the detail files of `node`;
/// empty paths when `node` is null (the files were never named).
inline std::string closingSummary(const char* node) {
    std::string backup = node ? std::string("nimbrel_bkup_detail_") + node + ".txt" : "";
    std::string archive = node ? std::string("nimbrel_arch_detail_") + node + ".txt" : "";
    return "\r\n\r\nDetailed backup object information written to:  " + backup +
           "\r\nDetailed archive object information written to: " + archive + "\r\n";
}

/// Header rows of the detail files: 140 and 134 bytes.
inline const std::string kBackupHeader =
    "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
    "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\tSTATE\r\n";
inline const std::string kArchiveHeader =
    "FILE SPACE NAME\tHL NAME\tLL NAME\tOBJECT ID (HIGH)\tOBJECT ID (LOW)\tENCRYPTION TYPE\t"
    "COMPRESSED\tSIZE ESTIMATE (HIGH)\tSIZE ESTIMATE (LOW)\r\n";

}  // namespace nimbrel::testing
