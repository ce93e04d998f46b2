// Memory that does not grow with what a run reads. Objects are counted,
// printed and written as they arrive: a run over millions of objects needs no
// more memory than a run over a thousand. The file spaces' names must all be
// held (the list is complete before the first scan), so a run over 100,000
// file spaces may grow by a small, fixed amount per file space, far below
// what keeping any query's storage would cost. The stand-in generates the
// objects of a `bulk` line from their index, so the server side costs no
// memory per object either.
//
// The runs go without the stand-in's trace, whose writing would take most of
// their time, with the console in a file, and with the sanitizer's memory
// settings that measuring needs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "support/expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAdmin = "admin id=boss password=s3cret\n";

#if defined(__SANITIZE_ADDRESS__)
// Part of the sanitizer runtime; its header does not come with every compiler.
extern "C" void __sanitizer_purge_allocator();
#endif

// The peak that wait4 reports for a child also counts the pages of this
// process that were resident when it forked, so before each run this process
// hands back what it has freed, such as the console of the run before.
void releaseFreedMemory() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    ::malloc_trim(0);
}

/// A run whose peak memory is measured: its console, its outcome and its peak.
struct MeasuredRun {
    fs::path console;
    int status = -1;
    std::string err;
    long peakKiB = 0;
};

MeasuredRun runMeasured(const ScratchDir& dir, const std::vector<std::string>& args,
                        const std::string& server) {
    const fs::path console = dir.path() / "console.txt";
    releaseFreedMemory();
    const RunResult run = runProgram(args, {.inventory = server,
                                            .workDir = dir.path(),
                                            .environment = {kMeasuredMemorySetting},
                                            .stdoutPath = console.string(),
                                            .traced = false});
    return {console, run.status, run.err, run.peakMemoryKiB};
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
// One file space of generated objects, `perKind` of each kind. Backups with
// des=1/3: every index divisible by 3; archives with des=2/5: indexes 0 and 1
// of every five.

std::string bulkServer(long perKind) {
    const std::string count = std::to_string(perKind);
    return kAdmin +
           "node name=bulky\n"
           "filespace name=/bulk type=API:SIM unicode=1\n"
           "bulk kind=backup count=" +
           count + " des=1/3\nbulk kind=archive count=" + count + " des=2/5\n";
}

long backupsAmong(long perKind) {
    return desObjects(perKind, 1, 3);
}
long archivesAmong(long perKind) {
    return desObjects(perKind, 2, 5);
}

const std::string kBulkRow = "/bulk                     API:SIM              YES\r\n";

std::string briefConsole(long perKind) {
    return kBanner + kTableHead + kBulkRow + "\r\n\r\n" +
           briefBlock("/bulk", backupsAmong(perKind), archivesAmong(perKind));
}

// The first DES-56 object of each kind is the one of index 0: names of the
// shortest default lengths (20 and 10 characters), "/" and the index in
// seven base-32 digits then "_" to the length; object ID 0.0, size 0.4096,
// compressed (even index), active.
const std::string kVerboseHead =
    kBanner + kTableHead + kBulkRow + "\r\n\r\n\r\n" + kRule + "FSNAME: >/bulk<\r\n" + kRule +
    "\r\n                        DES-56 ENCRYPTED BACKUP FILES\r\n"
    "HL              LL                OBJID   ENCR        COMP  SIZE EST     STATE\r\n" +
    kRule + "/aaaaaaa____________ /AAAAAAA__      0 0 DES_56BIT    YES     0 4096       A\r\n";
const std::string kBackupFileHead =
    kBackupHeader + "/bulk\t/aaaaaaa____________\t/AAAAAAA__\t0\t0\tDES_56BIT\tYES\t0\t4096\tA\r\n";
const std::string kArchiveFileHead =
    kArchiveHeader + "/bulk\t/aaaaaaa____________\t/AAAAAAA__\t0\t0\tDES_56BIT\tYES\t0\t4096\r\n";

// What a look through a file of any size finds: its first and last bytes
// and how many lines it has.
struct FileShape {
    std::string head;
    std::string tail;
    long lines = 0;
};

FileShape shapeOf(const fs::path& path, std::size_t headSize, std::size_t tailSize) {
    FileShape shape;
    std::ifstream in(path, std::ios::binary);
    std::string window;
    char last = '\0';
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        std::string_view got(chunk, static_cast<std::size_t>(in.gcount()));
        if (shape.head.size() < headSize) {
            shape.head += got.substr(0, headSize - shape.head.size());
        }
        for (std::size_t at = got.find("\r\n"); at != std::string_view::npos;
             at = got.find("\r\n", at + 2)) {
            ++shape.lines;
        }
        if (last == '\r' && got.front() == '\n') {
            ++shape.lines;  // a line end split between two chunks
        }
        last = got.back();
        window += got;
        if (window.size() > tailSize) {
            window.erase(0, window.size() - tailSize);
        }
    }
    shape.tail = window;
    return shape;
}

