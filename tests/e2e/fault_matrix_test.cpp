// The fault matrix: every library call site of a run, answered with each
// code that matters there, in brief and in verbose mode. One table of call
// sites generates all cases. For each case a walk through the documented run
// composes what must come out (console bytes from the fixed pieces, detail
// file rows, every library call with its answer, exit status) and places the
// stand-in's `fail` directive on the call that the case aims at; the program
// then runs against that server and must match all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/call_discipline.h"
#include "support/expected.h"
#include "support/program_run.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The server: node "matrix" with four file spaces. /fsA and /fsC are fixed;
// /home is of another type and never scanned; /fsB, the second listed file
// space, is where the scan faults are placed, so that a full /fsA comes
// before each of them and /fsC after.

/// One object: its inventory keys and, when it is DES-56, its object line
/// and detail row. `line` is empty for an object that is not counted.
struct ObjectSpec {
    std::string keys;
    std::string line;
    std::string row;
};

struct FileSpaceSpec {
    std::string name;
    std::string keys;      // type and Unicode flag in the inventory
    std::string tableRow;  // empty: the type does not begin with "API:"
    std::vector<ObjectSpec> backups;
    std::vector<ObjectSpec> archives;
    int backupEnd = 121;
    int archiveEnd = 121;
};

const FileSpaceSpec kFsA = {
    "/fsA",
    "type=API:ONE unicode=1",
    "/fsA                      API:ONE              YES\r\n",
    {{"hl=/a ll=/a1 idhi=0 idlo=1 state=1 sizehi=0 sizelo=10 comp=1 enc=4",
      "/a              /a1             0 1 DES_56BIT    YES     0 10         A\r\n",
      "/fsA\t/a\t/a1\t0\t1\tDES_56BIT\tYES\t0\t10\tA\r\n"}},
    {{"hl=/a ll=/a2 idhi=0 idlo=2 sizehi=0 sizelo=20 comp=2 enc=4",
      "/a              /a2             0 2 DES_56BIT    NO     0 20         \r\n",
      "/fsA\t/a\t/a2\t0\t2\tDES_56BIT\tNO\t0\t20\r\n"}},
};

const FileSpaceSpec kHome = {
    "/home", "type=UNIX unicode=1", "", {{"hl=/h ll=/h1 enc=4", "", ""}}, {}};

// Three replies of each kind: DES-56, AES-128 alone (passed over), and
// DES-56 with the AES-128 bit as well.
const std::vector<ObjectSpec> kBackupPool = {
    {"hl=/b ll=/b1 idhi=0 idlo=11 state=1 sizehi=0 sizelo=100 comp=1 enc=4",
     "/b              /b1             0 11 DES_56BIT    YES     0 100        A\r\n",
     "/fsB\t/b\t/b1\t0\t11\tDES_56BIT\tYES\t0\t100\tA\r\n"},
    {"hl=/b ll=/b2 idhi=0 idlo=12 state=1 sizehi=0 sizelo=1 comp=1 enc=8", "", ""},
    {"hl=/b ll=/b3 idhi=-1 idlo=13 state=2 sizehi=1 sizelo=-5 comp=0 enc=12",
     "/b              /b3             -1 13 AES_128BIT   UNKNOWN     1 -5         I\r\n",
     "/fsB\t/b\t/b3\t-1\t13\tAES_128BIT\tUNKNOWN\t1\t-5\tI\r\n"},
};
const std::vector<ObjectSpec> kArchivePool = {
    {"hl=/r ll=/r1 idhi=0 idlo=21 sizehi=0 sizelo=200 comp=2 enc=4",
     "/r              /r1             0 21 DES_56BIT    NO     0 200        \r\n",
     "/fsB\t/r\t/r1\t0\t21\tDES_56BIT\tNO\t0\t200\r\n"},
    {"hl=/r ll=/r2 idhi=0 idlo=22 sizehi=0 sizelo=2 comp=1 enc=0", "", ""},
    {"hl=/r ll=/r3 idhi=2 idlo=-23 sizehi=-1 sizelo=300 comp=3 enc=0x0C",
     "/r              /r3             2 -23 AES_128BIT   UNKNOWN     -1 300        \r\n",
     "/fsB\t/r\t/r3\t2\t-23\tAES_128BIT\tUNKNOWN\t-1\t300\r\n"},
};
const FileSpaceSpec kFsB = {"/fsB", "type=API:TWO unicode=0",
                            "/fsB                      API:TWO              NO\r\n", kBackupPool,
                            kArchivePool};

