#include "cli/version_gate.h"

#include <cstdint>

#include "text/format.h"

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

GateDecision checkLibraryVersion(const LibraryVersion& version, Output& console) {
    if (fourPartNumber(version) < fourPartNumber(kApplicationVersion)) {
        printFormat(console,
                    "The Halvorn API library Version = %d.%d.%d.%d is at a lower version\n",
                    {version.version, version.release, version.level, version.subLevel});
        printFormat(console, "than the application version = %d.%d.%d.%d.\n",
                    {kApplicationVersion.version, kApplicationVersion.release,
                     kApplicationVersion.level, kApplicationVersion.subLevel});
        putNarrow(console, "Please upgrade the API accordingly.\n");
        return GateDecision::TooOld;
    }
    if (threePartNumber(version) < kLeastLevel) {
        putNarrow(console,
                  "\n***********************************************************\n"
                  "The Halvorn API library is lower than 3.1.6 \n"
                  "(multithreaded API)                                        \n"
                  "Install the current level.                                 \n"
                  "***********************************************************\n");
        return GateDecision::BelowLevel;
    }
    return GateDecision::Proceed;
}

void printBanner(const LibraryVersion& version, Output& console) {
    const char* suffix = "";
    if (threePartNumber(version) >= kUnicodeLevel) {
        suffix = version.unicode != 0 ? "(unicode)" : "         ";
    }
    putNarrow(console,
              "\n******************************************************************\n"
              "  NIMBREL - HVN API utility for finding DES-56 encrypted files\n");
    printFormat(console, "  API Library Version = %d.%d.%d %s\n",
                {version.version, version.release, version.level, suffix});
    putNarrow(console,
              "\n"
              "  Read-only survey: nothing on the server is changed.\n"
              "******************************************************************\n");
}

}  // namespace nimbrel
