// The version rule: which library versions can serve this program, and
// which of them tell whether they speak wide text.
#pragma once

#include "client/library_version.h"

namespace nimbrel {

/// What the version rule makes of a library's version.
enum class VersionDecision {
    Proceed,     ///< the library can serve this program
    TooOld,      ///< below the application version: refused, status 255
    BelowLevel,  ///< below level 3.1.6, the least with the multithreaded API
};

/// Applies both tests to `version`: the application version (four parts),
/// then the least level (three parts).
VersionDecision versionDecision(const LibraryVersion& version);

/// The library's version and what the rule makes of it.
struct LibraryCheck {
    LibraryVersion version;
    VersionDecision decision = VersionDecision::Proceed;
};

/// Asks the library for its version and applies the rule: the first thing
/// both programs ask of the library, once per run.
LibraryCheck checkLibraryVersion();

/// Whether the library is of a level (4.1.2 on) that tells whether it speaks
/// wide text; an older one's Unicode flag means nothing.
bool tellsUnicode(const LibraryVersion& version);

}  // namespace nimbrel