const FileSpaceSpec kFsC = {"/fsC",
                            "type=API: unicode=7",
                            "/fsC                      API:                 YES\r\n",
                            {{"hl=/c ll=/c1 idhi=0 idlo=31 enc=0", "", ""}},
                            {}};

const char* const kNode = "matrix";
const std::string kFaultText = "injected fault \xe9";  // as printed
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
        for (const ObjectSpec& object : fs.backups) {
            text += "backup " + object.keys + "\n";
        }
        for (const ObjectSpec& object : fs.archives) {
            text += "archive " + object.keys + "\n";
        }
    }
    return text + "text rc=" + std::to_string(kFaultCode) + " text=\"injected fault \\u00e9\"\n";
}

// ---------------------------------------------------------------------------
// The table: call sites, and the answers that matter at each.

enum class Site {
    None,
    SetUp,
    InitEx,
    FsBegin,
    FsReply,
    FsEnd,
    BackupBegin,
    BackupReply,
    BackupEnd,
    ArchiveBegin,
    ArchiveReply,
    ArchiveEnd,
    Terminate,
    TearDown,
};

/// How a reply loop is made to end: with an end code from the inventory
/// after exactly `replies` replies, or with the failure code injected in
/// place of reply `replies` + 1 while more replies are waiting.
enum class Answer { Fails, Ends0, Ends2, Ends121 };

struct SiteRow {
    const char* name;
    Site site;
    std::vector<int> replies;  // empty: a single call, answered with the failure code
};

const SiteRow kSites[] = {
    {"NoFault", Site::None, {}},
    {"SetUp", Site::SetUp, {}},
    {"InitEx", Site::InitEx, {}},
    {"FsBegin", Site::FsBegin, {}},
    {"FsReplies", Site::FsReply, {0, 1, 4}},
    {"FsEnd", Site::FsEnd, {}},
    {"BackupBegin", Site::BackupBegin, {}},
    {"BackupReplies", Site::BackupReply, {0, 1, 3}},
    {"BackupEnd", Site::BackupEnd, {}},
    {"ArchiveBegin", Site::ArchiveBegin, {}},
    {"ArchiveReplies", Site::ArchiveReply, {0, 1, 3}},
    {"ArchiveEnd", Site::ArchiveEnd, {}},
    {"Terminate", Site::Terminate, {}},
    {"TearDown", Site::TearDown, {}},
};

const struct {
    Answer answer;
    const char* name;
} kLoopAnswers[] = {
    {Answer::Fails, "Fails"},
    {Answer::Ends0, "Ends0"},
    {Answer::Ends2, "Ends2"},
    {Answer::Ends121, "Ends121"},
};

