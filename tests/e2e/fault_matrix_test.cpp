// The fault matrix: every library call site of a run, answered with each
// code that matters there, in brief and in verbose mode. What must come out
// is read off the transcript of a clean run of the case's server, written by
// hand call by call: a case that fails is that transcript cut at the failing
// call, followed by the site's message, the failure path's calls and, in
// verbose mode, the closing summary. The stand-in's `fail` directive is
// placed on the call that the case aims at; the program then runs against
// that server and must match all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/expected.h"
#include "support/messages.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

// ---------------------------------------------------------------------------
// The server: node "matrix" with four file spaces. /fsA and /fsC are fixed;
// /home is of another type and never scanned; /fsB, the second listed file
// space, is where the scan faults are placed, so that a full /fsA comes
// before each of them and /fsC after.

struct FileSpaceSpec {
    std::string name;
    std::string keys;  // type and Unicode flag in the inventory
    std::vector<std::string> backups;
    std::vector<std::string> archives;
    int backupEnd = 121;
    int archiveEnd = 121;
};

const FileSpaceSpec kFsA = {
    "/fsA",
    "type=API:ONE unicode=1",
    {"hl=/a ll=/a1 idhi=0 idlo=1 state=1 sizehi=0 sizelo=10 comp=1 enc=4"},
    {"hl=/a ll=/a2 idhi=0 idlo=2 sizehi=0 sizelo=20 comp=2 enc=4"},
};

const FileSpaceSpec kHome = {"/home", "type=UNIX unicode=1", {"hl=/h ll=/h1 enc=4"}, {}};

// Three replies of each kind: DES-56, AES-128 alone (passed over), and
// DES-56 with the AES-128 bit as well.
const FileSpaceSpec kFsB = {
    "/fsB",
    "type=API:TWO unicode=0",
    {"hl=/b ll=/b1 idhi=0 idlo=11 state=1 sizehi=0 sizelo=100 comp=1 enc=4",
     "hl=/b ll=/b2 idhi=0 idlo=12 state=1 sizehi=0 sizelo=1 comp=1 enc=8",
     "hl=/b ll=/b3 idhi=-1 idlo=13 state=2 sizehi=1 sizelo=-5 comp=0 enc=12"},
    {"hl=/r ll=/r1 idhi=0 idlo=21 sizehi=0 sizelo=200 comp=2 enc=4",
     "hl=/r ll=/r2 idhi=0 idlo=22 sizehi=0 sizelo=2 comp=1 enc=0",
     "hl=/r ll=/r3 idhi=2 idlo=-23 sizehi=-1 sizelo=300 comp=3 enc=0x0C"},
};

const FileSpaceSpec kFsC = {
    "/fsC", "type=API: unicode=7", {"hl=/c ll=/c1 idhi=0 idlo=31 enc=0"}, {}};

const char* const kNode = "matrix";
const std::int16_t kFaultCode = 4711;

struct ServerSpec {
    int fsEnd = 121;
    std::vector<FileSpaceSpec> fileSpaces = {kFsA, kHome, kFsB, kFsC};
};

std::string inventoryOf(const ServerSpec& server) {
    std::string text = "admin id=boss password=s3cret\nnode name=" + std::string(kNode) +
                       " fs-end=" + std::to_string(server.fsEnd) + "\n";
    for (const FileSpaceSpec& fs : server.fileSpaces) {
        text += "filespace name=" + fs.name + " " + fs.keys +
                " backup-end=" + std::to_string(fs.backupEnd) +
                " archive-end=" + std::to_string(fs.archiveEnd) + "\n";
        for (const std::string& object : fs.backups) {
            text += "backup " + object + "\n";
        }
        for (const std::string& object : fs.archives) {
            text += "archive " + object + "\n";
        }
    }
    return text + "text rc=" + std::to_string(kFaultCode) +
           " text=\"injected fault \\u00e9\\u0394\"\n";
}

