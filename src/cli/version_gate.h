// The library version gate and the banner.
#pragma once

#include "client/library_version.h"
#include "text/output.h"

namespace nimbrel {

/// What the gate makes of a library's version.
enum class GateDecision {
    Proceed,     ///< print the banner and go on
    TooOld,      ///< below the application version: refused, status 255
    BelowLevel,  ///< below level 3.1.6: the boxed notice
};

/// Applies both tests to `version`.
GateDecision gateDecision(const LibraryVersion& version);

/// Applies both tests to `version` and prints the lines of a refusal.
GateDecision checkLibraryVersion(const LibraryVersion& version, Output& console);

/// Prints the banner with the library's version and its suffix.
void printBanner(const LibraryVersion& version, Output& console);

}  // namespace nimbrel
