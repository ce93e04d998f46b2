#include "fleet/history_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

RunHistoryRow row(const std::string& run, const std::string& started, std::int64_t backup,
                  std::int64_t archive) {
    RunHistoryRow r;
    r.run = run;
    r.runStarted = started;
    r.runFinished = started;
    r.backup = backup;
    r.archive = archive;
    r.backupActive = backup;
    r.backupInactive = 0;
    return r;
}

// The pace is that of the last four runs: from the first of them to the
// last, 1,000 objects in 7 days; the 3,000 left take 21 more days.
TEST(HistoryPageTest, TheEndIsProjectedAtThePaceOfTheLastRuns) {
    const std::vector<RunHistoryRow> rows = {
        row("a", "2026-10-01T03:00:00Z", 90000, 0),  // before the last four: not counted
        row("b", "2026-12-06T03:00:00Z", 3500, 500), row("c", "2026-12-08T03:00:00Z", 3400, 500),
        row("d", "2026-12-10T03:00:00Z", 3600, 400), row("e", "2026-12-13T03:00:00Z", 2800, 200),
    };
    const Projection projection = projectEnd(rows);
    EXPECT_TRUE(projection.falling);
    EXPECT_EQ(projection.runs, 4U);
    EXPECT_DOUBLE_EQ(projection.perDay, 1000.0 / 7);
    // 2027-01-03T03:00:00Z
    EXPECT_EQ(projection.end, 1798945200);
    const std::string page = historyPage(rows, {});
    EXPECT_NE(page.find("At the pace of the last 4 runs, from 2026-12-06 to 2026-12-13, 143 "
                        "DES-56 objects fewer a day, the 3,000 left would be gone about "
                        "<strong>2027-01-03</strong>."),
              std::string::npos);
}

// Sums held at their largest value, 2^64 - 1 bytes and 2^63 - 1 objects,
// which a double rounds up past the integers: the charts' scales, their
// points and the pace show the largest value, not a value out of range.
TEST(HistoryPageTest, SumsAtTheirLargestValueStayThere) {
    std::vector<RunHistoryRow> rows = {
        row("a", "2026-12-12T03:00:00Z", 9223372036854775807, 0),
        row("b", "2026-12-13T03:00:00Z", 0, 1),
    };
    rows[0].backupBytes = 18446744073709551615ULL;
    rows[0].backupActiveBytes = 18446744073709551615ULL;
    const std::string page = historyPage(rows, {});
    EXPECT_NE(page.find("text-anchor=\"end\">16.0 EiB</text>"), std::string::npos) << page;
    EXPECT_NE(page.find("a, All: 16.0 EiB</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("text-anchor=\"end\">9,223,372,036,854,775,807</text>"), std::string::npos)
        << page;
    EXPECT_NE(page.find(", 9,223,372,036,854,775,807 DES-56 objects fewer a day, the 1 left"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("-9,223"), std::string::npos) << page;
}

TEST(HistoryPageTest, NoEndIsProjectedWhenTheFiguresDoNotFall) {
    const struct {
        const char* name;
        std::vector<RunHistoryRow> rows;
        const char* says;
    } cases[] = {
        {"one run", {row("a", "2026-12-06T03:00:00Z", 10, 0)}, "have not fallen"},
        {"rising",
         {row("a", "2026-12-06T03:00:00Z", 10, 0), row("b", "2026-12-13T03:00:00Z", 11, 0)},
         "have not fallen"},
        {"done",
         {row("a", "2026-12-06T03:00:00Z", 10, 0), row("b", "2026-12-13T03:00:00Z", 0, 0)},
         "No DES-56 object is left."},
        {"too slow",
         {row("a", "2026-12-06T03:00:00Z", 1000000001, 0),
          row("b", "2026-12-13T03:00:00Z", 1000000000, 0)},
         "within a hundred years"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(projectEnd(c.rows).end, 0);
        EXPECT_NE(historyPage(c.rows, {}).find(c.says), std::string::npos);
    }
}

// A run links to its page while its folder is in the root, and not after.
TEST(HistoryPageTest, ARunLinksToItsPageWhileItsFolderIsThere) {
    const std::vector<RunHistoryRow> rows = {
        row("2026-12-06T030000Z", "2026-12-06T03:00:00Z", 2, 1),
        row("2026-12-13T030000Z", "2026-12-13T03:00:00Z", 1, 1)};
    const std::string page = historyPage(rows, {{"2026-12-13T030000Z", true}});
    EXPECT_NE(
        page.find("<a href=\"2026-12-13T030000Z/nimbrel_fleet.html\">2026-12-13T03:00:00Z</a>"),
        std::string::npos);
    EXPECT_EQ(page.find("<a href=\"2026-12-06T030000Z"), std::string::npos);
}

}  // namespace
}  // namespace nimbrel
