/*
 * Checks expectedObjects against a small baseline: baselineOf builds the nodes, one table of cases
 * pairs a list of typed names with the estimate expected and why, and a second test covers sums
 * held at the largest value. Worked from the table: ledger and payroll add up to 1300, so a third
 * node unknown to the baseline (or known with -1) is taken at their average of 650, giving 1950;
 * ledger with one new node is half known, so 1000 plus 1000 gives 2000.
 */
#include "fleet/expected_objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "survey/saturating_sums.h"

namespace nimbrel {
namespace {

// A baseline of nodes with what their surveys scanned (-1: not known).
Baseline baselineOf(const std::vector<std::pair<std::string, std::int64_t>>& nodes) {
    Baseline baseline;
    for (const auto& [name, scanned] : nodes) {
        // Only the objects scanned matter here; the counts stay at their defaults and the node has
        // no file spaces.
        baseline.nodes.push_back({name, {}, {}, scanned});
    }
    return baseline;
}

TEST(ExpectedObjectsTest, ExpectedObjects) {
    const Baseline baseline = baselineOf(
        {{"ledger", 1000}, {"payroll", 300}, {"mail", -1}, {"caf\xc3\xa9", 50}, {"zero", 0}});
    struct ExpectedCase {
        std::vector<std::string> nodes;
        std::uint64_t expected;
        const char* why;
    };
    const std::vector<ExpectedCase> cases = {
        {{"ledger", "payroll"}, 1300, "every node known"},
        {{"ledger"}, 1000, "only the nodes to survey count"},
        {{"ledger", "payroll", "new"}, 1950, "a new node at the average of the known"},
        {{"ledger", "payroll", "mail"}, 1950, "an unknown count at the average too"},
        {{"ledger", "new"}, 2000, "half known is enough"},
        {{"ledger", "new", "mail"}, 0, "fewer than half known: none"},
        {{"new"}, 0, "nothing known: none"},
        {{}, 0, "no nodes: none"},
        {{"zero"}, 0, "nothing to scan: none"},
        {{"zero", "ledger"}, 1000, "a node that scanned nothing is known"},
        {{"caf\xe9", "ledger"}, 1050, "a name typed in ISO 8859-1 found in UTF-8"},
        {{"Ledger"}, 0, "names are matched exactly"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expectedObjects(baseline, c.nodes), c.expected) << c.why;
    }
}

// Counts that add up beyond the largest are held there.
TEST(ExpectedObjectsTest, HeldAtTheLargest) {
    const Baseline baseline = baselineOf({{"a", kMostCount}, {"b", kMostCount}, {"c", kMostCount}});
    EXPECT_EQ(expectedObjects(baseline, {"a", "b", "c"}), kMostBytes);
    EXPECT_EQ(expectedObjects(baseline, {"a", "b", "new"}), kMostBytes);
    const Baseline one = baselineOf({{"a", kMostCount}});
    // With one node known at kMostCount and one new, the average equals that count, so the
    // expected sum is twice it.
    EXPECT_EQ(expectedObjects(one, {"a", "new"}), 2 * static_cast<std::uint64_t>(kMostCount));
}

}  // namespace
}  // namespace nimbrel
