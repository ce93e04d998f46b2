#include "fleet/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

TEST(FleetNamesTest, OddNodeNamesBecomeSafeAndComeBack) {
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
        {"tab\there\nnl\x7f", "tab%09here%0Anl%7F"},
        {" blank ", " blank "},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeFileTag(c.node), c.tag) << c.node;
        EXPECT_EQ(nodeNameOfTag(c.tag), c.node) << c.tag;
    }
    EXPECT_EQ(reportFileName("a%2Fb"), "nimbrel_report_a%2Fb.txt");
}

}  // namespace
}  // namespace nimbrel
