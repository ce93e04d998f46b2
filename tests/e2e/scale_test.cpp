// Scale: a node with 100,000 matching file spaces, and one file space of ten
// million generated objects, each run to its end with every count right and
// in memory that does not grow with what the run reads. The file spaces'
// names must all be held (the list is complete before the first scan), so
// that run may grow by a small, fixed amount per file space, far below what
// keeping any query's storage would cost; the objects may cost nothing.
//
// The runs go without the stand-in's trace, whose writing would take most
// of their time, and with the console in a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/expected.h"
#include "support/program_run.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAdmin = "admin id=boss password=s3cret\n";

// The sanitizer makes every library call about eight times as slow: its build
// reads a million objects, the plain build ten million.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kObjectsPerKind = 500'000;
#else
constexpr long kObjectsPerKind = 5'000'000;
#endif

// The sanitizer's quarantine holds freed memory back and would count it;
// its stack of returned frames is reused in turn, so that a long run touches
// more of its pages than a short one. Neither is the program's memory.
const std::vector<std::string> kQuietSettings = {
    "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
    "detect_stack_use_after_return=0"};

struct BriefRun {
    std::string console;
    int status = -1;
    std::string err;
    long peakKiB = 0;
};

BriefRun runBrief(const std::string& node, const std::string& server, const std::string& pattern) {
    ScratchDir dir;
    const fs::path console = dir.path() / "console.txt";
    RunResult run =
        runProgram({node, "boss", "s3cret", "n", pattern}, {.inventory = server,
                                                            .workDir = dir.path(),
                                                            .environment = kQuietSettings,
                                                            .stdoutPath = console.string(),
                                                            .traced = false});
    return {readFile(console), run.status, run.err, run.peakMemoryKiB};
}

// Where two long texts first differ, for a failure message of sane size.
std::string firstDifference(const std::string& got, const std::string& want) {
    if (got == want) {
        return "";
    }
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
    const std::size_t from = at < 100 ? 0 : at - 100;
    return "first difference at byte " + std::to_string(at) + " of " + std::to_string(got.size()) +
           " (expected " + std::to_string(want.size()) + "):\n  got:  " + got.substr(from, 200) +
           "\n  want: " + want.substr(from, 200);
}

// The DES-56 objects among `count` generated ones with des=P/Q: indexes whose
// remainder by Q is below P.
long desObjects(long count, long p, long q) {
    return count / q * p + std::min(count % q, p);
}

// ---------------------------------------------------------------------------

constexpr int kFileSpaces = 100'000;

std::string fsName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "/fs%06d", i);
    return name;
}
// File space i holds i mod 5 generated backups, every second one DES-56,
// and, when i is a multiple of three, one DES-56 archive object.
long backupsOf(int i) {
    return desObjects(i % 5, 1, 2);
}
long archivesOf(int i) {
    return i % 3 == 0 ? 1 : 0;
}

TEST(ScaleTest, HundredThousandFileSpaces) {
    std::string server = kAdmin + "node name=many\n";
    for (int i = 0; i < kFileSpaces; ++i) {
        server += "filespace name=" + fsName(i) + " type=API:SIM unicode=1\n";
        if (i % 5 != 0) {
            server += "bulk kind=backup count=" + std::to_string(i % 5) + " des=1/2\n";
        }
        if (archivesOf(i) != 0) {
            server += "archive hl=/a ll=/b enc=4\n";
        }
    }
    // The same server with one file space listed: the stand-in's own size
    // and the program's fixed cost, without the list.
    const BriefRun one = runBrief("many", server, fsName(0));
    const BriefRun all = runBrief("many", server, "*");
    server.clear();

    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    std::string rows;
    std::string blocks;
    for (int i = 0; i < kFileSpaces; ++i) {
        rows += fsName(i) + "                 API:SIM              YES\r\n";
        blocks += briefBlock(fsName(i), backupsOf(i), archivesOf(i));
    }
    const std::string head = kBanner + kTableHead;
    EXPECT_EQ(firstDifference(all.console, head + rows + "\r\n\r\n" + blocks), "");
    EXPECT_EQ(one.console, head + rows.substr(0, rows.find('\n') + 1) + "\r\n\r\n" +
                               briefBlock(fsName(0), backupsOf(0), archivesOf(0)));

    // The list holds each name (nine characters) with its bookkeeping. Any
    // storage of a query that stayed behind would come to kilobytes per file
    // space: the name record alone has 4,617 bytes.
    constexpr long kBytesPerFileSpace = 256;
    RecordProperty("peak_kib_one", std::to_string(one.peakKiB));
    RecordProperty("peak_kib_all", std::to_string(all.peakKiB));
    EXPECT_LE(all.peakKiB, one.peakKiB + kFileSpaces * kBytesPerFileSpace / 1024)
        << "peak memory: " << one.peakKiB << " KiB with one file space listed, " << all.peakKiB
        << " KiB with " << kFileSpaces;
}

// ---------------------------------------------------------------------------

std::string bulkServer(long perKind) {
    return kAdmin +
           "node name=huge\n"
           "filespace name=/huge type=API:BULK unicode=0\n"
           "bulk kind=backup count=" +
           std::to_string(perKind) +
           " des=1/3\nbulk kind=archive count=" + std::to_string(perKind) + " des=2/5\n";
}

std::string bulkConsole(long perKind) {
    return kBanner + kTableHead + "/huge                     API:BULK             NO\r\n" +
           "\r\n\r\n" + briefBlock("/huge", desObjects(perKind, 1, 3), desObjects(perKind, 2, 5));
}

TEST(ScaleTest, TenMillionObjectsInOneFileSpace) {
    const BriefRun few = runBrief("huge", bulkServer(500), "*");
    const BriefRun many = runBrief("huge", bulkServer(kObjectsPerKind), "*");

    EXPECT_EQ(few.status, 0);
    EXPECT_EQ(few.err, "");
    EXPECT_EQ(few.console, bulkConsole(500));
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(many.err, "");
    EXPECT_EQ(many.console, bulkConsole(kObjectsPerKind));

    // Objects are counted as they arrive: nothing is kept per object. The
    // slack allows for a few more pages of the C library or the allocator
    // that the longer run happens to touch; one byte per object would be
    // several MiB.
    constexpr long kSlackKiB = 512;
    RecordProperty("peak_kib_few", std::to_string(few.peakKiB));
    RecordProperty("peak_kib_many", std::to_string(many.peakKiB));
    EXPECT_LE(many.peakKiB, few.peakKiB + kSlackKiB)
        << "peak memory: " << few.peakKiB << " KiB over 1,000 objects, " << many.peakKiB
        << " KiB over " << 2 * kObjectsPerKind;
}

}  // namespace
}  // namespace nimbrel::testing