long linesIn(const std::string& text) {
    long lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

// Checks what a run over `perKind` objects of each kind put out: the whole
// console of a brief run and no detail file; the head, tail and line count
// of the console and of both detail files of a verbose run.
void expectBulkOutputs(const ScratchDir& dir, const MeasuredRun& run, bool verbose, long perKind) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const fs::path backupPath = dir.path() / "nimbrel_bkup_detail_bulky.txt";
    const fs::path archivePath = dir.path() / "nimbrel_arch_detail_bulky.txt";
    if (!verbose) {
        EXPECT_EQ(firstDifference(readFile(run.console), briefConsole(perKind)), "");
        EXPECT_FALSE(fs::exists(backupPath));
        EXPECT_FALSE(fs::exists(archivePath));
        return;
    }
    const long backups = backupsAmong(perKind);
    const long archives = archivesAmong(perKind);
    const std::string tail = archiveTotalsBlock("/bulk", archives) + closingSummary("bulky");
    const FileShape console = shapeOf(run.console, kVerboseHead.size(), tail.size());
    EXPECT_EQ(console.head, kVerboseHead);
    EXPECT_EQ(console.tail, tail);
    // One line per object besides the fixed lines around them.
    EXPECT_EQ(console.lines, linesIn(kVerboseHead) - 1 + backups +
                                 linesIn(backupTotalsBlock("/bulk", backups)) +
                                 linesIn(kArchiveScanHeading) + archives + linesIn(tail));
    const FileShape backupFile = shapeOf(backupPath, kBackupFileHead.size(), 0);
    EXPECT_EQ(backupFile.head, kBackupFileHead);
    EXPECT_EQ(backupFile.lines, 1 + backups);
    const FileShape archiveFile = shapeOf(archivePath, kArchiveFileHead.size(), 0);
    EXPECT_EQ(archiveFile.head, kArchiveFileHead);
    EXPECT_EQ(archiveFile.lines, 1 + archives);
}

/// A case: the mode and how many objects of each kind the long run reads.
struct ObjectsCase {
    const char* name;
    bool verbose;
    long perKind;
};

void PrintTo(const ObjectsCase& c, std::ostream* os) {
    *os << c.name;
}

// The sanitizer makes every library call about eight times as slow: its build
// reads a tenth as many objects. A verbose run writes a line per DES-56 object
// to the console and to a detail file, so it reads fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBriefObjectsPerKind = 500'000;
#else
constexpr long kBriefObjectsPerKind = 5'000'000;
#endif
constexpr long kVerboseObjectsPerKind = 1'000'000;
constexpr long kFewObjectsPerKind = 1'000;

class MemoryTest : public ::testing::TestWithParam<ObjectsCase> {};

TEST_P(MemoryTest, ManyObjectsNeedNoMoreMemoryThanAThousand) {
    const ObjectsCase& c = GetParam();
    const std::vector<std::string> args = {"bulky", "boss", "s3cret", c.verbose ? "y" : "n", "*"};
    ScratchDir fewDir;
    const MeasuredRun few = runMeasured(fewDir, args, bulkServer(kFewObjectsPerKind));
    expectBulkOutputs(fewDir, few, c.verbose, kFewObjectsPerKind);
    ScratchDir manyDir;
    const MeasuredRun many = runMeasured(manyDir, args, bulkServer(c.perKind));
    expectBulkOutputs(manyDir, many, c.verbose, c.perKind);

    // The two runs take the same code paths, so the kernel counts nearly
    // the same resident pages; a little more can show up when the longer run
    // touches a few more pages of the C library or of the allocator's arena.
    // 512 KiB allows for that and stays far below what any memory per object
    // would cost: even one byte kept for each of the objects would come to
    // more than a MiB.
    constexpr long kSlackKiB = 512;
    RecordProperty("peak_kib_few", std::to_string(few.peakKiB));
    RecordProperty("peak_kib_many", std::to_string(many.peakKiB));
    EXPECT_LE(many.peakKiB, few.peakKiB + kSlackKiB)
        << "peak memory: " << few.peakKiB << " KiB over " << 2 * kFewObjectsPerKind << " objects, "
        << many.peakKiB << " KiB over " << 2 * c.perKind;
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryTest,
                         ::testing::Values(ObjectsCase{"Brief", false, kBriefObjectsPerKind},
                                           ObjectsCase{"Verbose", true, kVerboseObjectsPerKind}),
                         CaseName());

// ---------------------------------------------------------------------------
// A node with 100,000 matching file spaces.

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
    ScratchDir oneDir;
    const MeasuredRun one = runMeasured(oneDir, {"many", "boss", "s3cret", "n", fsName(0)}, server);
    ScratchDir allDir;
    const MeasuredRun all = runMeasured(allDir, {"many", "boss", "s3cret", "n", "*"}, server);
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
    EXPECT_EQ(firstDifference(readFile(all.console), head + rows + "\r\n\r\n" + blocks), "");
    EXPECT_EQ(readFile(one.console), head + rows.substr(0, rows.find('\n') + 1) + "\r\n\r\n" +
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

}  // namespace
}  // namespace nimbrel::testing
