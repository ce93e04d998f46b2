/*
 * Decides from the library's version whether the run goes on, prints the lines that go with a
 * refusal or the below-level notice, and prints the banner. Versions are compared as decimal
 * numbers built from their parts. All four parts are checked against the application version
 * first, then version, release and level against kLeastLevel. A library that fails both tests is
 * therefore reported as TooOld.
 */
#include "cli/version_gate.h"

#include <cstdint>

#include "report/start_texts.h"

namespace nimbrel {

namespace {

// The least level, as a three-part number, that has the multithreaded API.
constexpr std::uint32_t kLeastLevel = 316;
// From this level on the library tells whether it speaks wide text.
constexpr std::uint32_t kUnicodeLevel = 412;

std::uint32_t fourPartNumber(const LibraryVersion& v) {
    return v.version * 10000u + v.release * 1000u + v.level * 100u + v.subLevel;
}

// Drops the sub-level: 3.1.6.x gives 300 + 10 + 6 = 316, the value of kLeastLevel.
std::uint32_t threePartNumber(const LibraryVersion& v) {
    return v.version * 100u + v.release * 10u + v.level;
}

}  // namespace

GateDecision gateDecision(const LibraryVersion& version) {
    if (fourPartNumber(version) < fourPartNumber(kApplicationVersion)) {
        return GateDecision::TooOld;
    }
    if (threePartNumber(version) < kLeastLevel) {
        return GateDecision::BelowLevel;
    }
    return GateDecision::Proceed;
}

GateDecision checkLibraryVersion(const LibraryVersion& version, Output& console) {
    const GateDecision decision = gateDecision(version);
    if (decision == GateDecision::TooOld) {
        printVersionRefusal(console, version, kApplicationVersion);
    } else if (decision == GateDecision::BelowLevel) {
        printBelowLevelNotice(console);
    }
    return decision;
}

void printBanner(const LibraryVersion& version, Output& console) {
    std::string_view suffix;
    // From level 4.1.2 on, the suffix is either "(unicode)" or nine spaces, both nine characters
    // wide. Below that level the suffix stays empty.
    if (threePartNumber(version) >= kUnicodeLevel) {
        suffix = version.unicode != 0 ? "(unicode)" : "         ";
    }
    printBanner(console, version, suffix);
}

}  // namespace nimbrel
