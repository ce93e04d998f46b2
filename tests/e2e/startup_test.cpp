// Start-up, version gate, set-up, sign-on and sign-off, end to end: the
// bytes on the console, the library calls that followed and the exit status.
#include <gtest/gtest.h>

#include "support/expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// A node with no file space, so that a run goes straight from sign-on to sign-off.
const std::string kServer =
    "admin id=boss password=s3cret\n"
    "node name=emptynode\n";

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

const std::string kWrongPasswordText =
    "HVNSIM: sign-on refused: wrong administrator ID or password";
const std::string kUnknownNodeText = "HVNSIM: sign-on refused: unknown node name";

const Calls kSetUpFailedCalls = {"hvnGetLibraryVersion", "hvnSetUp", "hvnReturnCodeText",
                                 "hvnTearDown"};
const Calls kSignOnFailedCalls = {"hvnGetLibraryVersion", "hvnSetUp",     "hvnInitEx",
                                  "hvnReturnCodeText",    "hvnTerminate", "hvnTearDown"};
const Calls kEmptyRunCalls = {"hvnGetLibraryVersion", "hvnSetUp",       "hvnInitEx",
                              "hvnBeginQuery",        "hvnGetNextQObj", "hvnEndQuery",
                              "hvnTerminate",         "hvnTearDown"};
const Calls kSignOffFailedCalls = {"hvnGetLibraryVersion", "hvnSetUp",          "hvnInitEx",
                                   "hvnBeginQuery",        "hvnGetNextQObj",    "hvnEndQuery",
                                   "hvnTerminate",         "hvnReturnCodeText", "hvnTearDown"};

// A run of the table; the two detail files, when the run leaves them,
// hold their header rows only.
RunCase startupCase(std::string name, std::string server, std::vector<std::string> args,
                    std::string expected, int status, Calls calls, bool withFiles) {
    return {
        .name = std::move(name),
        .server = std::move(server),
        .args = std::move(args),
        .console = std::move(expected),
        .status = status,
        .calls = std::move(calls),
        .folder = withFiles ? detailFiles("emptynode", kBackupHeader, kArchiveHeader) : Listing{}};
}

class StartupTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(StartupTest, BytesCallsAndStatus) {
    ScratchDir dir;
    const RunResult run = runCase(GetParam(), dir.path());
    expectCase(GetParam(), run, dir.path());
    for (const std::string& line : run.trace) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << "the trace shows the password";
    }
}

const std::string kSetUpFails = kServer +
                                "fail op=hvnSetUp call=1 rc=4711\n"
                                "text rc=4711 text=\"set-up refused \\u00e9\\u0394\"\n";
const std::string kSignOffFails = kServer +
                                  "fail op=hvnTerminate call=1 rc=4712\n"
                                  "text rc=4712 text=\"session lost\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTest,
    ::testing::Values(
        startupCase("NoArgument", kServer, {}, kUsage, 255, {}, false),
        startupCase("TooFewArguments", kServer, {"a", "b", "c", "y"},
                    "*** There are too few arguments.\r\n\r\n" + kUsage, 255, {}, false),
        startupCase("TooManyArgumentsAndBadFlag", kServer,
                    {std::string(65, 'n'), "b", "c", "x", "*", "extra"},
                    "*** There are too many arguments.\r\n\r\n"
                    "*** The node name cannot exceed 64 characters.\r\n"
                    "*** The verbose flag must be Y or N.\r\n" +
                        kUsage,
                    255, {}, false),
        startupCase("LibraryTooOld", "library version=5.2.9.9 unicode=1\n" + kServer, kVerbose,
                    kRefusal5299, 255, {"hvnGetLibraryVersion"}, false),
        startupCase("LibraryFillsInNothing", "library version=none\n" + kServer, kVerbose,
                    kRefusal0000, 255, {"hvnGetLibraryVersion"}, false),
        startupCase("LibraryBelowLevel", "library version=3.1.5.50000 unicode=1\n" + kServer,
                    kVerbose, kLevelBox, 255, {"hvnGetLibraryVersion"}, false),
        startupCase("SetUpFailsBrief", kSetUpFails, kBrief,
                    kBanner + "Error in hvnSetUp rcMsg=set-up refused \xe9?\r\n", 1,
                    kSetUpFailedCalls, false),
        startupCase("SetUpFailsVerbose", kSetUpFails, kVerbose,
                    kBanner + "Error in hvnSetUp rcMsg=set-up refused \xe9?\r\n", 1,
                    kSetUpFailedCalls, false),
        startupCase("WrongPasswordBrief", kServer, {"emptynode", "boss", "wrong", "n", "*"},
                    kBanner + "nimbrel error in hvnInitEx. rcMsg=" + kWrongPasswordText + "\r\n", 1,
                    kSignOnFailedCalls, false),
        startupCase("WrongPasswordVerbose", kServer, {"emptynode", "boss", "wrong", "y", "*"},
                    kBanner + "nimbrel error in hvnInitEx. rcMsg=" + kWrongPasswordText + "\r\n" +
                        closingSummary(nullptr),
                    1, kSignOnFailedCalls, false),
        startupCase("UnknownNodeBrief", kServer, {"othernode", "boss", "s3cret", "n", "*"},
                    kBanner + "nimbrel error in hvnInitEx. rcMsg=" + kUnknownNodeText + "\r\n", 1,
                    kSignOnFailedCalls, false),
        startupCase("UnknownNodeVerbose", kServer, {"othernode", "boss", "s3cret", "y", "*"},
                    kBanner + "nimbrel error in hvnInitEx. rcMsg=" + kUnknownNodeText + "\r\n" +
                        closingSummary(nullptr),
                    1, kSignOnFailedCalls, false),
        startupCase("SignOffFailsBrief", kSignOffFails, kBrief,
                    kBanner + kTableHead + "\r\n\r\n" +
                        "nimbrel error from hvnTerminate. rcMsg=session lost\r\n",
                    1, kSignOffFailedCalls, false),
        startupCase("SignOffFailsVerbose", kSignOffFails, kVerbose,
                    kBanner + kTableHead +
                        "nimbrel error from hvnTerminate. rcMsg=session lost\r\n" +
                        closingSummary("emptynode"),
                    1, kSignOffFailedCalls, true),
        startupCase("CleanRunBrief", kServer, kBrief, kBanner + kTableHead + "\r\n\r\n", 0,
                    kEmptyRunCalls, false),
        startupCase("CleanRunVerbose", kServer, kVerbose,
                    kBanner + kTableHead + closingSummary("emptynode"), 0, kEmptyRunCalls, true)),
    CaseName());

}  // namespace
}  // namespace nimbrel::testing
