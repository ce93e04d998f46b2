// The file space table end to end: which file spaces of a node are listed
// and scanned, how their rows look, and the end codes of the file space
// query that are not its own. A failure at each call is the fault matrix's.
#include <gtest/gtest.h>

#include "support/expected.h"
#include "support/messages.h"
#include "support/survey_case.h"

namespace nimbrel::testing {
namespace {

// Every server here starts from kSurveyAdmin plus a node named quill, and file space and fail
// lines are appended after it; kTwoRowsThen writes its own node line instead so that it can add
// fs-end.
const std::string kQuill = kSurveyAdmin + "node name=quill\n";

// Queries of `count` file spaces that were scanned and held no object.
Calls emptyScans(int count) {
    Calls calls;
    for (int i = 0; i < count; ++i) {
        // Each file space adds two entries with zero replies, appended after what came before: the
        // first for its backup query, the second for its archive query, as kManyCalls shows with
        // query(1) then query(0). A count of 2 gives four query(0) entries, and a count of 0 gives
        // an empty Calls.
        calls = joined({calls, query(0), query(0)});
    }
    return calls;
}

// A file space with one DES-56 backup object, and its row.
const std::string kFsA =
    "filespace name=/fsA type=API:SIM unicode=1\n"
    "backup hl=/dir ll=/one idlo=7 comp=1 enc=4\n";
// The name is left-aligned in 25 columns, then a space, then the type in 20 columns, then a space,
// then YES because unicode=1, and the row ends in CRLF.
const std::string kFsARow = "/fsA                      API:SIM              YES\r\n";

// Types that only look like "API:" come between the two that match; "API"
// follows a longer type, so the reply buffer still holds ":LONGER.TYPE"
// after its NUL.
const std::string kTypesServer = kQuill +
                                 "filespace name=/d type=API:LONGER.TYPE unicode=1\n"
                                 "filespace name=/b type=API unicode=1\n"
                                 "filespace name=/a type=api: unicode=1\n"
                                 "filespace name=/e type=Api:X unicode=1\n"
                                 "filespace name=/f type=\" API:\" unicode=1\n"
                                 "filespace name=/g type=APIX unicode=1\n"
                                 "filespace name=/h type=AP unicode=1\n"
                                 "filespace name=/c type=API: unicode=1\n";
// Only /d and /c qualify, in the server's order. The match is case-sensitive on the type's first
// four characters and stops at its NUL, so /b's leftover ":LONGER.TYPE" is not read. "api:",
// "Api:X", " API:", "APIX" and "AP" are all dropped.
const std::string kTypesRows =
    "/d                        API:LONGER.TYPE      YES\r\n"
    "/c                        API:                 YES\r\n";

// Only zero prints "NO"; the flag is a full 32-bit value.
const std::string kUnicodeServer = kQuill +
                                   "filespace name=/u0 unicode=0\n"
                                   "filespace name=/u1 unicode=1\n"
                                   "filespace name=/u2 unicode=2\n"
                                   "filespace name=/u7 unicode=7\n"
                                   "filespace name=/u256 unicode=256\n"
                                   "filespace name=/u65536 unicode=0x10000\n"
                                   "filespace name=/top unicode=0x80000000\n"
                                   "filespace name=/all unicode=0xFFFFFFFF\n";
// These lines give no type, yet every row shows API:SIM, so all eight are listed and scanned.
// 0x10000 prints YES although its low 16 bits are zero, and 0x80000000 prints YES although it is
// negative as a signed value.
const std::string kUnicodeRows =
    "/u0                       API:SIM              NO\r\n"
    "/u1                       API:SIM              YES\r\n"
    "/u2                       API:SIM              YES\r\n"
    "/u7                       API:SIM              YES\r\n"
    "/u256                     API:SIM              YES\r\n"
    "/u65536                   API:SIM              YES\r\n"
    "/top                      API:SIM              YES\r\n"
    "/all                      API:SIM              YES\r\n";
// One brief block per file space in listing order, each with zero backup and zero archive objects,
// which matches the eight pairs of empty queries.
const std::string kUnicodeBlocks = briefBlock("/u0", 0, 0) + briefBlock("/u1", 0, 0) +
                                   briefBlock("/u2", 0, 0) + briefBlock("/u7", 0, 0) +
                                   briefBlock("/u256", 0, 0) + briefBlock("/u65536", 0, 0) +
                                   briefBlock("/top", 0, 0) + briefBlock("/all", 0, 0);

// Names and types at and past their column widths (25 and 20), and a name
// and a type that fill their reply fields (1,025 and 303 characters) with
// no NUL: both are taken whole. The short name after them lands on the
// long one's remains.
const std::string kName25 = "/" + std::string(24, 'x');
// Exactly the 20-column width: the four-character prefix plus 16.
const std::string kType20 = "API:" + std::string(16, 'T');
// Five characters past the 25-column name width.
const std::string kName30 = "/" + std::string(29, 'n');
// Four characters past the 20-column width; it goes to /s, the short name that follows kName1025.
const std::string kType24 = "API:" + std::string(20, 'L');
// 1 + 1024 = 1,025 characters, filling the name field.
const std::string kName1025 = "/" + std::string(1024, 'f');
// 4 + 299 = 303 characters, the whole type field with no room for a NUL.
const std::string kType303 = "API:" + std::string(299, 'F');
// The backup line belongs to the kName1025 file space, which is then the only one with an object.
// kName25 is the only file space with unicode=0, hence its NO row.
const std::string kLongServer = kQuill + "filespace name=" + kName25 + " type=" + kType20 +
                                " unicode=0\n" + "filespace name=" + kName30 +
                                " type=API:SIM unicode=1\n" + "filespace name=" + kName1025 +
                                " type=" + kType303 + " unicode=1\n" + "backup enc=4\n" +
                                "filespace name=/s type=" + kType24 + " unicode=1\n";
// A value at or past its width is printed whole and followed by one space, so longer values push
// the next column right. /s still pads to 25, so only its own characters up to the NUL are shown,
// not the long name's remains.
const std::string kLongRows = kName25 + " " + kType20 + " NO\r\n" + kName30 +
                              " API:SIM              YES\r\n" + kName1025 + " " + kType303 +
                              " YES\r\n" + "/s                        " + kType24 + " YES\r\n";
// Only kName1025 gets a detail row, with a count of 1 and DES_56BIT as its cipher. The case's
// backup file holds the same object as a tab-separated row under the full name.
const std::string kLongBlocks =
    verboseBlock(kName25, "", 0, "", 0) + verboseBlock(kName30, "", 0, "", 0) +
    verboseBlock(kName1025,
                 "/dir            /file           0 0 DES_56BIT    NO     0 0          A\r\n", 1,
                 "", 0) +
    verboseBlock("/s", "", 0, "", 0);

// More file spaces than a table of 512 would hold: 600 that match, with a
// file space of another type after every fiftieth. Each matching one holds
// one DES-56 backup object whose ID is the file space's number.
constexpr int kManyCount = 600;

// Zero-pads the number to three digits: 7 gives "/gen/007" and 599 gives "/gen/599"; every caller
// here stays below 1000.
std::string manyName(int i) {
    std::string digits = std::to_string(i);
    return "/gen/" + std::string(3 - digits.size(), '0') + digits;
}

// After i = 49, 99, …, 599 a UNIX file space follows, twelve in all, so the file space query gets
// 612 replies. The Unicode flag alternates 0 and 1, and each backup object's low ID is i.
const std::string kManyServer = [] {
    std::string server = kQuill;
    for (int i = 0; i < kManyCount; ++i) {
        server += "filespace name=" + manyName(i) +
                  " type=API:GEN unicode=" + std::to_string(i % 2) +
                  "\nbackup idlo=" + std::to_string(i) + " enc=4\n";
        if (i % 50 == 49) {
            server += "filespace name=/other/" + std::to_string(i) + " type=UNIX\n";
        }
    }
    return server;
}();

// Only the 600 API:GEN file spaces appear. Each eight-character name is padded with 18 spaces to
// fill the 25-column field plus its separator; even i prints NO and odd i prints YES.
const std::string kManyRows = [] {
    std::string rows;
    for (int i = 0; i < kManyCount; ++i) {
        rows += manyName(i) + "                  API:GEN              " + (i % 2 ? "YES" : "NO") +
                "\r\n";
    }
    return rows;
}();

// Verbose blocks carry one detail row whose ID is i. Brief blocks show one backup object and no
// archive object per file space.
std::string manyBlocks(bool verbose) {
    std::string blocks;
    for (int i = 0; i < kManyCount; ++i) {
        blocks += verbose ? verboseBlock(manyName(i),
                                         "/dir            /file           0 " + std::to_string(i) +
                                             " DES_56BIT    NO     0 0          A\r\n",
                                         1, "", 0)
                          : briefBlock(manyName(i), 1, 0);
    }
    return blocks;
}

// The backup detail file is its header row, then one tab-separated row per matching file space,
// with the name first and the ID i in the fifth field.
const std::string kManyBackup = [] {
    std::string file = kBackupHeader;
    for (int i = 0; i < kManyCount; ++i) {
        file +=
            manyName(i) + "\t/dir\t/file\t0\t" + std::to_string(i) + "\tDES_56BIT\tNO\t0\t0\tA\r\n";
    }
    return file;
}();

// Sign-on, then one file space query with 600 + 600 / 50 = 612 replies. Then, for each matching
// file space, a backup query with one reply and an archive query with none, then sign-off. The
// /other file spaces add no queries.
const Calls kManyCalls = [] {
    Calls calls = joined({kSignOn, query(kManyCount + kManyCount / 50)});
    for (int i = 0; i < kManyCount; ++i) {
        calls = joined({calls, query(1), query(0)});
    }
    return joined({calls, kSignOff});
}();

// Scans run in listing order, /gen/000 through /gen/599.
const std::vector<std::string> kManyScans = [] {
    std::vector<std::string> names;
    for (int i = 0; i < kManyCount; ++i) {
        names.push_back(manyName(i));
    }
    return scansOf(names);
}();

// Two rows, then the reply loop ends with a code that is neither 0 nor 121.
std::string kTwoRowsThen(const std::string& endCode) {
    // fs-end gives the code that ends the file space reply loop. /home is of type UNIX, so it adds
    // a reply but no row.
    return kSurveyAdmin + "node name=quill fs-end=" + endCode + "\n" + kFsA +
           "filespace name=/home type=UNIX\n"
           "filespace name=/fsB type=API:SIM unicode=0\n";
}
// Both API:SIM rows are printed before the failing end code is seen; /fsB has unicode=0, hence NO.
const std::string kTwoRows = kFsARow + "/fsB                      API:SIM              NO\r\n";
// Three replies (/fsA, /home, /fsB), then a fourth hvnGetNextQObj that ends with the given code,
// then the failure path. No hvnEndQuery comes before that path, and no scan runs.
const Calls kTwoRowsFailed = joined(
    {kSignOn,
     {"hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj", "hvnGetNextQObj", "hvnGetNextQObj"},
     kFailurePath});

// A failed end of the file space query is passed over. The stand-in then
// keeps that query open, so the first scan that follows is refused.
const std::string kEndRefused = "fail op=hvnEndQuery call=1 rc=4740\n";

class EnumerationTest : public ::testing::TestWithParam<RunCase> {};

// Every case is handed whole to checkCase, so what a case expects lives only in its RunCase
// fields.
TEST_P(EnumerationTest, TableListAndScans) {
    checkCase(GetParam());
}

// "api:lower" is not a match, so NoApiFileSpace prints an empty table and scans nothing. In brief
// mode the end code 65535 is reported as return code -1, its 16-bit value read as signed. In
// verbose mode the server's text for 4731 is shown, and the closing summary is given nullptr
// because no detail file was opened. A failed end of the query is not reported: with no API: file
// space there is no scan to refuse, so both of those runs finish normally.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationTest,
    ::testing::Values(
        RunCase{.name = "NoApiFileSpace",
                .server = kQuill + "filespace name=/home type=UNIX\n"
                                   "filespace name=/lower type=api:lower\n",
                .args = kBriefSurvey,
                .console = kBanner + kTableHead + "\r\n\r\n",
                .calls = joined({kSignOn, query(2), kSignOff}),
                .scans = kNoScans,
                .folder = quillFiles()},
        RunCase{.name = "OnlyTypesBeginningWithApiColon",
                .server = kTypesServer,
                .args = kVerboseSurvey,
                .console = kBanner + kTableHead + kTypesRows + verboseBlock("/d", "", 0, "", 0) +
                           verboseBlock("/c", "", 0, "", 0) + closingSummary("quill"),
                .calls = joined({kSignOn, query(8), emptyScans(2), kSignOff}),
                .scans = scansOf({"/d", "/c"}),
                .folder = quillFiles(kBackupHeader, kArchiveHeader)},
        RunCase{.name = "AnyNonzeroUnicodeFlagPrintsYes",
                .server = kUnicodeServer,
                .args = kBriefSurvey,
                .console = kBanner + kTableHead + kUnicodeRows + "\r\n\r\n" + kUnicodeBlocks,
                .calls = joined({kSignOn, query(8), emptyScans(8), kSignOff}),
                .scans = scansOf({"/u0", "/u1", "/u2", "/u7", "/u256", "/u65536", "/top", "/all"}),
                .folder = quillFiles()},
        RunCase{.name = "FailureAfterRowsBrief",
                .server = kTwoRowsThen("65535"),
                .args = kBriefSurvey,
                .console = kBanner + kTableHead + kTwoRows + kFileSpaceQueryFailed +
                           "HVNSIM: return code -1\r\n",
                .status = 1,
                .calls = kTwoRowsFailed,
                .scans = kNoScans,
                .folder = quillFiles()},
        RunCase{.name = "FailureAfterRowsVerbose",
                .server = kTwoRowsThen("4731") + "text rc=4731 text=\"file space reply lost\"\n",
                .args = kVerboseSurvey,
                .console = kBanner + kTableHead + kTwoRows + kFileSpaceQueryFailed +
                           "file space reply lost\r\n" + closingSummary(nullptr),
                .status = 1,
                .calls = kTwoRowsFailed,
                .scans = kNoScans,
                .folder = quillFiles()},
        RunCase{.name = "LongNamesAndTypesPushTheColumns",
                .server = kLongServer,
                .args = kVerboseSurvey,
                .console = kBanner + kTableHead + kLongRows + kLongBlocks + closingSummary("quill"),
                .calls = joined({kSignOn, query(4), emptyScans(2), query(1), query(0),
                                 emptyScans(1), kSignOff}),
                .scans = scansOf({kName25, kName30, kName1025, "/s"}),
                .folder = quillFiles(kBackupHeader + kName1025 +
                                         "\t/dir\t/file\t0\t0\tDES_56BIT\tNO\t0\t0\tA\r\n",
                                     kArchiveHeader)},
        RunCase{.name = "SixHundredFileSpacesBrief",
                .server = kManyServer,
                .args = kBriefSurvey,
                .console = kBanner + kTableHead + kManyRows + "\r\n\r\n" + manyBlocks(false),
                .calls = kManyCalls,
                .scans = kManyScans,
                .folder = quillFiles()},
        RunCase{.name = "SixHundredFileSpacesVerbose",
                .server = kManyServer,
                .args = kVerboseSurvey,
                .console = kBanner + kTableHead + kManyRows + manyBlocks(true) +
                           closingSummary("quill"),
                .calls = kManyCalls,
                .scans = kManyScans,
                .folder = quillFiles(kManyBackup, kArchiveHeader)},
        RunCase{.name = "EndFailureNotReportedBrief",
                .server = kQuill + "filespace name=/home type=UNIX\n" + kEndRefused,
                .args = kBriefSurvey,
                .console = kBanner + kTableHead + "\r\n\r\n",
                .calls = joined({kSignOn, query(1), kSignOff}),
                .scans = kNoScans,
                .folder = quillFiles()},
        RunCase{.name = "EndFailureNotReportedVerbose",
                .server = kQuill + "filespace name=/home type=UNIX\n" + kEndRefused,
                .args = kVerboseSurvey,
                .console = kBanner + kTableHead + closingSummary("quill"),
                .calls = joined({kSignOn, query(1), kSignOff}),
                .scans = kNoScans,
                .folder = quillFiles(kBackupHeader, kArchiveHeader)}),
    CaseName());

}  // namespace
}  // namespace nimbrel::testing
