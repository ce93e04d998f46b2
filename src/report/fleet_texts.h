// The fleet's own texts: help, version, and the one-line messages it writes
// on standard error.
#pragma once

#include <string>
#include <string_view>

#include "client/library_version.h"

namespace nimbrel {

/// The help text (--help), with its line ends.
std::string_view fleetHelpText();

/// The version text (--version), with its line end.
std::string_view fleetVersionText();

/// Why the library cannot serve the fleet: older than `least`, when
/// `tooOld`, or below level 3.1.6.
std::string fleetLibraryRefusal(const LibraryVersion& version, const LibraryVersion& least,
                                bool tooOld);

/// Writes "nimbrel-fleet: ", `message` and a line end on standard error.
void reportFleetProblem(std::string_view message);

/// Writes the hint that follows a refused command line on standard error.
void reportFleetUsageHint();

/// Writes `text` on standard output; when it cannot, says why on standard
/// error and returns false.
bool writeStandardOutput(std::string_view text);

/// Shows `line` as the progress line on standard error (a terminal): it
/// takes the place of the one before.
void writeProgressLine(std::string_view line);

/// Takes the progress line away, so that what follows starts on a clean line.
void clearProgressLine();

}  // namespace nimbrel
