// Console texts that many end-to-end cases expect, written out by hand with
// their CR LF line ends.
#pragma once

#include <string>

namespace nimbrel::testing {

/// The usage text, printed after an argument is refused.
inline const std::string kUsage =
    "\r\n"
    "Usage: nimbrel nodename adminid adminpw verboseflag fsname\r\n"
    "\r\n"
    "   nodename    = The name of the node you want to query\r\n"
    "   adminid     = Your HVN administrator ID\r\n"
    "   adminpw     = Your HVN administrator password\r\n"
    "   verboseflag = Y for verbose output or N for brief output\r\n"
    "   fsname      = the file space you want to query (* = all file spaces)\r\n"
    "\r\n"
    "   Examples: nimbrel quillmere admin xxxxxx n *\r\n"
    "             nimbrel quillmere admin xxxxxx y /HVN4SRB\r\n"
    "\r\n";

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
inline const std::string kTableHead =
    "\r\n\r\n" + kRule + "FILE SPACE NAME           TYPE                 UNICODE\r\n" + kRule;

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

/// The heading of a file space in a verbose run.
inline std::string fileSpaceHeading(const std::string& fsName) {
    return "\r\n\r\n" + kRule + "FSNAME: >" + fsName + "<\r\n" + kRule;
}

/// The headings of the backup and of the archive scan in a verbose run.
inline const std::string kBackupScanHeading =
    "\r\n                        DES-56 ENCRYPTED BACKUP FILES\r\n"
    "HL              LL                OBJID   ENCR        COMP  SIZE EST     STATE\r\n" +
    kRule;
inline const std::string kArchiveScanHeading =
    "\r\n                        DES-56 ENCRYPTED ARCHIVE FILES\r\n"
    "HL              LL                OBJID   ENCR        COMP  SIZE EST\r\n" +
    kRule;

/// The totals block of the backup and of the archive scan of a file space.
inline std::string backupTotalsBlock(const std::string& fsName, long count) {
    return kRule + "FSNAME: >" + fsName +
           "< Total DES-56 Encrypted Backup files : " + std::to_string(count) + "\r\n" + kRule;
}
inline std::string archiveTotalsBlock(const std::string& fsName, long count) {
    return kRule + "FSNAME: >" + fsName +
           "< Total DES-56 Encrypted Archive files : " + std::to_string(count) + "\r\n" + kRule;
}

/// The console block of one file space in a verbose run; the object lines
/// as they are printed, with their line ends.
inline std::string verboseBlock(const std::string& fsName, const std::string& backupLines,
                                long backupCount, const std::string& archiveLines,
                                long archiveCount) {
    return "\r\n" + fileSpaceHeading(fsName) + kBackupScanHeading + backupLines +
           backupTotalsBlock(fsName, backupCount) + kArchiveScanHeading + archiveLines +
           archiveTotalsBlock(fsName, archiveCount);
}

/// The console block of one file space in a brief run.
inline std::string briefBlock(const std::string& fsName, long backupCount, long archiveCount) {
    return "\r\n" + backupTotalsBlock(fsName, backupCount) +
           archiveTotalsBlock(fsName, archiveCount);
}

}  // namespace nimbrel::testing