struct MatrixCase {
    std::string name;
    Site site;
    Answer answer;
    int replies;
    bool verbose;
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<MatrixCase> matrix() {
    std::vector<MatrixCase> cases;
    for (bool verbose : {false, true}) {
        const std::string mode = verbose ? "Verbose" : "Brief";
        for (const SiteRow& row : kSites) {
            if (row.replies.empty()) {
                const std::string what = row.site == Site::None ? "" : "_Fails";
                cases.push_back(
                    {row.name + what + "_" + mode, row.site, Answer::Fails, 0, verbose});
                continue;
            }
            for (const auto& answer : kLoopAnswers) {
                for (int replies : row.replies) {
                    cases.push_back({std::string(row.name) + "_" + answer.name + "After" +
                                         std::to_string(replies) + "_" + mode,
                                     row.site, answer.answer, replies, verbose});
                }
            }
        }
    }
    return cases;
}

// ---------------------------------------------------------------------------
// The walk: the run as documented, call by call, for one case.

constexpr std::int16_t kMoreData = 2200;
constexpr std::int16_t kQueryOpen = 9014;  // the stand-in refuses a second open query
constexpr std::int16_t kUnknownHandle = 9013;
constexpr std::int16_t kNotSetUp = 9002;

std::string textOf(std::int16_t rc) {
    static const std::map<std::int16_t, std::string> texts = {
        {kFaultCode, kFaultText},
        {0, "HVNSIM: success"},
        {2, "HVNSIM: query finished"},
        {kQueryOpen, "HVNSIM: a query is already open on this session"},
    };
    auto found = texts.find(rc);
    if (found == texts.end()) {
        ADD_FAILURE() << "the walk printed the text of " << rc;
        return "";
    }
    return found->second;
}

class ExpectedRun {
  public:
    ExpectedRun(const MatrixCase& c, const ServerSpec& server, const std::string& pattern)
        : case_(c), server_(server), pattern_(pattern) {
        walk();
    }

    std::string console;
    std::string backupFile;  // bytes, when the files were opened
    std::string archiveFile;
    bool filesOpened = false;
    std::vector<std::string> trace;
    int status = 0;
    std::string failDirective;  // the stand-in's `fail` line for the case's call

  private:
    // Counts the call as the stand-in does (per operation, over the process)
    // and gives the case's failure code when this is the call it aims at.
    std::int16_t answer(const std::string& op, bool aimedAt, std::int16_t normal) {
        const int call = ++calls_[op];
        if (!aimedAt) {
            return normal;
        }
        failDirective = "fail op=" + op + " call=" + std::to_string(call) +
                        " rc=" + std::to_string(kFaultCode) + "\n";
        return kFaultCode;
    }

    bool at(Site site) const { return case_.site == site; }
    bool atFsB(Site site, const FileSpaceSpec& fs) const { return at(site) && fs.name == "/fsB"; }
    bool atReply(Site site, int index) const {
        return at(site) && case_.answer == Answer::Fails && index == case_.replies;
    }

    void walk() {
        trace.push_back("hvnGetLibraryVersion rc=0");
        console += kBanner;
        std::int16_t rc = answer("hvnSetUp", at(Site::SetUp), 0);
        trace.push_back("hvnSetUp mtFlag=1 rc=" + std::to_string(rc));
        const bool setUp = rc == 0;
        if (setUp) {
            queryRun();
        } else {
            returnCodeText(0, rc);
            console += "Error in hvnSetUp rcMsg=" + textOf(rc) + "\r\n";
            status = 1;
        }
        rc = answer("hvnTearDown", at(Site::TearDown), setUp ? 0 : kNotSetUp);
        trace.push_back("hvnTearDown mtFlag=1 rc=" + std::to_string(rc));
    }

    void returnCodeText(int handle, std::int16_t rc) {
        ++calls_["hvnReturnCodeText"];
        trace.push_back("hvnReturnCodeText handle=" + std::to_string(handle) +
                        " code=" + std::to_string(rc) + " rc=0");
    }

    void failurePath(std::int16_t rc, const std::string& message) {
        returnCodeText(handle_, rc);
        console += message + textOf(rc) + "\r\n";
        signOffCall(handle_ == 0 ? kUnknownHandle : 0);
        printClosingSummary();
        status = 1;
    }

    std::int16_t signOffCall(std::int16_t normal) {
        std::int16_t rc = answer("hvnTerminate", at(Site::Terminate), normal);
        trace.push_back("hvnTerminate handle=" + std::to_string(handle_) +
                        " rc=" + std::to_string(rc));
        return rc;
    }

    void printClosingSummary() {
        if (case_.verbose) {
            console += closingSummary(filesOpened ? kNode : nullptr);
        }
    }

    std::string handleField() const { return "handle=" + std::to_string(handle_); }