// The texts the stand-in gives for the codes that a failure message shows.
// The injected fault's text ends with a character beyond Latin-1, which the
// console shows as "?".
std::string textOf(int rc) {
    static const std::map<int, std::string> texts = {
        {kFaultCode, "injected fault \xe9?"},
        {0, "HVNSIM: success"},
        {2, "HVNSIM: query finished"},
        {9014, "HVNSIM: a query is already open on this session"},
    };
    auto found = texts.find(rc);
    if (found == texts.end()) {
        ADD_FAILURE() << "no text written down for " << rc;
        return "";
    }
    return found->second;
}

// ---------------------------------------------------------------------------
// Clean runs, call by call.

/// One library call of a clean run, and what the run puts out after it.
struct Step {
    std::string label;            ///< the call site that a case may aim at; empty: none
    std::string call;             ///< the trace line up to its answer
    int answer;                   ///< the stand-in's answer
    std::string brief = {};       ///< console bytes that follow in brief mode
    std::string verbose = {};     ///< console bytes that follow in verbose mode
    std::string backupRows = {};  ///< detail file bytes that follow (verbose mode)
    std::string archiveRows = {};
    std::string failedCall = {};  ///< the trace line up to its answer when the call fails, if other
};

using Transcript = std::vector<Step>;

Transcript operator+(Transcript first, const Transcript& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const std::string kNext = "hvnGetNextQObj handle=1";
const std::string kEnd = "hvnEndQuery handle=1";
const std::string kRowFsA = "/fsA                      API:ONE              YES\r\n";
const std::string kRowFsB = "/fsB                      API:TWO              NO\r\n";
const std::string kRowFsC = "/fsC                      API:                 YES\r\n";
// What a run puts out before the scans of a file space: in brief mode, and
// in verbose mode.
const std::string kLeadIn = "\r\n";
std::string verboseLeadIn(const std::string& fsName) {
    return "\r\n" + fileSpaceHeading(fsName);
}

const Transcript kSignOn = {
    {"", "hvnGetLibraryVersion", 0, kBanner, kBanner},
    {"SetUp", "hvnSetUp mtFlag=1", 0},
    {"InitEx", "hvnInitEx node=matrix admin=boss handle=1", 0, "", "", "", "",
     "hvnInitEx node=matrix admin=boss handle=0"},
};

Step fileSpaceQuery(const std::string& pattern) {
    return {"FsBegin", "hvnBeginQuery handle=1 type=3 pattern=" + pattern, 0, kTableHead,
            kTableHead};
}

// The end of the file space query: a brief run closes the table, a verbose
// run opens the detail files; then the first file space's lead-in, if any.
Step fileSpaceQueryEnd(const std::string& firstFs) {
    return {"FsEnd",
            kEnd,
            0,
            "\r\n\r\n" + (firstFs.empty() ? "" : kLeadIn),
            firstFs.empty() ? "" : verboseLeadIn(firstFs),
            kBackupHeader,
            kArchiveHeader};
}

// /fsA: one DES-56 object of each kind. The end of its archive query comes
// with the lead-in of the next file space.
const Transcript kScanOfFsA = {
    {"FirstScanBegin", "hvnBeginQuery handle=1 type=1 fs=/fsA", 0, "", kBackupScanHeading},
    {"", kNext, 2200, "",
     "/a              /a1             0 1 DES_56BIT    YES     0 10         A\r\n",
     "/fsA\t/a\t/a1\t0\t1\tDES_56BIT\tYES\t0\t10\tA\r\n"},
    {"", kNext, 121, backupTotalsBlock("/fsA", 1), backupTotalsBlock("/fsA", 1)},
    {"", kEnd, 0},
    {"", "hvnBeginQuery handle=1 type=0 fs=/fsA", 0, "", kArchiveScanHeading},
    {"", kNext, 2200, "",
     "/a              /a2             0 2 DES_56BIT    NO     0 20         \r\n", "",
     "/fsA\t/a\t/a2\t0\t2\tDES_56BIT\tNO\t0\t20\r\n"},
    {"", kNext, 121, archiveTotalsBlock("/fsA", 1), archiveTotalsBlock("/fsA", 1)},
};

// Of the first N objects of /fsB of each kind, so many are DES-56: the
// second object is not.
const long kCountedAmongFirst[] = {0, 1, 1, 2};

// /fsB's backup query with the first `replies` of its three objects, its
// loop ended with `end`.
Transcript backupsOfFsB(int replies = 3, int end = 121) {
    const std::string totals = backupTotalsBlock("/fsB", kCountedAmongFirst[replies]);
    const Transcript objects = {
        {"BackupReply0", kNext, 2200, "",
         "/b              /b1             0 11 DES_56BIT    YES     0 100        A\r\n",
         "/fsB\t/b\t/b1\t0\t11\tDES_56BIT\tYES\t0\t100\tA\r\n"},
        {"BackupReply1", kNext, 2200},
        {"BackupReply2", kNext, 2200, "",
         "/b              /b3             -1 13 AES_128BIT   UNKNOWN     1 -5         I\r\n",
         "/fsB\t/b\t/b3\t-1\t13\tAES_128BIT\tUNKNOWN\t1\t-5\tI\r\n"},
    };
    return Transcript{{"BackupBegin", "hvnBeginQuery handle=1 type=1 fs=/fsB", 0, "",
                       kBackupScanHeading}} +
           Transcript(objects.begin(), objects.begin() + replies) +
           Transcript{{"BackupReply" + std::to_string(replies), kNext, end, totals, totals},
                      {"BackupEnd", kEnd, 0}};
}

// /fsB's archive query in the same way; its end comes with /fsC's lead-in.
Transcript archivesOfFsB(int replies = 3, int end = 121) {
    const std::string totals = archiveTotalsBlock("/fsB", kCountedAmongFirst[replies]);
    const Transcript objects = {
        {"ArchiveReply0", kNext, 2200, "",
         "/r              /r1             0 21 DES_56BIT    NO     0 200        \r\n", "",
         "/fsB\t/r\t/r1\t0\t21\tDES_56BIT\tNO\t0\t200\r\n"},
        {"ArchiveReply1", kNext, 2200},
        {"ArchiveReply2", kNext, 2200, "",
         "/r              /r3             2 -23 AES_128BIT   UNKNOWN     -1 300        \r\n", "",
         "/fsB\t/r\t/r3\t2\t-23\tAES_128BIT\tUNKNOWN\t-1\t300\r\n"},
    };
    return Transcript{{"ArchiveBegin", "hvnBeginQuery handle=1 type=0 fs=/fsB", 0, "",
                       kArchiveScanHeading}} +
           Transcript(objects.begin(), objects.begin() + replies) +
           Transcript{{"ArchiveReply" + std::to_string(replies), kNext, end, totals, totals},
                      {"ArchiveEnd", kEnd, 0, kLeadIn, verboseLeadIn("/fsC")}};
}

// /fsC: a backup object that is not DES-56, no archive object.
const Transcript kScanOfFsC = {
    {"", "hvnBeginQuery handle=1 type=1 fs=/fsC", 0, "", kBackupScanHeading},
    {"", kNext, 2200},
    {"", kNext, 121, backupTotalsBlock("/fsC", 0), backupTotalsBlock("/fsC", 0)},
    {"", kEnd, 0},
    {"", "hvnBeginQuery handle=1 type=0 fs=/fsC", 0, "", kArchiveScanHeading},
    {"", kNext, 121, archiveTotalsBlock("/fsC", 0), archiveTotalsBlock("/fsC", 0)},
    {"", kEnd, 0},
};

const Transcript kSignOff = {
    {"Terminate", "hvnTerminate handle=1", 0, "", closingSummary(kNode)},
    {"TearDown", "hvnTearDown mtFlag=1", 0},
};

/// The run over all four file spaces, the loops ending with the codes given
/// and /fsB's scans as given.
Transcript allFileSpaces(int fsEnd, const Transcript& fsBBackups, const Transcript& fsBArchives) {
    return kSignOn +
           Transcript{fileSpaceQuery("*"),
                      {"FsReply0", kNext, 2200, kRowFsA, kRowFsA},
                      {"FsReply1", kNext, 2200},
                      {"FsReply2", kNext, 2200, kRowFsB, kRowFsB},
                      {"FsReply3", kNext, 2200, kRowFsC, kRowFsC},
                      {"FsReply4", kNext, fsEnd},
                      fileSpaceQueryEnd("/fsA")} +
           kScanOfFsA + Transcript{{"", kEnd, 0, kLeadIn, verboseLeadIn("/fsB")}} + fsBBackups +
           fsBArchives + kScanOfFsC + kSignOff;
}

/// The server as it stands: every loop ends with 121.
Transcript fullRun() {
    return allFileSpaces(121, backupsOfFsB(), archivesOfFsB());
}

/// The pattern "/none": no file space, the loop ended with `end`.
Transcript noFileSpace(int end) {
    return kSignOn +
           Transcript{fileSpaceQuery("/none"), {"FsReply0", kNext, end}, fileSpaceQueryEnd("")} +
           kSignOff;
}

/// The pattern "/fsA": that file space alone, the loop ended with `end`.
Transcript onlyFsA(int end) {
    return kSignOn +
           Transcript{fileSpaceQuery("/fsA"),
                      {"FsReply0", kNext, 2200, kRowFsA, kRowFsA},
                      {"FsReply1", kNext, end},
                      fileSpaceQueryEnd("/fsA")} +
           kScanOfFsA + Transcript{{"", kEnd, 0}} + kSignOff;
}

// ---------------------------------------------------------------------------
// Failure paths: the calls after the failed call (its text asked for first)
// and whether a verbose run still prints its closing summary.

struct FailurePath {
    int handle;  ///< the session that the text call names
    std::vector<std::string> after;
    bool summary;
};

const FailurePath kAtSetUp = {0, {"hvnTearDown mtFlag=1 rc=9002"}, false};
const FailurePath kAtSignOn = {
    0, {"hvnTerminate handle=0 rc=9013", "hvnTearDown mtFlag=1 rc=0"}, true};
const FailurePath kInQueries = {
    1, {"hvnTerminate handle=1 rc=0", "hvnTearDown mtFlag=1 rc=0"}, true};
const FailurePath kAtSignOff = {1, {"hvnTearDown mtFlag=1 rc=0"}, true};

// ---------------------------------------------------------------------------
// The table: call sites, and the answers that matter at each.

/// A site of the table. A single call is answered with the fault code; a
/// reply loop is made to fail in place of reply N, or to end with a code
/// from the inventory after exactly N replies.
struct SiteRow {
    const char* name;
    const char* label;         ///< the step aimed at, or the prefix of "…N" for a loop
    std::vector<int> replies;  ///< empty: a single call
    std::string message;       ///< what the program says when the run fails here
    const FailurePath* path;   ///< nullptr: a fault here is not reported
    int refusedEnd = -1;       ///< the end code that the program takes for a failed loop
    const char* failsAt = "";  ///< the call that then fails, when it is not the one aimed at
    int failAnswer = 0;        ///< and its answer
};

const SiteRow kSites[] = {
    {"NoFault", "", {}, {}, nullptr},
    {"SetUp", "SetUp", {}, kSetUpFailed, &kAtSetUp},
    {"InitEx", "InitEx", {}, kSignOnFailed, &kAtSignOn},
    {"FsBegin", "FsBegin", {}, kFileSpaceQueryFailed, &kInQueries},
    {"FsReplies", "FsReply", {0, 1, 4}, kFileSpaceQueryFailed, &kInQueries, 2},
    // Not reported; the stand-in keeps the query open and refuses the
    // first scan's query.
    {"FsEnd", "FsEnd", {}, kQueryBeginFailed, &kInQueries, -1, "FirstScanBegin", 9014},
    {"BackupBegin", "BackupBegin", {}, kQueryBeginFailed, &kInQueries},
    {"BackupReplies", "BackupReply", {0, 1, 3}, kBackupReplyFailed, &kInQueries, 0},
    {"BackupEnd", "BackupEnd", {}, kBackupEndFailed, &kInQueries},
    {"ArchiveBegin", "ArchiveBegin", {}, kQueryBeginFailed, &kInQueries},
    {"ArchiveReplies", "ArchiveReply", {0, 1, 3}, kArchiveReplyFailed, &kInQueries, 0},
    {"ArchiveEnd", "ArchiveEnd", {}, kArchiveEndFailed, &kInQueries},
    {"Terminate", "Terminate", {}, kSignOffFailed, &kAtSignOff},
    {"TearDown", "TearDown", {}, {}, nullptr},
};

const struct {
    const char* name;
    int end;  ///< -1: the loop fails in place of a reply
} kLoopAnswers[] = {{"Fails", -1}, {"Ends0", 0}, {"Ends2", 2}, {"Ends121", 121}};

/// The server of a loop case, its file space pattern and its clean run: a
/// loop that is to end with an end code after exactly N replies gets N
/// replies and that end code; a loop that is to fail keeps all its replies.
struct Shape {
    ServerSpec server;
    std::string pattern = "*";
    Transcript run = fullRun();
};

Shape shapeOf(const SiteRow& row, int replies, int end) {
    Shape shape;
    if (end < 0) {
        return shape;
    }
    const std::string loop = row.label;
    FileSpaceSpec& fsB = shape.server.fileSpaces[2];
    if (loop == "FsReply") {
        shape.server.fsEnd = end;
        shape.pattern = replies == 0 ? "/none" : replies == 1 ? "/fsA" : "*";
        shape.run = replies == 0   ? noFileSpace(end)
                    : replies == 1 ? onlyFsA(end)
                                   : allFileSpaces(end, backupsOfFsB(), archivesOfFsB());
    } else if (loop == "BackupReply") {
        fsB.backups.resize(static_cast<std::size_t>(replies));
        fsB.backupEnd = end;
        shape.run = allFileSpaces(121, backupsOfFsB(replies, end), archivesOfFsB());
    } else {
        fsB.archives.resize(static_cast<std::size_t>(replies));
        fsB.archiveEnd = end;
        shape.run = allFileSpaces(121, backupsOfFsB(), archivesOfFsB(replies, end));
    }
    return shape;
}

/// Where a case aims its fault and where its run gives up, by step label
/// (empty: nowhere), and the answer of the call it gives up at (-1: the
/// answer that the step then has).
struct Cut {
    std::string aimedAt;
    std::string failsAt;
    int failAnswer = -1;
};

/// A case: the clean run of its server, with the fault code in place of
/// the aimed step's answer, cut at the step where the run gives up; then
/// the site's message, the failure path and the closing summary.
RunCase cutCase(const std::string& name, bool verbose, const Shape& shape, const SiteRow& row,
                const Cut& cut) {
    std::string console;
    std::string backupFile;
    std::string archiveFile;
    std::string directive;
    std::vector<std::string> trace;
    std::map<std::string, int> calls;  // per operation, over the process, as the stand-in counts
    int failedWith = 0;
    bool failed = false;
    for (const Step& step : shape.run) {
        const std::string op = step.call.substr(0, step.call.find(' '));
        const int call = ++calls[op];
        int answer = step.answer;
        if (!cut.aimedAt.empty() && step.label == cut.aimedAt) {
            answer = kFaultCode;
            directive = "fail op=" + op + " call=" + std::to_string(call) +
                        " rc=" + std::to_string(kFaultCode) + "\n";
        }
        if (!cut.failsAt.empty() && step.label == cut.failsAt) {
            failedWith = cut.failAnswer < 0 ? answer : cut.failAnswer;
            failed = true;
            trace.push_back((step.failedCall.empty() ? step.call : step.failedCall) +
                            " rc=" + std::to_string(failedWith));
            break;
        }
        trace.push_back(step.call + " rc=" + std::to_string(answer));
        console += verbose ? step.verbose : step.brief;
        if (verbose) {
            backupFile += step.backupRows;
            archiveFile += step.archiveRows;
        }
    }
    if (directive.empty() != cut.aimedAt.empty() || failed == cut.failsAt.empty()) {
        throw std::logic_error(name + ": the clean run has no step " + cut.aimedAt + cut.failsAt);
    }
    if (failed) {
        console += row.message + textOf(failedWith) + "\r\n";
        trace.push_back("hvnReturnCodeText handle=" + std::to_string(row.path->handle) +
                        " code=" + std::to_string(failedWith) + " rc=0");
        trace.insert(trace.end(), row.path->after.begin(), row.path->after.end());
        if (verbose && row.path->summary) {
            // The files are named once they were opened, with their header rows.
            console += closingSummary(backupFile.empty() ? nullptr : kNode);
        }
    }
    return {.name = name,
            .server = inventoryOf(shape.server) + directive,
            .args = {kNode, "boss", "s3cret", verbose ? "y" : "n", shape.pattern},
            .console = console,
            .status = failed ? 1 : 0,
            .calls = traceOperations(trace),
            .trace = trace,
            .folder = detailFiles(kNode, backupFile, archiveFile)};
}

// The cut of a single call's case: the call fails with the fault code, or
// the run gives up at the later call that the row names.
Cut singleCallCut(const SiteRow& row) {
    if (row.path == nullptr) {
        return {row.label, ""};
    }
    if (*row.failsAt != '\0') {
        return {row.label, row.failsAt, row.failAnswer};
    }
    return {row.label, row.label};
}

// The cut of a loop's case: failing in place of reply N, or ending after N
// replies with a code that the program takes for a failure or not.
Cut loopCut(const SiteRow& row, int replies, int end) {
    const std::string step = row.label + std::to_string(replies);
    if (end < 0) {
        return {step, step};
    }
    return {"", end == row.refusedEnd ? step : ""};
}

std::vector<RunCase> matrix() {
    std::vector<RunCase> cases;
    for (bool verbose : {false, true}) {
        const std::string mode = verbose ? "Verbose" : "Brief";
        for (const SiteRow& row : kSites) {
            if (row.replies.empty()) {
                const std::string what = *row.label == '\0' ? "" : "_Fails";
                cases.push_back(cutCase(row.name + what + "_" + mode, verbose, Shape{}, row,
                                        singleCallCut(row)));
                continue;
            }
            for (const auto& answer : kLoopAnswers) {
                for (int replies : row.replies) {
                    cases.push_back(cutCase(std::string(row.name) + "_" + answer.name + "After" +
                                                std::to_string(replies) + "_" + mode,
                                            verbose, shapeOf(row, replies, answer.end), row,
                                            loopCut(row, replies, answer.end)));
                }
            }
        }
    }
    return cases;
}

class FaultMatrixTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FaultMatrixTest, ConsoleFilesCallsAndStatus) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrixTest, ::testing::ValuesIn(matrix()), CaseName());
INSTANTIATE_TEST_SUITE_P(WineCases, FaultMatrixTest, ::testing::ValuesIn(windowsCases(matrix())),
                         CaseName());

}  // namespace
}  // namespace nimbrel::testing
