// The backup and archive scans end to end: which objects are counted, the
// object lines and detail rows they get, how a scan's reply loop may end,
// and the end codes that are not a reply loop's own. A failure at each
// call of a scan is the fault matrix's.
#include <gtest/gtest.h>

#include "support/expected.h"
#include "support/messages.h"
#include "support/survey_case.h"

namespace nimbrel::testing {
namespace {

// Each server in this file starts from this node, so every case's closing summary and detail files
// are named after "quill".
const std::string kQuill = kSurveyAdmin + "node name=quill\n";

// Brief and verbose runs of one server, and what both print before the scans.
std::string briefRun(const std::string& rows) {
    // Brief output ends the file space table with two extra CRLFs, and each briefBlock follows
    // them.
    return kBanner + kTableHead + rows + "\r\n\r\n";
}
// Verbose output adds nothing after the rows; the block that follows begins right after the last
// row.
std::string verboseRun(const std::string& rows) {
    return kBanner + kTableHead + rows;
}

// ---------------------------------------------------------------------------
// Two listed file spaces with a file space of another type between them.
const std::string kTwoServer = kQuill +
                               "filespace name=/fsA type=API:SIM unicode=1\n"
                               "backup hl=/a ll=/one idlo=1 comp=1 enc=4\n"
                               "backup hl=/a ll=/two idlo=2 enc=0\n"
                               "archive hl=/a ll=/arc idlo=3 sizelo=512 enc=4\n"
                               "filespace name=/home type=UNIX\n"
                               "backup enc=4\n"
                               "filespace name=/fsB type=API:SIM unicode=0\n"
                               "backup hl=/b ll=/one idhi=1 idlo=4 state=2 enc=4\n"
                               "backup hl=/b ll=/two idlo=7 state=0 comp=0 enc=0x0C\n"
                               "archive hl=/b ll=/arc idlo=5 comp=1 enc=0x0C\n"
                               "archive hl=/b ll=/aes idlo=6 enc=8\n";
// Only the two API:SIM file spaces get a row. /home is not listed even though it lies between
// them. unicode=1 prints YES and unicode=0 prints NO.
const std::string kTwoRows =
    "/fsA                      API:SIM              YES\r\n"
    "/fsB                      API:SIM              NO\r\n";

// The object names are padded to a width of 15 plus one space. idhi is absent, so it prints 0.
// enc=4 without 0x08 prints DES_56BIT and comp=1 prints YES. With no state given, the last column
// is A. /two has enc=0, so it gets no line.
const std::string kLineA1 =
    "/a              /one            0 1 DES_56BIT    YES     0 0          A\r\n";
// Archive lines have the same columns but an empty last one, so the padding spaces stay before the
// CRLF. No comp gives NO, and sizelo=512 fills the size column.
const std::string kLineAArc =
    "/a              /arc            0 3 DES_56BIT    NO     0 512        \r\n";
// idhi=1 prints in the first number column. state=2 and state=0 both print I. enc=0x0C has 0x08
// beside 0x04, so /two prints AES_128BIT, and its comp=0 prints UNKNOWN.
const std::string kLinesB =
    "/b              /one            1 4 DES_56BIT    NO     0 0          I\r\n"
    "/b              /two            0 7 AES_128BIT   UNKNOWN     0 0          I\r\n";
// Of /fsB's archives only /arc has 0x04 set; /aes has enc=8 alone and is not counted.
const std::string kLineBArc =
    "/b              /arc            0 5 AES_128BIT   YES     0 0          \r\n";

// A detail row carries the same values as its console line, led by the file space name and joined
// by tabs with no padding.
const std::string kRowA1 = "/fsA\t/a\t/one\t0\t1\tDES_56BIT\tYES\t0\t0\tA\r\n";
// Archive rows have no last column at all, so they end right after the size.
const std::string kRowAArc = "/fsA\t/a\t/arc\t0\t3\tDES_56BIT\tNO\t0\t512\r\n";
// The rows match kLinesB value for value. Only the padding and the leading file space name differ.
const std::string kRowsB =
    "/fsB\t/b\t/one\t1\t4\tDES_56BIT\tNO\t0\t0\tI\r\n"
    "/fsB\t/b\t/two\t0\t7\tAES_128BIT\tUNKNOWN\t0\t0\tI\r\n";
// Only /arc is listed here, because /aes lacks 0x04.
const std::string kRowBArc = "/fsB\t/b\t/arc\t0\t5\tAES_128BIT\tYES\t0\t0\r\n";

// The counts passed to verboseBlock are objects counted, not objects fetched. /fsA fetches two
// backups but counts one.
const std::string kBlockA = verboseBlock("/fsA", kLineA1, 1, kLineAArc, 1);
// /fsB counts two of its two backups and one of its two archives.
const std::string kBlockB = verboseBlock("/fsB", kLinesB, 2, kLineBArc, 1);

// The listing, and the scans of /fsA, with their calls.
const Calls kListed = joined({kSignOn, query(3)});
// The query counts follow what the server returns, not what is printed. The listing fetches all
// three file spaces, /home included. /fsA's backup query fetches /one and /two, and its archive
// query fetches /arc. /home is never scanned, so it adds no query.
const Calls kScannedA = joined({kListed, query(2), query(1)});

// ---------------------------------------------------------------------------
// One file space whose reply loops end with the codes given.
std::string endingWith(const std::string& backupEnd, const std::string& archiveEnd) {
    // The end codes are pasted into the file space line as given, so a case can end either reply
    // loop with any text. The backup and archive objects are both counted (enc=4), so each loop
    // has one reply before its end.
    return kQuill + "filespace name=/fsE backup-end=" + backupEnd + " archive-end=" + archiveEnd +
           "\n"
           "backup hl=/e ll=/bk idlo=1 enc=4\n"
           "archive hl=/e ll=/ar idlo=2 enc=4\n";
}
// One API:SIM row with unicode defaulting to YES, shared by both loop-end cases.
const std::string kRowE = "/fsE                      API:SIM              YES\r\n";

// ---------------------------------------------------------------------------
// Encryption bits: only objects with 0x04 count, whatever else is set;
// 0x08 beside it makes the label "AES_128BIT".
const std::string kBitsServer = kQuill +
                                "filespace name=/bits\n"
                                "backup hl=/k ll=/des idlo=1 enc=4\n"
                                "backup hl=/k ll=/both idlo=2 enc=0x0C\n"
                                "backup hl=/k ll=/aes idlo=3 enc=8\n"
                                "backup hl=/k ll=/none idlo=4 enc=0\n"
                                "backup hl=/k ll=/high idlo=5 enc=0xF3\n"
                                "backup hl=/k ll=/all idlo=6 enc=0xFF\n"
                                "backup hl=/k ll=/low idlo=7 enc=0xF7\n"
                                "archive hl=/k ll=/both idlo=8 enc=0x0C\n"
                                "archive hl=/k ll=/aes idlo=9 enc=8\n"
                                "archive hl=/k ll=/des idlo=10 enc=4\n"
                                "archive hl=/k ll=/none idlo=11 enc=0\n";
// No type or unicode is given, yet the row shows API:SIM and YES.
const std::string kBitsRow = "/bits                     API:SIM              YES\r\n";
// The queries fetch all seven backups and all four archives. Only 4 and 2 are counted. Among the
// backups, 0xF3 lacks 0x04 and is dropped. 0xF7 has 0x04 without 0x08 and prints DES_56BIT. 0xFF
// has both bits and prints AES_128BIT.
const Calls kBitsCalls = joined({kSignOn, query(1), query(7), query(4), kSignOff});

// ---------------------------------------------------------------------------
// Compression and state bytes and the words they print.
const std::string kLabelsServer = kQuill +
                                  "filespace name=/lab\n"
                                  "backup hl=/l ll=/c0s0 idlo=1 comp=0 state=0 enc=4\n"
                                  "backup hl=/l ll=/c1s1 idlo=2 comp=1 state=1 enc=4\n"
                                  "backup hl=/l ll=/c2s2 idlo=3 comp=2 state=2 enc=4\n"
                                  "backup hl=/l ll=/c3s1 idlo=4 comp=3 state=1 enc=4\n"
                                  "backup hl=/l ll=/c255s255 idlo=5 comp=255 state=255 enc=4\n"
                                  "archive hl=/l ll=/c0 idlo=6 comp=0 enc=4\n"
                                  "archive hl=/l ll=/c1 idlo=7 comp=1 enc=4\n"
                                  "archive hl=/l ll=/c2 idlo=8 comp=2 enc=4\n"
                                  "archive hl=/l ll=/c3 idlo=9 comp=3 enc=4\n";

// ---------------------------------------------------------------------------
// 32-bit values with the top bit set print as negative numbers; one of 11
// characters is wider than its field of ten.
const std::string kNumbersServer =
    kQuill +
    "filespace name=/num\n"
    "backup hl=/n ll=/one idhi=-1 idlo=-2147483648 sizehi=-2147483648 sizelo=-1 state=2 "
    "comp=1 enc=4\n"
    "backup hl=/n ll=/two idhi=2147483647 idlo=0x80000001 sizehi=0xFFFFFFFF "
    "sizelo=-2147483648 comp=1 enc=4\n"
    "backup hl=/n ll=/three idhi=0xFFFFFFFE idlo=-10 sizehi=1 sizelo=-123456789 enc=4\n"
    "archive hl=/n ll=/arc idhi=0x80000000 idlo=4294967295 sizehi=-2 sizelo=-2147483648 "
    "enc=4\n"
    "archive hl=/n ll=/arc2 idlo=-1 sizelo=-1 enc=4\n";
// The row is the same as for any file space given no type, so the numbers alone make the
// difference.
const std::string kNumbersRow = "/num                      API:SIM              YES\r\n";
// Three backups and two archives, all with enc=4, so every fetched object is counted.
const Calls kNumbersCalls = joined({kSignOn, query(1), query(3), query(2), kSignOff});

// High halves of exactly 10: two digits, the first of which is not 0.
const std::string kTensServer = kQuill +
                                "filespace name=/ten\n"
                                "backup hl=/n ll=/ten idhi=10 idlo=100 sizehi=10 sizelo=1000 "
                                "enc=4\n"
                                "archive hl=/n ll=/tenarc idhi=10 idlo=9 sizehi=10 sizelo=99 "
                                "enc=4\n";

// ---------------------------------------------------------------------------
// Object names at and past their width of 15, names that fill their reply
// fields (1,025 and 356 characters) with no NUL and are taken whole, and
// characters beyond Latin-1.
const std::string kHl1025 = "/" + std::string(1024, 'h');
// Together with the 1,025-character high name, this gives a backup whose names fill their reply
// fields exactly with no terminating NUL. The expected line shows them printed whole.
const std::string kLl356 = "/" + std::string(355, 'l');
// These are distinct letters from the backup's long names, so a mix-up between the backup and
// archive buffers would show in the output.
const std::string kArcHl1025 = "/" + std::string(1024, 'a');
// The archive's low name fills its 356-character field exactly, like kLl356.
const std::string kArcLl356 = "/" + std::string(355, 'b');
// "/abcdefghijklmn" is exactly 15 characters, so it fills its field with only the separator after
// it. "/abcdefghijklmno" is 16, so everything after it moves right by one. The archive names carry
// é, Δ and an emoji as escapes in the server text.
const std::string kLongServer = kQuill + "filespace name=/long\n" +
                                "backup hl=/abcdefghijklmn ll=/ABCDEFGHIJKLMN idlo=1 enc=4\n"
                                "backup hl=/abcdefghijklmno ll=/x idlo=2 enc=4\n"
                                "backup hl=" +
                                kHl1025 + " ll=" + kLl356 + " idlo=3 enc=4\n" +
                                "backup hl=/s ll=/t idlo=4 enc=4\n"
                                "archive hl=\"/caf\\u00e9\\u0394\" ll=\"/\\U0001F600x\" idlo=5 "
                                "enc=4\n"
                                "archive hl=" +
                                kArcHl1025 + " ll=" + kArcLl356 + " idlo=6 enc=4\n";
// Over-long names are never cut. The line simply grows, with one space between fields and the
// later columns in their usual order.
const std::string kLongBackupLines =
    "/abcdefghijklmn /ABCDEFGHIJKLMN 0 1 DES_56BIT    NO     0 0          A\r\n"
    "/abcdefghijklmno /x              0 2 DES_56BIT    NO     0 0          A\r\n" +
    kHl1025 + " " + kLl356 + " 0 3 DES_56BIT    NO     0 0          A\r\n" +
    "/s              /t              0 4 DES_56BIT    NO     0 0          A\r\n";
const std::string kLongArchiveLines =
    "/caf\xe9?          /??x            0 5 DES_56BIT    NO     0 0          \r\n" + kArcHl1025 +
    " " + kArcLl356 + " 0 6 DES_56BIT    NO     0 0          \r\n";
// The file rows hold the same names untouched, with tabs instead of padding.
const std::string kLongBackupFile =
    kBackupHeader +
    "/long\t/abcdefghijklmn\t/ABCDEFGHIJKLMN\t0\t1\tDES_56BIT\tNO\t0\t0\tA\r\n"
    "/long\t/abcdefghijklmno\t/x\t0\t2\tDES_56BIT\tNO\t0\t0\tA\r\n"
    "/long\t" +
    kHl1025 + "\t" + kLl356 + "\t0\t3\tDES_56BIT\tNO\t0\t0\tA\r\n" +
    "/long\t/s\t/t\t0\t4\tDES_56BIT\tNO\t0\t0\tA\r\n";
// Each archive row's names are converted just as on the console, é to 0xE9 and the others to "?".
const std::string kLongArchiveFile = kArchiveHeader +
                                     "/long\t/caf\xe9?\t/??x\t0\t5\tDES_56BIT\tNO\t0\t0\r\n"
                                     "/long\t" +
                                     kArcHl1025 + "\t" + kArcLl356 +
                                     "\t0\t6\tDES_56BIT\tNO\t0\t0\r\n";

// Each parameter is one whole RunCase: server text, arguments, and the expected console, status,
// calls, scans and folder.
class ScanTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ScanTest, CountsLinesRowsAndCalls) {
    // Each case below states its own expectations. Fields it leaves out keep RunCase's defaults,
    // which the loop-end cases override with .status = 1.
    checkCase(GetParam());
}

// Brief cases pass quillFiles() with no arguments. Verbose cases pass the backup and archive
// detail files, which are header-only when nothing is counted, as for /empty. Every case here
// queries, scans and signs off normally.
const std::vector<RunCase> kObjectCases = {
    RunCase{.name = "EmptyFileSpaceBrief",
            .server = kQuill + "filespace name=/empty\n",
            .args = kBriefSurvey,
            .console = briefRun("/empty                    API:SIM              YES\r\n") +
                       briefBlock("/empty", 0, 0),
            .calls = joined({kSignOn, query(1), query(0), query(0), kSignOff}),
            .scans = scansOf({"/empty"}),
            .folder = quillFiles()},
    RunCase{.name = "EmptyFileSpaceVerbose",
            .server = kQuill + "filespace name=/empty\n",
            .args = kVerboseSurvey,
            .console = verboseRun("/empty                    API:SIM              YES\r\n") +
                       verboseBlock("/empty", "", 0, "", 0) + closingSummary("quill"),
            .calls = joined({kSignOn, query(1), query(0), query(0), kSignOff}),
            .scans = scansOf({"/empty"}),
            .folder = quillFiles(kBackupHeader, kArchiveHeader)},
    RunCase{.name = "EncryptionBitsBrief",
            .server = kBitsServer,
            .args = kBriefSurvey,
            .console = briefRun(kBitsRow) + briefBlock("/bits", 4, 2),
            .calls = kBitsCalls,
            .scans = scansOf({"/bits"}),
            .folder = quillFiles()},
    RunCase{
        .name = "EncryptionBitsVerbose",
        .server = kBitsServer,
        .args = kVerboseSurvey,
        .console = verboseRun(kBitsRow) +
                   verboseBlock(
                       "/bits",
                       "/k              /des            0 1 DES_56BIT    NO     0 0          A\r\n"
                       "/k              /both           0 2 AES_128BIT   NO     0 0          A\r\n"
                       "/k              /all            0 6 AES_128BIT   NO     0 0          A\r\n"
                       "/k              /low            0 7 DES_56BIT    NO     0 0          A\r\n",
                       4,
                       "/k              /both           0 8 AES_128BIT   NO     0 0          \r\n"
                       "/k              /des            0 10 DES_56BIT    NO     0 0          \r\n",
                       2) +
                   closingSummary("quill"),
        .calls = kBitsCalls,
        .scans = scansOf({"/bits"}),
        .folder = quillFiles(kBackupHeader + "/bits\t/k\t/des\t0\t1\tDES_56BIT\tNO\t0\t0\tA\r\n"
                                             "/bits\t/k\t/both\t0\t2\tAES_128BIT\tNO\t0\t0\tA\r\n"
                                             "/bits\t/k\t/all\t0\t6\tAES_128BIT\tNO\t0\t0\tA\r\n"
                                             "/bits\t/k\t/low\t0\t7\tDES_56BIT\tNO\t0\t0\tA\r\n",
                             kArchiveHeader + "/bits\t/k\t/both\t0\t8\tAES_128BIT\tNO\t0\t0\r\n"
                                              "/bits\t/k\t/des\t0\t10\tDES_56BIT\tNO\t0\t0\r\n")},
    RunCase{.name = "CompressionAndStateLabels",
            .server = kLabelsServer,
            .args = kVerboseSurvey,
            .console =
                verboseRun("/lab                      API:SIM              YES\r\n") +
                verboseBlock(
                    "/lab",
                    "/l              /c0s0           0 1 DES_56BIT    UNKNOWN     0 0          "
                    "I\r\n"
                    "/l              /c1s1           0 2 DES_56BIT    YES     0 0          A\r\n"
                    "/l              /c2s2           0 3 DES_56BIT    NO     0 0          I\r\n"
                    "/l              /c3s1           0 4 DES_56BIT    UNKNOWN     0 0          "
                    "A\r\n"
                    "/l              /c255s255       0 5 DES_56BIT    UNKNOWN     0 0          "
                    "I\r\n",
                    5,
                    "/l              /c0             0 6 DES_56BIT    UNKNOWN     0 0          \r\n"
                    "/l              /c1             0 7 DES_56BIT    YES     0 0          \r\n"
                    "/l              /c2             0 8 DES_56BIT    NO     0 0          \r\n"
                    "/l              /c3             0 9 DES_56BIT    UNKNOWN     0 0          "
                    "\r\n",
                    4) +
                closingSummary("quill"),
            .calls = joined({kSignOn, query(1), query(5), query(4), kSignOff}),
            .scans = scansOf({"/lab"}),
            .folder = quillFiles(
                kBackupHeader + "/lab\t/l\t/c0s0\t0\t1\tDES_56BIT\tUNKNOWN\t0\t0\tI\r\n"
                                "/lab\t/l\t/c1s1\t0\t2\tDES_56BIT\tYES\t0\t0\tA\r\n"
                                "/lab\t/l\t/c2s2\t0\t3\tDES_56BIT\tNO\t0\t0\tI\r\n"
                                "/lab\t/l\t/c3s1\t0\t4\tDES_56BIT\tUNKNOWN\t0\t0\tA\r\n"
                                "/lab\t/l\t/c255s255\t0\t5\tDES_56BIT\tUNKNOWN\t0\t0\tI\r\n",
                kArchiveHeader + "/lab\t/l\t/c0\t0\t6\tDES_56BIT\tUNKNOWN\t0\t0\r\n"
                                 "/lab\t/l\t/c1\t0\t7\tDES_56BIT\tYES\t0\t0\r\n"
                                 "/lab\t/l\t/c2\t0\t8\tDES_56BIT\tNO\t0\t0\r\n"
                                 "/lab\t/l\t/c3\t0\t9\tDES_56BIT\tUNKNOWN\t0\t0\r\n")},
    RunCase{.name = "NegativeNumbersBrief",
            .server = kNumbersServer,
            .args = kBriefSurvey,
            .console = briefRun(kNumbersRow) + briefBlock("/num", 3, 2),
            .calls = kNumbersCalls,
            .scans = scansOf({"/num"}),
            .folder = quillFiles()},
    RunCase{
        .name = "NegativeNumbersVerbose",
        .server = kNumbersServer,
        .args = kVerboseSurvey,
        .console = verboseRun(kNumbersRow) +
                   verboseBlock("/num",
                                "/n              /one            -1 -2147483648 DES_56BIT    "
                                "YES     -2147483648 -1         I\r\n"
                                "/n              /two            2147483647 -2147483647 "
                                "DES_56BIT    YES     -1 -2147483648 A\r\n"
                                "/n              /three          -2 -10 DES_56BIT    NO     1 "
                                "-123456789 A\r\n",
                                3,
                                "/n              /arc            -2147483648 -1 DES_56BIT    "
                                "NO     -2 -2147483648 \r\n"
                                "/n              /arc2           0 -1 DES_56BIT    NO     0 "
                                "-1         \r\n",
                                2) +
                   closingSummary("quill"),
        .calls = kNumbersCalls,
        .scans = scansOf({"/num"}),
        .folder = quillFiles(
            kBackupHeader +
                "/num\t/n\t/one\t-1\t-2147483648\tDES_56BIT\tYES\t-2147483648\t-1\tI\r\n"
                "/num\t/n\t/two\t2147483647\t-2147483647\tDES_56BIT\tYES\t-1\t-2147483648"
                "\tA\r\n"
                "/num\t/n\t/three\t-2\t-10\tDES_56BIT\tNO\t1\t-123456789\tA\r\n",
            kArchiveHeader + "/num\t/n\t/arc\t-2147483648\t-1\tDES_56BIT\tNO\t-2\t-2147483648\r\n"
                             "/num\t/n\t/arc2\t0\t-1\tDES_56BIT\tNO\t0\t-1\r\n")},
    RunCase{
        .name = "HighHalvesOfTenVerbose",
        .server = kTensServer,
        .args = kVerboseSurvey,
        .console =
            verboseRun("/ten                      API:SIM              YES\r\n") +
            verboseBlock(
                "/ten",
                "/n              /ten            10 100 DES_56BIT    NO     10 1000       A\r\n", 1,
                "/n              /tenarc         10 9 DES_56BIT    NO     10 99         \r\n", 1) +
            closingSummary("quill"),
        .calls = joined({kSignOn, query(1), query(1), query(1), kSignOff}),
        .scans = scansOf({"/ten"}),
        .folder =
            quillFiles(kBackupHeader + "/ten\t/n\t/ten\t10\t100\tDES_56BIT\tNO\t10\t1000\tA\r\n",
                       kArchiveHeader + "/ten\t/n\t/tenarc\t10\t9\tDES_56BIT\tNO\t10\t99\r\n")},
    RunCase{.name = "LongNamesPushTheLine",
            .server = kLongServer,
            .args = kVerboseSurvey,
            .console = verboseRun("/long                     API:SIM              YES\r\n") +
                       verboseBlock("/long", kLongBackupLines, 4, kLongArchiveLines, 2) +
                       closingSummary("quill"),
            .calls = joined({kSignOn, query(1), query(4), query(2), kSignOff}),
            .scans = scansOf({"/long"}),
            .folder = quillFiles(kLongBackupFile, kLongArchiveFile)},
    RunCase{.name = "SeveralFileSpacesBrief",
            .server = kTwoServer,
            .args = kBriefSurvey,
            .console = briefRun(kTwoRows) + briefBlock("/fsA", 1, 1) + briefBlock("/fsB", 2, 1),
            .calls = joined({kScannedA, query(2), query(2), kSignOff}),
            .scans = scansOf({"/fsA", "/fsB"}),
            .folder = quillFiles()},
    RunCase{.name = "SeveralFileSpacesVerbose",
            .server = kTwoServer,
            .args = kVerboseSurvey,
            .console = verboseRun(kTwoRows) + kBlockA + kBlockB + closingSummary("quill"),
            .calls = joined({kScannedA, query(2), query(2), kSignOff}),
            .scans = scansOf({"/fsA", "/fsB"}),
            .folder =
                quillFiles(kBackupHeader + kRowA1 + kRowsB, kArchiveHeader + kRowAArc + kRowBArc)}};

// The test names come from each case's .name through CaseName.
INSTANTIATE_TEST_SUITE_P(Objects, ScanTest, ::testing::ValuesIn(kObjectCases), CaseName());
// The same object cases run again after passing through windowsCases. Their expectations come from
// that function, not from the literals above.
INSTANTIATE_TEST_SUITE_P(WineObjects, ScanTest, ::testing::ValuesIn(windowsCases(kObjectCases)),
                         CaseName());

// In these cases "121" ends a loop like any finished scan: the backup loop ending with it still
// prints its totals and the archive scan follows. Any other end code stops the run with status 1
// and the code in the message, after one object and the ending fetch. 65535 prints as -1. A backup
// failure reports only "backup /fsE" as scanned, and no archive query begins.
const std::vector<RunCase> kLoopEndCases = {
    RunCase{.name = "BackupLoopEndsWith3",
            .server = endingWith("3", "121"),
            .args = kBriefSurvey,
            .console = briefRun(kRowE) + "\r\n" + kBackupReplyFailed + "HVNSIM: return code 3\r\n",
            .status = 1,
            .calls = joined({kSignOn,
                             query(1),
                             {"hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj"},
                             kFailurePath}),
            .scans = std::vector<std::string>{"backup /fsE"},
            .folder = quillFiles()},
    RunCase{.name = "ArchiveLoopEndsWithMinus1",
            .server = endingWith("121", "65535"),
            .args = kBriefSurvey,
            .console = briefRun(kRowE) + "\r\n" + backupTotalsBlock("/fsE", 1) +
                       kArchiveReplyFailed + "HVNSIM: return code -1\r\n",
            .status = 1,
            .calls = joined({kSignOn,
                             query(1),
                             query(1),
                             {"hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj"},
                             kFailurePath}),
            .scans = scansOf({"/fsE"}),
            .folder = quillFiles()}};

// These are the only cases in this file with a non-zero status and kFailurePath in place of the
// sign-off.
INSTANTIATE_TEST_SUITE_P(LoopEnds, ScanTest, ::testing::ValuesIn(kLoopEndCases), CaseName());
// The loop-end cases are passed through windowsCases as well, just like the object cases.
INSTANTIATE_TEST_SUITE_P(WineLoopEnds, ScanTest, ::testing::ValuesIn(windowsCases(kLoopEndCases)),
                         CaseName());

}  // namespace
}  // namespace nimbrel::testing