    void queryRun() {
        std::int16_t rc = answer("hvnInitEx", at(Site::InitEx), 0);
        handle_ = rc == 0 ? 1 : 0;
        trace.push_back(std::string("hvnInitEx node=") + kNode + " admin=boss " + handleField() +
                        " rc=" + std::to_string(rc));
        if (rc != 0) {
            failurePath(rc, "nimbrel error in hvnInitEx. rcMsg=");
            return;
        }

        const std::string fsFailed = "nimbrel error in hvnBeginQueryFS. rcMsg=";
        rc = answer("hvnBeginQuery", at(Site::FsBegin), 0);
        trace.push_back("hvnBeginQuery " + handleField() + " type=3 pattern=" + pattern_ +
                        " rc=" + std::to_string(rc));
        if (rc != 0) {
            failurePath(rc, fsFailed);
            return;
        }
        queryOpen_ = true;
        console += kTableHead;
        std::vector<const FileSpaceSpec*> replies;
        for (const FileSpaceSpec& fs : server_.fileSpaces) {
            if (pattern_ == "*" || pattern_ == fs.name) {
                replies.push_back(&fs);
            }
        }
        std::vector<const FileSpaceSpec*> listed;
        for (int index = 0;; ++index) {
            const bool more = index < static_cast<int>(replies.size());
            rc = answer("hvnGetNextQObj", atReply(Site::FsReply, index),
                        more ? kMoreData : static_cast<std::int16_t>(server_.fsEnd));
            trace.push_back("hvnGetNextQObj " + handleField() + " rc=" + std::to_string(rc));
            if (rc != kMoreData) {
                break;
            }
            if (!replies[index]->tableRow.empty()) {
                console += replies[index]->tableRow;
                listed.push_back(replies[index]);
            }
        }
        if (rc != 0 && rc != 121) {
            failurePath(rc, fsFailed);
            return;
        }
        rc = answer("hvnEndQuery", at(Site::FsEnd), 0);
        trace.push_back("hvnEndQuery " + handleField() + " rc=" + std::to_string(rc));
        queryOpen_ = rc != 0;  // not reported; the stand-in keeps the query open

        if (case_.verbose) {
            filesOpened = true;
            backupFile = kBackupHeader;
            archiveFile = kArchiveHeader;
        } else {
            console += "\r\n\r\n";
        }
        for (const FileSpaceSpec* fs : listed) {
            console += "\r\n";
            if (case_.verbose) {
                console += fileSpaceHeading(fs->name);
            }
            if (!scan(*fs, true) || !scan(*fs, false)) {
                return;
            }
        }

        rc = signOffCall(0);
        if (rc != 0) {
            returnCodeText(handle_, rc);
            console += "nimbrel error from hvnTerminate. rcMsg=" + textOf(rc) + "\r\n";
            status = 1;
        }
        printClosingSummary();
    }

    bool scan(const FileSpaceSpec& fs, bool backup) {
        const Site beginSite = backup ? Site::BackupBegin : Site::ArchiveBegin;
        const Site replySite = backup ? Site::BackupReply : Site::ArchiveReply;
        const Site endSite = backup ? Site::BackupEnd : Site::ArchiveEnd;
        const std::vector<ObjectSpec>& objects = backup ? fs.backups : fs.archives;

        std::int16_t rc =
            answer("hvnBeginQuery", atFsB(beginSite, fs), queryOpen_ ? kQueryOpen : 0);
        trace.push_back("hvnBeginQuery " + handleField() + (backup ? " type=1" : " type=0") +
                        " fs=" + fs.name + " rc=" + std::to_string(rc));
        if (rc != 0) {
            failurePath(rc, "nimbrel error in hvnBeginQuery. rcMsg=");
            return false;
        }
        queryOpen_ = true;
        if (case_.verbose) {
            console += backup ? kBackupScanHeading : kArchiveScanHeading;
        }
        long count = 0;
        for (int index = 0;; ++index) {
            const bool more = index < static_cast<int>(objects.size());
            const int end = backup ? fs.backupEnd : fs.archiveEnd;
            rc = answer("hvnGetNextQObj", fs.name == "/fsB" && atReply(replySite, index),
                        more ? kMoreData : static_cast<std::int16_t>(end));
            trace.push_back("hvnGetNextQObj " + handleField() + " rc=" + std::to_string(rc));
            if (rc != kMoreData) {
                break;
            }
            const ObjectSpec& object = objects[index];
            if (object.line.empty()) {
                continue;
            }
            ++count;
            if (case_.verbose) {
                console += object.line;
                (backup ? backupFile : archiveFile) += object.row;
            }
        }
        if (rc != 121 && rc != 2) {
            failurePath(rc, backup ? "nimbrel error in hvnGetNextQobj. rcMsg="
                                   : "nimbrel error from hvnGetNextQObj. rcMsg=");
            return false;
        }
        console += backup ? backupTotalsBlock(fs.name, count) : archiveTotalsBlock(fs.name, count);
        rc = answer("hvnEndQuery", atFsB(endSite, fs), 0);
        trace.push_back("hvnEndQuery " + handleField() + " rc=" + std::to_string(rc));
        if (rc != 0) {
            failurePath(rc, backup ? "nimbrel error in hvnEndQuery. rcMsg="
                                   : "nimbrel error from hvnEndQuery. rcMsg=");
            return false;
        }
        queryOpen_ = false;
        return true;
    }

