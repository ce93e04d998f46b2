#include "client/version_rule.h"

#include <cstdint>

namespace nimbrel {

namespace {

// The least level, as a three-part number, that has the multithreaded API.
constexpr std::uint32_t kLeastLevel = 316;
// From this level on the library tells whether it speaks wide text.
constexpr std::uint32_t kUnicodeLevel = 412;

std::uint32_t fourPartNumber(const LibraryVersion& v) {
    return v.version * 10000u + v.release * 1000u + v.level * 100u + v.subLevel;
}

std::uint32_t threePartNumber(const LibraryVersion& v) {
    return v.version * 100u + v.release * 10u + v.level;
}

}  // namespace

LibraryCheck checkLibraryVersion() {
    LibraryCheck check;
    check.version = queryLibraryVersion();
    check.decision = versionDecision(check.version);
    return check;
}

VersionDecision versionDecision(const LibraryVersion& version) {
    if (fourPartNumber(version) < fourPartNumber(kApplicationVersion)) {
        return VersionDecision::TooOld;
    }
    if (threePartNumber(version) < kLeastLevel) {
        return VersionDecision::BelowLevel;
    }
    return VersionDecision::Proceed;
}

bool tellsUnicode(const LibraryVersion& version) {
    return threePartNumber(version) >= kUnicodeLevel;
}

}  // namespace nimbrel
