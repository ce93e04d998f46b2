// Objects are counted, printed and written as they arrive: a run over a
// million objects needs no more memory than a run over a thousand. The
// stand-in generates the objects of a `bulk` line from their index, so the
// server side costs no memory per object either.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// A generated object is DES-56 when its index (from 0) modulo Q is below P,
// for `des=P/Q`. Backups with des=1/3: every index divisible by 3;
// archives with des=2/5: indexes 0 and 1 of every five.
struct Size {
    const char* count;
    const char* backups;
    const char* archives;
};
const Size kThousand = {"1000", "334", "400"};
const Size kMillion = {"1000000", "333334", "400000"};

std::string bulkServer(const Size& size) {
    return std::string(
               "admin id=boss password=s3cret\n"
               "node name=bulky\n"
               "filespace name=/bulk type=API:SIM unicode=1\n"
               "bulk kind=backup count=") +
           size.count + " des=1/3\nbulk kind=archive count=" + size.count + " des=2/5\n";
}

std::string backupTotals(const Size& size) {
    return kRule + "FSNAME: >/bulk< Total DES-56 Encrypted Backup files : " + size.backups +
           "\r\n" + kRule;
}

std::string archiveTotals(const Size& size) {
    return kRule + "FSNAME: >/bulk< Total DES-56 Encrypted Archive files : " + size.archives +
           "\r\n" + kRule;
}

const std::string kBulkRow = "/bulk                     API:SIM              YES\r\n";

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

#if defined(__SANITIZE_ADDRESS__)
// Part of the sanitizer runtime; its header does not come with every compiler.
extern "C" void __sanitizer_purge_allocator();
#endif

// The peak that wait4 reports for a child also counts the pages of this
// process that were resident when it forked, so before each run this process
// hands back what it has freed, such as the trace of the run before.
void releaseFreedMemory() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    ::malloc_trim(0);
}

class MemoryTest : public ::testing::TestWithParam<RunCase> {
  protected:
    // The stand-in builds each trace line in memory that it frees at once.
    // In a sanitized build the sanitizer holds freed memory back in its
    // quarantine, which would make the peak grow with the number of calls
    // for no fault of the program; the runs measured here go without it.
    void SetUp() override {
        if (const char* options = std::getenv("ASAN_OPTIONS")) {
            savedAsanOptions_ = options;
        }
        std::string options = savedAsanOptions_.value_or("");
        options += (options.empty() ? "" : ":") +
                   std::string("quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }

    void TearDown() override {
        if (savedAsanOptions_) {
            ::setenv("ASAN_OPTIONS", savedAsanOptions_->c_str(), 1);
        } else {
            ::unsetenv("ASAN_OPTIONS");
        }
    }

    // Runs the program over `size` objects of each kind, checks what it put
    // out and returns its peak memory.
    long runOver(const Size& size) {
        ScratchDir dir;
        const fs::path console = dir.path() / "console.txt";
        RunOptions options;
        options.inventory = bulkServer(size);
        options.workDir = dir.path();
        options.stdoutPath = console.string();
        releaseFreedMemory();
        RunResult run = runProgram(GetParam().args, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (GetParam().args[3] == "n") {
            EXPECT_EQ(readFile(console), kBanner + kTableHead + kBulkRow + "\r\n\r\n" + "\r\n" +
                                             backupTotals(size) + archiveTotals(size));
            EXPECT_FALSE(fs::exists(dir.path() / "nimbrel_bkup_detail_bulky.txt"));
            EXPECT_FALSE(fs::exists(dir.path() / "nimbrel_arch_detail_bulky.txt"));
            return run.peakMemoryKiB;
        }
        const long backups = std::stol(size.backups);
        const long archives = std::stol(size.archives);
        const std::string archiveHeading =
            "\r\n                        DES-56 ENCRYPTED ARCHIVE FILES\r\n"
            "HL              LL                OBJID   ENCR        COMP  SIZE EST\r\n" +
            kRule;
        const std::string tail = archiveTotals(size) + closingSummary("bulky");
        FileShape shape = shapeOf(console, kVerboseHead.size(), tail.size());
        EXPECT_EQ(shape.head, kVerboseHead);
        EXPECT_EQ(shape.tail, tail);
        // One line per object besides the fixed lines around them.
        EXPECT_EQ(shape.lines, linesIn(kVerboseHead) - 1 + backups + linesIn(backupTotals(size)) +
                                   linesIn(archiveHeading) + archives + linesIn(tail));

        FileShape backupFile =
            shapeOf(dir.path() / "nimbrel_bkup_detail_bulky.txt", kBackupFileHead.size(), 0);
        EXPECT_EQ(backupFile.head, kBackupFileHead);
        EXPECT_EQ(backupFile.lines, 1 + backups);
        FileShape archiveFile =
            shapeOf(dir.path() / "nimbrel_arch_detail_bulky.txt", kArchiveFileHead.size(), 0);
        EXPECT_EQ(archiveFile.head, kArchiveFileHead);
        EXPECT_EQ(archiveFile.lines, 1 + archives);
        return run.peakMemoryKiB;
    }

  private:
    std::optional<std::string> savedAsanOptions_;
};

TEST_P(MemoryTest, MillionObjectsNeedNoMoreMemoryThanAThousand) {
    const long thousand = runOver(kThousand);
    const long million = runOver(kMillion);
    RecordProperty("peak_kib_thousand", std::to_string(thousand));
    RecordProperty("peak_kib_million", std::to_string(million));
    // The two runs take the same code paths, so the kernel counts nearly
    // the same resident pages; a little more can show up when the longer run
    // touches a few more pages of the C library or of the allocator's arena.
    // 512 KiB allows for that and stays far below what any memory per object
    // would cost: even one byte kept for each of the 1.7 million objects
    // would come to 1.6 MiB.
    constexpr long kSlackKiB = 512;
    EXPECT_LE(million, thousand + kSlackKiB)
        << "peak memory: " << thousand << " KiB over a thousand objects, " << million
        << " KiB over a million";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryTest,
    ::testing::Values(RunCase{.name = "Brief", .args = {"bulky", "boss", "s3cret", "n", "*"}},
                      RunCase{.name = "Verbose", .args = {"bulky", "boss", "s3cret", "y", "*"}}),
    CaseName());

}  // namespace
}  // namespace nimbrel::testing