    const MatrixCase& case_;
    const ServerSpec& server_;
    const std::string pattern_;
    std::map<std::string, int> calls_;
    int handle_ = 0;
    bool queryOpen_ = false;
};

// The server and file space pattern of a case: a loop that is to end with
// an end code after exactly N replies gets N replies and that end code; a
// loop that is to fail keeps all its replies and fails in place of one.
std::string shapeServer(const MatrixCase& c, ServerSpec& server) {
    const bool endCode = c.answer != Answer::Fails;
    const int code = c.answer == Answer::Ends0 ? 0 : c.answer == Answer::Ends2 ? 2 : 121;
    FileSpaceSpec& fsB = server.fileSpaces[2];
    switch (c.site) {
        case Site::FsReply:
            if (endCode) {
                server.fsEnd = code;
                return c.replies == 0 ? "/none" : c.replies == 1 ? "/fsA" : "*";
            }
            break;
        case Site::BackupReply:
            if (endCode) {
                fsB.backups.resize(static_cast<std::size_t>(c.replies));
                fsB.backupEnd = code;
            }
            break;
        case Site::ArchiveReply:
            if (endCode) {
                fsB.archives.resize(static_cast<std::size_t>(c.replies));
                fsB.archiveEnd = code;
            }
            break;
        default:
            break;
    }
    return "*";
}

class FaultMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrixTest, ConsoleFilesCallsAndStatus) {
    const MatrixCase& c = GetParam();
    ServerSpec server;
    const std::string pattern = shapeServer(c, server);
    const ExpectedRun expected(c, server, pattern);
    ASSERT_EQ(expected.failDirective.empty(), c.site == Site::None || c.answer != Answer::Fails)
        << "the walk missed the call the case aims at";

    ScratchDir dir;
    RunResult run = runProgram(
        {kNode, "boss", "s3cret", c.verbose ? "y" : "n", pattern},
        {.inventory = inventoryOf(server) + expected.failDirective, .workDir = dir.path()});

    EXPECT_EQ(run.out, expected.console);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.trace, expected.trace);
    expectCallDiscipline(traceOperations(run.trace));

    const fs::path backup = dir.path() / (std::string("nimbrel_bkup_detail_") + kNode + ".txt");
    const fs::path archive = dir.path() / (std::string("nimbrel_arch_detail_") + kNode + ".txt");
    EXPECT_EQ(fs::exists(backup), expected.filesOpened);
    EXPECT_EQ(fs::exists(archive), expected.filesOpened);
    EXPECT_EQ(readFile(backup), expected.backupFile);
    EXPECT_EQ(readFile(archive), expected.archiveFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrixTest, ::testing::ValuesIn(matrix()),
                         [](const ::testing::TestParamInfo<MatrixCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace nimbrel::testing
