// Start-up, version gate and the library's own refusal of a sign-on, end to
// end: the bytes on the console, the library calls that followed and the
// exit status. A failure injected at each call is the fault matrix's.
#include <gtest/gtest.h>

#include "support/expected.h"
#include "support/messages.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// A node with no file space, so that a run goes straight from sign-on to sign-off.
const std::string kServer =
    "admin id=boss password=s3cret\n"
    "node name=emptynode\n";

// The two argument lists differ only in the fourth argument, "n" or "y", which chooses whether the
// run prints its closing summary and, on a clean run, writes the detail files.
const std::vector<std::string> kBrief = {"emptynode", "boss", "s3cret", "n", "*"};
const std::vector<std::string> kVerbose = {"emptynode", "boss", "s3cret", "y", "*"};

const std::string kRefusal5299 =
    "The Halvorn API library Version = 5.2.9.9 is at a lower version\r\n"
    "than the application version = 5.3.0.0.\r\n"
    "Please upgrade the API accordingly.\r\n";
const std::string kRefusal0000 =
    "The Halvorn API library Version = 0.0.0.0 is at a lower version\r\n"
    "than the application version = 5.3.0.0.\r\n"
    "Please upgrade the API accordingly.\r\n";
const std::string kLevelBox =
    "\r\n***********************************************************\r\n"
    "The Halvorn API library is lower than 3.1.6 \r\n"
    "(multithreaded API)                                        \r\n"
    "Install the current level.                                 \r\n"
    "***********************************************************\r\n";

// The sign-on failure text follows kSignOnFailed on the console, with a CRLF appended by each
// case.
const std::string kWrongPasswordText =
    "HVNSIM: sign-on refused: wrong administrator ID or password";
const std::string kUnknownNodeText = "HVNSIM: sign-on refused: unknown node name";

// When hvnInitEx fails, the run still asks for the return code text and then terminates and tears
// down.
const Calls kSignOnFailedCalls = {"hvnGetLibraryVersion", "hvnSetUp",     "hvnInitEx",
                                  "hvnReturnCodeText",    "hvnTerminate", "hvnTearDown"};
// With no file space, one hvnGetNextQObj ends the single query before sign-off.
const Calls kEmptyRunCalls = {"hvnGetLibraryVersion", "hvnSetUp",       "hvnInitEx",
                              "hvnBeginQuery",        "hvnGetNextQObj", "hvnEndQuery",
                              "hvnTerminate",         "hvnTearDown"};

// The folder of a run that leaves the two detail files: their header rows only.
const Listing kHeadersOnly = detailFiles("emptynode", kBackupHeader, kArchiveHeader);

// Each RunCase becomes one test, so every case is checked the same way.
class StartupTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(StartupTest, BytesCallsAndStatus) {
    // A fresh folder for each case lets a case expect an empty Listing, or exactly the two
    // header-only detail files.
    ScratchDir dir;
    const RunResult run = runCase(GetParam(), dir.path());
    // Checks the case's expected console bytes, exit status, library calls and folder listing
    // against this run.
    expectCase(GetParam(), run, dir.path());
    // Every trace line is searched, including those of runs refused before sign-on.
    for (const std::string& line : run.trace) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << "the trace shows the password";
    }
}

// Argument errors exit 255 before any library call. A refused sign-on exits 1. Only a verbose
// clean run leaves detail files.
const std::vector<RunCase> kStartupCases = {
    RunCase{.name = "NoArgument",
            .server = kServer,
            .console = kUsage,
            .status = 255,
            .folder = Listing{}},
    RunCase{.name = "TooFewArguments",
            .server = kServer,
            .args = {"a", "b", "c", "y"},
            .console = kTooFewArguments + "\r\n" + kUsage,
            .status = 255,
            .folder = Listing{}},
    RunCase{.name = "TooManyArgumentsAndBadFlag",
            .server = kServer,
            .args = {std::string(65, 'n'), "b", "c", "x", "*", "extra"},
            .console = kTooManyArguments + "\r\n" + kNodeNameTooLong + kBadVerboseFlag + kUsage,
            .status = 255,
            .folder = Listing{}},
    RunCase{.name = "LibraryTooOld",
            .server = "library version=5.2.9.9 unicode=1\n" + kServer,
            .args = kVerbose,
            .console = kRefusal5299,
            .status = 255,
            .calls = {"hvnGetLibraryVersion"},
            .folder = Listing{}},
    RunCase{.name = "LibraryFillsInNothing",
            .server = "library version=none\n" + kServer,
            .args = kVerbose,
            .console = kRefusal0000,
            .status = 255,
            .calls = {"hvnGetLibraryVersion"},
            .folder = Listing{}},
    RunCase{.name = "LibraryBelowLevel",
            .server = "library version=3.1.5.50000 unicode=1\n" + kServer,
            .args = kVerbose,
            .console = kLevelBox,
            .status = 255,
            .calls = {"hvnGetLibraryVersion"},
            .folder = Listing{}},
    RunCase{.name = "WrongPasswordBrief",
            .server = kServer,
            .args = {"emptynode", "boss", "wrong", "n", "*"},
            .console = kBanner + kSignOnFailed + kWrongPasswordText + "\r\n",
            .status = 1,
            .calls = kSignOnFailedCalls,
            .folder = Listing{}},
    RunCase{
        .name = "WrongPasswordVerbose",
        .server = kServer,
        .args = {"emptynode", "boss", "wrong", "y", "*"},
        .console = kBanner + kSignOnFailed + kWrongPasswordText + "\r\n" + closingSummary(nullptr),
        .status = 1,
        .calls = kSignOnFailedCalls,
        .folder = Listing{}},
    RunCase{.name = "UnknownNodeBrief",
            .server = kServer,
            .args = {"othernode", "boss", "s3cret", "n", "*"},
            .console = kBanner + kSignOnFailed + kUnknownNodeText + "\r\n",
            .status = 1,
            .calls = kSignOnFailedCalls,
            .folder = Listing{}},
    RunCase{
        .name = "UnknownNodeVerbose",
        .server = kServer,
        .args = {"othernode", "boss", "s3cret", "y", "*"},
        .console = kBanner + kSignOnFailed + kUnknownNodeText + "\r\n" + closingSummary(nullptr),
        .status = 1,
        .calls = kSignOnFailedCalls,
        .folder = Listing{}},
    RunCase{.name = "CleanRunBrief",
            .server = kServer,
            .args = kBrief,
            .console = kBanner + kTableHead + "\r\n\r\n",
            .calls = kEmptyRunCalls,
            .folder = Listing{}},
    RunCase{.name = "CleanRunVerbose",
            .server = kServer,
            .args = kVerbose,
            .console = kBanner + kTableHead + closingSummary("emptynode"),
            .calls = kEmptyRunCalls,
            .folder = kHeadersOnly}};

// The same case list runs twice: once here, and once as windowsCases rewrites it.
INSTANTIATE_TEST_SUITE_P(Cases, StartupTest, ::testing::ValuesIn(kStartupCases), CaseName());
INSTANTIATE_TEST_SUITE_P(WineCases, StartupTest, ::testing::ValuesIn(windowsCases(kStartupCases)),
                         CaseName());

}  // namespace
}  // namespace nimbrel::testing
