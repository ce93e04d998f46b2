/*
 * Writes the fixed texts shown before the library is set up: the usage text, a command-line
 * complaint, the version gate's refusal or boxed notice, and the banner. Each function writes
 * straight to the given Output. printVersionDecision picks between the two version texts. The
 * banner is for a library the gate let pass, which is how the test drives it.
 */
#include "report/start_texts.h"

#include "text/format.h"

namespace nimbrel {

void printUsage(Output& console) {
    putNarrow(console,
              "\n"
              "Usage: nimbrel nodename adminid adminpw verboseflag fsname\n"
              "\n"
              "   nodename    = The name of the node you want to query\n"
              "   adminid     = Your HVN administrator ID\n"
              "   adminpw     = Your HVN administrator password\n"
              "   verboseflag = Y for verbose output or N for brief output\n"
              "   fsname      = the file space you want to query (* = all file spaces)\n"
              "\n"
              "   Examples: nimbrel quillmere admin xxxxxx n *\n"
              "             nimbrel quillmere admin xxxxxx y /HVN4SRB\n"
              "\n");
}

// Only TooFew and TooMany end with an extra empty line; each length complaint ends with a single
// line break. The limits quoted, 64 and 1024, are text only, since nothing here checks a length.
void printComplaint(Output& console, ArgumentComplaint complaint) {
    std::string_view line;
    switch (complaint) {
        case ArgumentComplaint::TooFew:
            line = "*** There are too few arguments.\n\n";
            break;
        case ArgumentComplaint::TooMany:
            line = "*** There are too many arguments.\n\n";
            break;
        case ArgumentComplaint::NodeNameTooLong:
            line = "*** The node name cannot exceed 64 characters.\n";
            break;
        case ArgumentComplaint::AdminIdTooLong:
            line = "*** The admin ID cannot exceed 64 characters.\n";
            break;
        case ArgumentComplaint::AdminPasswordTooLong:
            line = "*** The admin password cannot exceed 64 characters.\n";
            break;
        case ArgumentComplaint::VerboseFlag:
            line = "*** The verbose flag must be Y or N.\n";
            break;
        case ArgumentComplaint::FileSpaceNameTooLong:
            line = "*** The file space name cannot exceed 1024 characters.\n";
            break;
    }
    // A value outside the listed cases leaves `line` empty.
    putNarrow(console, line);
}

void printVersionRefusal(Output& console, const LibraryVersion& version,
                         const LibraryVersion& least) {
    // Both lines show all four parts, sublevel included, while the banner shows only three.
    printFormat(console, "The Halvorn API library Version = %d.%d.%d.%d is at a lower version\n",
                {version.version, version.release, version.level, version.subLevel});
    printFormat(console, "than the application version = %d.%d.%d.%d.\n",
                {least.version, least.release, least.level, least.subLevel});
    putNarrow(console, "Please upgrade the API accordingly.\n");
}

void printBelowLevelNotice(Output& console) {
    putNarrow(console,
              "\n***********************************************************\n"
              "The Halvorn API library is lower than 3.1.6 \n"
              "(multithreaded API)                                        \n"
              "Install the current level.                                 \n"
              "***********************************************************\n");
}

void printVersionDecision(Output& console, const LibraryVersion& version,
                          VersionDecision decision) {
    // TooOld is refused against kApplicationVersion. Proceed matches neither branch and prints
    // nothing.
    if (decision == VersionDecision::TooOld) {
        printVersionRefusal(console, version, kApplicationVersion);
    } else if (decision == VersionDecision::BelowLevel) {
        printBelowLevelNotice(console);
    }
}

void printBanner(Output& console, const LibraryVersion& version) {
    std::string_view suffix;
    // The suffix stays empty for a library that does not tell whether it is unicode. The nine
    // blanks are as wide as "(unicode)", so the version line keeps the same length whichever way
    // the flag is set.
    if (tellsUnicode(version)) {
        suffix = version.unicode != 0 ? "(unicode)" : "         ";
    }
    putNarrow(console,
              "\n******************************************************************\n"
              "  NIMBREL - HVN API utility for finding DES-56 encrypted files\n");
    // The blank before %s is always written, so an empty suffix leaves a trailing blank, as in
    // "3.1.6 ". The sublevel is never shown here.
    printFormat(console, "  API Library Version = %d.%d.%d %s\n",
                {version.version, version.release, version.level, suffix});
    putNarrow(console,
              "\n"
              "  Read-only survey: nothing on the server is changed.\n"
              "******************************************************************\n");
}

}  // namespace nimbrel
