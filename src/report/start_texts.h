// What the program prints before it sets the library up: the usage text,
// the complaints about the command line, the version gate's refusals and the
// banner.
#pragma once

#include <string_view>

#include "client/version_rule.h"
#include "text/output.h"

namespace nimbrel {

/// The things the command line can be wrong about, each with its complaint.
enum class ArgumentComplaint {
    TooFew,
    TooMany,
    NodeNameTooLong,
    AdminIdTooLong,
    AdminPasswordTooLong,
    VerboseFlag,
    FileSpaceNameTooLong,
};

/// Prints the usage text.
void printUsage(Output& console);

/// Prints the complaint's line (and the empty line after the two about the count).
void printComplaint(Output& console, ArgumentComplaint complaint);

/// Prints the refusal of a library below the application version `least`.
void printVersionRefusal(Output& console, const LibraryVersion& version,
                         const LibraryVersion& least);

/// Prints the boxed notice of a library below level 3.1.6.
void printBelowLevelNotice(Output& console);

/// Prints the refusal that `decision` calls for (nothing for Proceed).
void printVersionDecision(Output& console, const LibraryVersion& version, VersionDecision decision);

/// Prints the banner with the library's version (three parts) and after it
/// "(unicode)", as many blanks, or, for a library that does not tell, nothing.
void printBanner(Output& console, const LibraryVersion& version);

}  // namespace nimbrel
