// The installed program, as an administrator gets it from `cmake --install`:
// the program, the stand-in library and the manual page, nothing of the
// tests, and a program that finds the library next to it wherever the tree
// is put.
#include <gtest/gtest.h>

#include <set>

#include "support/expected.h"
#include "support/program_run.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kInstalledProgram = fs::path(NIMBREL_INSTALL_BINDIR) / "nimbrel";
const fs::path kInstalledLibrary = fs::path(NIMBREL_INSTALL_LIBDIR) / "libhvnapi.so.1";
const fs::path kInstalledManPage = fs::path(NIMBREL_INSTALL_MANDIR) / "man1" / "nimbrel.1";
const fs::path kInstalledFleet = fs::path(NIMBREL_INSTALL_BINDIR) / "nimbrel-fleet";
const fs::path kInstalledFleetPage = fs::path(NIMBREL_INSTALL_MANDIR) / "man1" / "nimbrel-fleet.1";

// A brief run of the built-in demo server over all file spaces: of its four
// file spaces only the two of type "API:..." are listed and scanned.
// /HVN4SRB holds two DES-56 backups (one with the AES bit as well) and one
// DES-56 archive; /payroll holds none.
const std::string kDemoBrief =
    kBanner + kTableHead +
    "/HVN4SRB                  API:HVN4SRB          YES\r\n"
    "/payroll                  API:ORACLE           NO\r\n"
    "\r\n\r\n"
    "\r\n" +
    kRule + "FSNAME: >/HVN4SRB< Total DES-56 Encrypted Backup files : 2\r\n" + kRule + kRule +
    "FSNAME: >/HVN4SRB< Total DES-56 Encrypted Archive files : 1\r\n" + kRule + "\r\n" + kRule +
    "FSNAME: >/payroll< Total DES-56 Encrypted Backup files : 0\r\n" + kRule + kRule +
    "FSNAME: >/payroll< Total DES-56 Encrypted Archive files : 0\r\n" + kRule;

// Every regular file and link under `root`, relative to it.
std::set<fs::path> installedFiles(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(entry.path().lexically_relative(root));
        }
    }
    return files;
}

TEST(InstallTest, InstalledTreeRunsAgainstTheDemoServerWhereverItIsMoved) {
    ScratchDir dir;
    const fs::path prefix = dir.path() / "prefix";
    RunOptions install;
    install.workDir = dir.path();
    install.program = NIMBREL_CMAKE_COMMAND;
    RunResult installed =
        runProgram({"--install", NIMBREL_BUILD_DIR, "--prefix", prefix.string()}, install);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    EXPECT_EQ(installedFiles(prefix),
              (std::set<fs::path>{kInstalledProgram, kInstalledFleet, kInstalledLibrary,
                                  kInstalledManPage, kInstalledFleetPage}));

    // Moved after installing, so that only a run path relative to the
    // program can find the library.
    const fs::path moved = dir.path() / "moved";
    fs::rename(prefix, moved);
    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    RunOptions run;
    run.workDir = work;
    run.program = moved / kInstalledProgram;
    RunResult demo = runProgram({"quillmere", "admin", "xxxxxx", "n", "*"}, run);
    EXPECT_EQ(demo.out, kDemoBrief);
    EXPECT_EQ(demo.err, "");
    EXPECT_EQ(demo.status, 0);

    // The fleet beside it finds the same library and writes the same report
    // for the node into its output folder.
    writeFile(work / "nodes.txt", "quillmere\n");
    RunOptions fleet = run;
    fleet.program = moved / kInstalledFleet;
    fleet.environment = {"NIMBREL_PASSWORD=xxxxxx"};
    RunResult survey = runProgram({"-o", "out", "admin", "*", "nodes.txt"}, fleet);
    EXPECT_EQ(survey.err, "");
    EXPECT_EQ(survey.status, 0);
    EXPECT_EQ(readFile(work / "out" / "nimbrel_report_quillmere.txt"), kDemoBrief);

    // Without the installed library the program cannot start: it does not
    // fall back on the library of the build tree.
    fs::remove(moved / kInstalledLibrary);
    for (const RunOptions& options : {run, fleet}) {
        RunResult orphan = runProgram({"quillmere", "admin", "xxxxxx", "n", "*"}, options);
        EXPECT_EQ(orphan.out, "");
        EXPECT_NE(orphan.err.find("libhvnapi.so.1"), std::string::npos) << orphan.err;
        EXPECT_EQ(orphan.status, 127);
    }
}

}  // namespace
}  // namespace nimbrel::testing
