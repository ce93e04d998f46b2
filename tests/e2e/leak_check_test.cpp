// Leaks. In the sanitized build every end-to-end run is a leak check:
// runProgram turns leak detection on for the child whatever the settings
// say, and every case expects an empty standard error and its own status,
// which a leak report would break. The fault matrix covers the normal end
// and every failure path; the table here adds each way the command line and
// the version gate stop a run. The first cases make sure the check has
// teeth: the program carries the sanitizer runtime with leak detection on,
// and a leaking child does fail a case.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)

// The value that the sanitizer runtime's flag listing (help=1) shows for `flag`.
std::string flagValue(const std::string& listing, const std::string& flag) {
    const std::size_t entry = listing.find("\t" + flag + "\n");
    const std::string marker = "(Current Value: ";
    const std::size_t value = listing.find(marker, entry);
    if (entry == std::string::npos || value == std::string::npos) {
        return "(not listed)";
    }
    const std::size_t start = value + marker.size();
    return listing.substr(start, listing.find(')', start) - start);
}

TEST(LeakCheckTest, TheProgramRunsWithLeakDetectionOn) {
    ScratchDir dir;
    // Settings that would switch the check off, and a request for the
    // runtime's flags with their values; with no argument the program only
    // prints its usage text.
    RunResult run = runProgram(
        {}, {.workDir = dir.path(),
             .environment = {"ASAN_OPTIONS=detect_leaks=0:leak_check_at_exit=0:help=1"}});
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.starts_with("Available flags for AddressSanitizer:\n")) << run.err;
    EXPECT_EQ(flagValue(run.err, "detect_leaks"), "true");
    EXPECT_EQ(flagValue(run.err, "leak_check_at_exit"), "true");
}

// Leaks on purpose when run as the canary below; skipped otherwise.
void* volatile gLost = nullptr;

TEST(LeakCheckTest, LeakingChild) {
    if (std::getenv("NIMBREL_LEAK_CANARY") == nullptr) {
        GTEST_SKIP() << "runs only as the canary of LeakInAChildFailsTheCase";
    }
    gLost = std::malloc(4096);
    ASSERT_NE(gLost, nullptr);
    gLost = nullptr;
}

TEST(LeakCheckTest, LeakInAChildFailsTheCase) {
    ScratchDir dir;
    RunResult run = runProgram({"--gtest_filter=LeakCheckTest.LeakingChild"},
                               {.workDir = dir.path(),
                                .environment = {"NIMBREL_LEAK_CANARY=1"},
                                .program = fs::read_symlink("/proc/self/exe")});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
        << run.err;
}

#else

TEST(LeakCheckTest, SanitizedBuildOnly) {
    GTEST_SKIP() << "leaks are looked for in the sanitized build";
}

#endif

// Each stop before the query run: every complaint of the command line and
// every refusal of the version gate.
// A stop of the table: a complaint of the command line makes no library
// call, a refusal of the version gate only the version query.
RunCase stopCase(std::string name, std::string server, std::vector<std::string> args,
                 Calls calls = {}) {
    return {.name = std::move(name),
            .server = std::move(server),
            .args = std::move(args),
            .status = 255,
            .calls = std::move(calls),
            .folder = Listing{}};
}

const std::string kServer = "admin id=boss password=s3cret\nnode name=leaknode\n";
const std::string kLong65(65, 'l');

const Calls kVersionQuery = {"hvnGetLibraryVersion"};

class LeakFreeStopTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(LeakFreeStopTest, EndsCleanlyWithStatus255) {
    ScratchDir dir;
    const RunResult run = runCase(GetParam(), dir.path());
    expectCase(GetParam(), run, dir.path());
    EXPECT_FALSE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeakFreeStopTest,
    ::testing::Values(
        stopCase("NoArgument", kServer, {}),
        stopCase("TooFew", kServer, {"leaknode", "boss", "s3cret", "y"}),
        stopCase("TooMany", kServer, {"leaknode", "boss", "s3cret", "y", "*", "more"}),
        stopCase("NodeNameTooLong", kServer, {kLong65, "boss", "s3cret", "y", "*"}),
        stopCase("AdminIdTooLong", kServer, {"leaknode", kLong65, "s3cret", "y", "*"}),
        stopCase("PasswordTooLong", kServer, {"leaknode", "boss", kLong65, "y", "*"}),
        stopCase("BadVerboseFlag", kServer, {"leaknode", "boss", "s3cret", "yes", "*"}),
        stopCase("FileSpaceNameTooLong", kServer,
                 {"leaknode", "boss", "s3cret", "n", std::string(1025, 'f')}),
        stopCase("EveryComplaint", kServer,
                 {kLong65, kLong65, kLong65, "x", std::string(1025, 'f'), "more"}),
        stopCase("LibraryTooOld", "library version=5.2.9.9\n" + kServer,
                 {"leaknode", "boss", "s3cret", "y", "*"}, kVersionQuery),
        stopCase("LibraryFillsInNothing", "library version=none\n" + kServer,
                 {"leaknode", "boss", "s3cret", "y", "*"}, kVersionQuery),
        stopCase("LibraryBelowLevel", "library version=3.1.5.0\n" + kServer,
                 {"leaknode", "boss", "s3cret", "n", "*"}, kVersionQuery)),
    CaseName());

}  // namespace
}  // namespace nimbrel::testing
