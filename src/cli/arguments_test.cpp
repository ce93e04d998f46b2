/*
 * Drives checkArguments through a built argv and compares what it prints, complaint by complaint
 * with the usage text appended. It then checks the verdict and the settings filled. The table
 * covers the count of arguments, each length limit at its boundary, multi-byte characters and
 * every form of the verbose flag.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/expected.h"

namespace nimbrel {
namespace {

using testing::captureOutput;
using testing::kUsage;

const std::string kTooFew = "*** There are too few arguments.\r\n\r\n";
const std::string kTooMany = "*** There are too many arguments.\r\n\r\n";
const std::string kNode = "*** The node name cannot exceed 64 characters.\r\n";
const std::string kAdmin = "*** The admin ID cannot exceed 64 characters.\r\n";
const std::string kPassword = "*** The admin password cannot exceed 64 characters.\r\n";
const std::string kFlag = "*** The verbose flag must be Y or N.\r\n";
const std::string kFsName = "*** The file space name cannot exceed 1024 characters.\r\n";

// Each limit and one byte past it: 64 for node, admin and password, 1024 for the file space.
const std::string n64(64, 'n'), n65(65, 'n'), f1024(1024, 'f'), f1025(1025, 'f');
// Forty characters of two bytes each: 80 bytes.
std::string twoByteName() {
    std::string s;
    for (int i = 0; i < 40; ++i) {
        s += "\xc3\xa9";
    }
    return s;
}

struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;  // after the program's own name
    std::string expected;           // empty when the arguments pass
};

// Builds argv with the program's name first and a terminating null that argc does not count, and
// returns everything printed during the check.
std::string runCheck(const std::vector<std::string>& args, bool& accepted, RunSettings& settings) {
    std::vector<const char*> argv = {"nimbrel"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    return captureOutput([&](Output& out) {
        accepted = checkArguments(static_cast<int>(argv.size() - 1), argv.data(), out, settings);
    });
}

TEST(CheckArgumentsTest, ComplaintsUsageAndVerdict) {
    // Too few arguments stop the check before any length test, so the 100-byte node of the
    // four-argument case draws no complaint. With too many, the first five are still checked and
    // the extras never are, not even the 5000-byte one.
    const ArgumentCase cases[] = {
        {"no argument", {}, kUsage},
        {"one argument", {"node"}, kTooFew + kUsage},
        {"four arguments, first too long, no length complaint",
         {std::string(100, 'x'), "a", "p", "y"},
         kTooFew + kUsage},
        {"six arguments, long node, bad flag",
         {n65, "a", "p", "x", "*", "extra"},
         kTooMany + kNode + kFlag + kUsage},
        {"seven arguments, extras never examined",
         {"n", "a", "p", "y", "*", std::string(5000, 'e'), "x"},
         kTooMany + kUsage},
        {"all five wrong, in order",
         {n65, n65, n65, "yes", f1025},
         kNode + kAdmin + kPassword + kFlag + kFsName + kUsage},
        {"node 64 bytes", {n64, "a", "p", "y", "*"}, ""},
        {"node 65 bytes", {n65, "a", "p", "y", "*"}, kNode + kUsage},
        {"admin 64 bytes", {"n", n64, "p", "y", "*"}, ""},
        {"admin 65 bytes", {"n", n65, "p", "y", "*"}, kAdmin + kUsage},
        {"password 64 bytes", {"n", "a", n64, "y", "*"}, ""},
        {"password 65 bytes", {"n", "a", n65, "y", "*"}, kPassword + kUsage},
        {"file space 1024 bytes", {"n", "a", "p", "y", f1024}, ""},
        {"file space 1025 bytes", {"n", "a", "p", "y", f1025}, kFsName + kUsage},
        {"two-byte characters count as two", {twoByteName(), "a", "p", "y", "*"}, kNode + kUsage},
        {"empty texts pass", {"", "", "", "n", ""}, ""},
        {"flag Y", {"n", "a", "p", "Y", "*"}, ""},
        {"flag n", {"n", "a", "p", "n", "*"}, ""},
        {"flag N", {"n", "a", "p", "N", "*"}, ""},
        {"flag yes", {"n", "a", "p", "yes", "*"}, kFlag + kUsage},
        {"flag 1", {"n", "a", "p", "1", "*"}, kFlag + kUsage},
        {"flag empty", {"n", "a", "p", "", "*"}, kFlag + kUsage},
        {"flag y with accent byte", {"n", "a", "p", "\xfd", "*"}, kFlag + kUsage},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool accepted = false;
        RunSettings settings;
        std::string out = runCheck(c.args, accepted, settings);
        EXPECT_EQ(out, c.expected);
        // Any printed text means refusal, so an accepted command line must print nothing at all.
        EXPECT_EQ(accepted, c.expected.empty());
    }
}

TEST(CheckArgumentsTest, WidensByteByByteAndSetsTheMode) {
    struct ModeCase {
        const char* flag;
        bool verbose;
    };
    // Every accepted flag form, in either case, gives the same widened texts; only verbose
    // changes.
    for (ModeCase m :
         {ModeCase{"y", true}, ModeCase{"Y", true}, ModeCase{"n", false}, ModeCase{"N", false}}) {
        bool accepted = false;
        RunSettings settings;
        // The node ends with the bytes \xe9, \xc3 and \xa9. Each becomes one character of the same
        // value, so a UTF-8 pair is not joined into one character.
        runCheck({"n\xe9\xc3\xa9", "adm", "pw", m.flag, "/fs*"}, accepted, settings);
        ASSERT_TRUE(accepted);
        EXPECT_EQ(settings.verbose, m.verbose) << m.flag;
        EXPECT_EQ(std::u16string_view(settings.nodename), u"n\u00e9\u00c3\u00a9");
        EXPECT_EQ(std::u16string_view(settings.adminid), u"adm");
        EXPECT_EQ(std::u16string_view(settings.adminpw), u"pw");
        EXPECT_EQ(std::u16string_view(settings.fsname), u"/fs*");
    }
}

// Values at the full limit still read back with exactly 64 or 1024 characters, so a NUL still ends
// each settings buffer after them.
TEST(CheckArgumentsTest, FullLengthValuesStayTerminated) {
    bool accepted = false;
    RunSettings settings;
    runCheck({n64, n64, n64, "y", f1024}, accepted, settings);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(std::u16string_view(settings.nodename).size(), 64u);
    EXPECT_EQ(std::u16string_view(settings.adminpw).size(), 64u);
    EXPECT_EQ(std::u16string_view(settings.fsname).size(), 1024u);
}

}  // namespace
}  // namespace nimbrel
