// The program finds its library through DT_RUNPATH, so that a site can put
// another build of the library in its place with LD_LIBRARY_PATH. These
// cases run the program against the small second build of
// tests/swap_library/ and look at the program's dynamic section.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// The second build reports 6.0.0.0 without wide text: at 6.0.0, past 4.1.2,
// the suffix is nine blanks, after the one blank of the version line.
const std::string kSwappedBanner =
    "\r\n******************************************************************\r\n"
    "  NIMBREL - HVN API utility for finding DES-56 encrypted files\r\n"
    "  API Library Version = 6.0.0          \r\n"
    "\r\n"
    "  Read-only survey: nothing on the server is changed.\r\n"
    "******************************************************************\r\n";

// For the stand-in: a node with nothing in it, like the node of the second build.
const std::string kServer =
    "admin id=boss password=s3cret\n"
    "node name=swapnode\n";

const std::string kSwapPath = std::string("LD_LIBRARY_PATH=") + NIMBREL_SWAP_LIBRARY_DIR;

// The stand-in's trace shows only the runs that it served.
const Calls kServedCalls = joined({kSignOn, query(0), kSignOff});

class LibrarySwapTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(LibrarySwapTest, TheLibraryOnTheSearchPathServesTheRun) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibrarySwapTest,
    ::testing::Values(RunCase{.name = "OwnLibraryBrief",
                              .server = kServer,
                              .args = {"swapnode", "boss", "s3cret", "n", "*"},
                              .console = kBanner + kTableHead + "\r\n\r\n",
                              .calls = kServedCalls,
                              .folder = Listing{}},
                      RunCase{.name = "SwappedLibraryBrief",
                              .server = kServer,
                              .args = {"swapnode", "boss", "s3cret", "n", "*"},
                              .environment = {kSwapPath},
                              .console = kSwappedBanner + kTableHead + "\r\n\r\n",
                              .folder = Listing{}},
                      RunCase{.name = "SwappedLibraryVerbose",
                              .server = kServer,
                              .args = {"swapnode", "boss", "s3cret", "y", "*"},
                              .environment = {kSwapPath},
                              .console = kSwappedBanner + kTableHead + closingSummary("swapnode"),
                              .folder = detailFiles("swapnode", kBackupHeader, kArchiveHeader)}),
    CaseName());

// The dynamic section of `file` as readelf shows it.
std::string dynamicSection(const fs::path& file) {
    std::string command = "LC_ALL=C readelf -d '" + file.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, got);
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return text;
}

TEST(LibraryLinkTest, ProgramSearchesBesideItselfThroughRunpathOnly) {
    std::string section = dynamicSection(NIMBREL_PROGRAM);
    EXPECT_NE(section.find("Shared library: [libhvnapi.so.1]"), std::string::npos) << section;
    EXPECT_NE(section.find("(RUNPATH)"), std::string::npos) << section;
    EXPECT_NE(section.find("Library runpath: [$ORIGIN/../lib]"), std::string::npos) << section;
    // DT_RPATH would take precedence over LD_LIBRARY_PATH.
    EXPECT_EQ(section.find("(RPATH)"), std::string::npos) << section;
}

TEST(LibraryLinkTest, SecondBuildAnswersToTheSameName) {
    std::string section = dynamicSection(fs::path(NIMBREL_SWAP_LIBRARY_DIR) / "libhvnapi.so.1");
    EXPECT_NE(section.find("Library soname: [libhvnapi.so.1]"), std::string::npos) << section;
}

}  // namespace
}  // namespace nimbrel::testing
