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

}  // namespace
}  // namespace nimbrel
