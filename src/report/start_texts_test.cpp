/*
 * Drives the version gate and the start texts together. For each case it takes versionDecision,
 * prints what that decision calls for, and prints the banner only on Proceed. It then compares the
 * decision and the captured console bytes. The expected strings spell each line end as CR LF where
 * the code writes a bare line feed.
 */
#include "report/start_texts.h"

#include <gtest/gtest.h>
#include <string>

#include "support/capture.h"

namespace nimbrel {
namespace {

using testing::captureOutput;

const std::string kBox =
    "\r\n***********************************************************\r\n"
    "The Halvorn API library is lower than 3.1.6 \r\n"
    "(multithreaded API)                                        \r\n"
    "Install the current level.                                 \r\n"
    "***********************************************************\r\n";

std::string refusal(const char* shown) {
    return std::string("The Halvorn API library Version = ") + shown +
           " is at a lower version\r\n"
           "than the application version = 5.3.0.0.\r\n"
           "Please upgrade the API accordingly.\r\n";
}

// `versionLine` carries its own CR LF; the head and the read-only footer are the same in every
// banner.
std::string banner(const char* versionLine) {
    return std::string(
               "\r\n******************************************************************\r\n"
               "  NIMBREL - HVN API utility for finding DES-56 encrypted files\r\n") +
           versionLine +
           "\r\n"
           "  Read-only survey: nothing on the server is changed.\r\n"
           "******************************************************************\r\n";
}

struct VersionCase {
    const char* name;
    LibraryVersion version;
    VersionDecision decision;
    std::string expected;  // the refusal, or the banner when the gate lets it pass
};

TEST(VersionRuleTest, DecisionAndBytes) {
    const VersionCase cases[] = {
        {"exactly 5.3.0.0, unicode",
         {5, 3, 0, 0, 1},
         VersionDecision::Proceed,
         banner("  API Library Version = 5.3.0 (unicode)\r\n")},
        {"5.3.0.0, not unicode",
         {5, 3, 0, 0, 0},
         VersionDecision::Proceed,
         banner("  API Library Version = 5.3.0          \r\n")},
        {"any nonzero flag is unicode",
         {8, 1, 11, 0, 0x80000000u},
         VersionDecision::Proceed,
         banner("  API Library Version = 8.1.11 (unicode)\r\n")},
        {"5.2.9.9 refused", {5, 2, 9, 9, 1}, VersionDecision::TooOld, refusal("5.2.9.9")},
        {"5.2.10.0 weighs as 5.3.0.0",
         {5, 2, 10, 0, 1},
         VersionDecision::Proceed,
         banner("  API Library Version = 5.2.10 (unicode)\r\n")},
        {"nothing filled in", {0, 0, 0, 0, 0}, VersionDecision::TooOld, refusal("0.0.0.0")},
        {"3.1.5 with sublevel 50000", {3, 1, 5, 50000, 1}, VersionDecision::BelowLevel, kBox},
        {"3.1.6 with sublevel 50000, empty suffix",
         {3, 1, 6, 50000, 1},
         VersionDecision::Proceed,
         banner("  API Library Version = 3.1.6 \r\n")},
        {"4.1.1 with sublevel 11900, empty suffix",
         {4, 1, 1, 11900, 1},
         VersionDecision::Proceed,
         banner("  API Library Version = 4.1.1 \r\n")},
        {"4.1.2 shows the suffix",
         {4, 1, 2, 11800, 0},
         VersionDecision::Proceed,
         banner("  API Library Version = 4.1.2          \r\n")},
        {"largest parts",
         {65535, 65535, 65535, 65535, 1},
         VersionDecision::Proceed,
         banner("  API Library Version = 65535.65535.65535 (unicode)\r\n")},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset only so that it is defined; the lambda overwrites it before the checks read it.
        VersionDecision decision = VersionDecision::Proceed;
        std::string out = captureOutput([&](Output& console) {
            decision = versionDecision(c.version);
            printVersionDecision(console, c.version, decision);
            // A refusal is never followed by the banner, so the refusal cases expect the refusal
            // text alone.
            if (decision == VersionDecision::Proceed) {
                printBanner(console, c.version);
            }
        });
        EXPECT_EQ(decision, c.decision);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace nimbrel
