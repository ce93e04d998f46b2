#include "fleet/file_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nimbrel {
namespace {

// Every node name becomes a safe tag, and no two names share one, so that
// no two nodes write the same files.
TEST(FleetNamesTest, OddNodeNamesBecomeSafeAndStayApart) {
    struct Case {
        std::string node;
        std::string tag;
    };
    const Case cases[] = {
        {"quillmere", "quillmere"},
        {"NODE-1_a.b", "NODE-1_a.b"},
        {"a/b", "a%2Fb"},
        {"../etc", "%2E.%2Fetc"},
        {".hidden", "%2Ehidden"},
        {"50%", "50%25"},
        {"%2F", "%252F"},
        {"a%2Fb", "a%252Fb"},  // as "a/b" would be, but for its own '%'
        {"%2Ehidden", "%252Ehidden"},
        {"tab\there\nnl\x7f", "tab%09here%0Anl%7F"},
        {" blank ", " blank "},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    std::set<std::string> tags;
    for (const Case& c : cases) {
        EXPECT_EQ(safeFileTag(c.node), c.tag) << c.node;
        EXPECT_TRUE(tags.insert(c.tag).second) << c.tag;
    }
    EXPECT_EQ(reportFileName("a%2Fb"), "nimbrel_report_a%2Fb.txt");
}

// What a node writes, as its survey names it: the report alone in brief
// mode, the detail files too in verbose mode, each byte of the tag as it
// is (a name that is not UTF-8 stays so).
TEST(FleetNamesTest, ANodesFilesAreNamedAfterItsTag) {
    EXPECT_EQ(nodeFileNames("a/b", false), std::vector<std::string>{"nimbrel_report_a%2Fb.txt"});
    EXPECT_EQ(
        nodeFileNames("caf\xe9", true),
        (std::vector<std::string>{"nimbrel_report_caf\xe9.txt", "nimbrel_bkup_detail_caf\xe9.txt",
                                  "nimbrel_arch_detail_caf\xe9.txt"}));
}

// What a node wrote, from its outcome: nothing before its process took its
// report file (never started, or the file refused), the report once taken,
// the detail files once the list of file spaces was whole in verbose mode;
// and all of them for a process that ended without telling.
TEST(FleetNamesTest, ANodeWroteWhatItsOutcomeTells) {
    const std::vector<std::string> report = {"nimbrel_report_n.txt"};
    const std::vector<std::string> all = {"nimbrel_report_n.txt", "nimbrel_bkup_detail_n.txt",
                                          "nimbrel_arch_detail_n.txt"};
    const struct {
        const char* name;
        NodeStatus status;
        std::int64_t started;
        const char* report;
        std::int64_t fileSpaces;
        bool verbose;
        std::vector<std::string> wrote;
    } cases[] = {
        {"never started", NodeStatus::NotStarted, -1, "", -1, true, {}},
        {"report refused", NodeStatus::Failed, 10, "", -1, true, {}},
        {"sign-on refused", NodeStatus::Failed, 10, "r", -1, true, report},
        {"list not whole", NodeStatus::Interrupted, 10, "r", -1, true, report},
        {"surveyed, brief", NodeStatus::Ok, 10, "r", 2, false, report},
        {"surveyed, verbose", NodeStatus::Ok, 10, "r", 0, true, all},
        {"timed out, told", NodeStatus::TimedOut, 10, "r", -1, true, report},
        {"timed out, untold", NodeStatus::TimedOut, 10, "", -1, true, all},
        {"crashed", NodeStatus::Crashed, 10, "", -1, false, report},
        {"crashed before it started", NodeStatus::Crashed, -1, "", -1, true, {}},
    };
    for (const auto& c : cases) {
        NodeOutcome result;
        result.status = c.status;
        result.started = c.started;
        result.report = c.report;
        result.fileSpaceCount = c.fileSpaces;
        EXPECT_EQ(filesNodeWrote("n", result, c.verbose), c.wrote) << c.name;
    }
}

}  // namespace
}  // namespace nimbrel
