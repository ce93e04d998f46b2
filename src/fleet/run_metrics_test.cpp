/*
 * Tests runMetrics and lastCompletedIn. The tests check the exact output for a run of two nodes,
 * one known in full and one failed partway, then the run-wide figures on an empty run, then the
 * read-back parser across a table of inputs.
 */
#include "fleet/run_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

// A node surveyed whole: 3 backup objects (1 active, 1 inactive, 1 of
// another state) and 2 archive ones.
NodeOutcome surveyed(std::string name) {
    NodeOutcome node;
    node.name = std::move(name);
    node.status = NodeStatus::Ok;
    node.backup = 3;
    node.archive = 2;
    node.backupActive = 1;
    node.backupInactive = 1;
    node.backupBytes = 300;
    node.archiveBytes = 18446744073709551615ULL;  // a sum held at its largest
    node.backupActiveBytes = 100;
    node.backupInactiveBytes = 150;
    // 40 is at least backup plus archive, which is 5. It is also the only known scanned count, so
    // the run total in the expected output is 40.
    node.objectsScanned = 40;
    return node;
}

// The two times are 100 seconds apart, which matches the start and end seconds expected below,
// 1797176520 and 1797176620.
RunFacts facts() {
    RunFacts f;
    f.adminid = "ops";
    f.pattern = "/MSSQL*";
    f.started = "2026-12-13T15:42:00Z";
    f.finished = "2026-12-13T15:43:40Z";
    return f;
}

// Shared head of the first family, which both tests' expected outputs start from.
constexpr std::string_view kObjectsHead =
    "# HELP nimbrel_fleet_des56_objects DES-56 objects left on the node, by kind; none for a "
    "node whose counts are not known.\n"
    "# TYPE nimbrel_fleet_des56_objects gauge\n";

// Every family, each node's figures in the list's order; a node whose
// counts are not known has no sample, and a name's quote, backslash and
// line feed are escaped.
TEST(RunMetricsTest, EveryFigureOfEveryNodeThatIsKnown) {
    RunRecord run;
    run.nodes.push_back(surveyed("led\"ger\\1\n"));
    // The payroll node leaves archive and objectsScanned unset. The expected output therefore has
    // no archive sample and no scanned sample for it, which shows that their defaults count as
    // unknown.
    NodeOutcome failed;
    failed.name = "payroll";
    failed.status = NodeStatus::Failed;
    failed.backup = 4;  // the backup scan finished, the archive scan did not
    failed.backupActive = 4;
    // A count of zero is known, so it still prints a sample with the value 0 rather than being
    // dropped.
    failed.backupInactive = 0;
    failed.backupBytes = 4000;
    failed.backupActiveBytes = 4000;
    run.nodes.push_back(failed);
    // Totals are computed from the nodes, so the status samples read ok 1 and failed 1.
    run.totals = totalsOf(run.nodes);
    // The escaped form of the odd node name: each quote, backslash and line feed is preceded by a
    // backslash.
    const std::string led = "node=\"led\\\"ger\\\\1\\n\"";
    EXPECT_EQ(
        runMetrics(run, facts(), {.completed = true, .lastCompleted = 1797176620}),
        std::string(kObjectsHead) + "nimbrel_fleet_des56_objects{" + led + ",kind=\"backup\"} 3\n" +
            "nimbrel_fleet_des56_objects{" + led + ",kind=\"archive\"} 2\n" +
            "nimbrel_fleet_des56_objects{node=\"payroll\",kind=\"backup\"} 4\n"
            "# HELP nimbrel_fleet_des56_backup_objects DES-56 backup objects left on the node, "
            "active or inactive.\n"
            "# TYPE nimbrel_fleet_des56_backup_objects gauge\n"
            "nimbrel_fleet_des56_backup_objects{" +
            led + ",state=\"active\"} 1\n" + "nimbrel_fleet_des56_backup_objects{" + led +
            ",state=\"inactive\"} 1\n" +
            "nimbrel_fleet_des56_backup_objects{node=\"payroll\",state=\"active\"} 4\n"
            "nimbrel_fleet_des56_backup_objects{node=\"payroll\",state=\"inactive\"} 0\n"
            "# HELP nimbrel_fleet_des56_bytes Size estimates of the node's DES-56 objects, by "
            "kind.\n"
            "# TYPE nimbrel_fleet_des56_bytes gauge\n"
            "nimbrel_fleet_des56_bytes{" +
            led + ",kind=\"backup\"} 300\n" + "nimbrel_fleet_des56_bytes{" + led +
            ",kind=\"archive\"} 18446744073709551615\n" +
            "nimbrel_fleet_des56_bytes{node=\"payroll\",kind=\"backup\"} 4000\n"
            "# HELP nimbrel_fleet_des56_backup_bytes Size estimates of the node's DES-56 backup "
            "objects, active or inactive.\n"
            "# TYPE nimbrel_fleet_des56_backup_bytes gauge\n"
            "nimbrel_fleet_des56_backup_bytes{" +
            led + ",state=\"active\"} 100\n" + "nimbrel_fleet_des56_backup_bytes{" + led +
            ",state=\"inactive\"} 150\n" +
            "nimbrel_fleet_des56_backup_bytes{node=\"payroll\",state=\"active\"} 4000\n"
            "nimbrel_fleet_des56_backup_bytes{node=\"payroll\",state=\"inactive\"} 0\n"
            "# HELP nimbrel_fleet_node_objects_scanned Objects of every kind that the node's "
            "survey fetched from the server.\n"
            "# TYPE nimbrel_fleet_node_objects_scanned gauge\n"
            "nimbrel_fleet_node_objects_scanned{" +
            led + "} 40\n" +
            "# HELP nimbrel_fleet_nodes Nodes of the run by how their survey ended.\n"
            "# TYPE nimbrel_fleet_nodes gauge\n"
            "nimbrel_fleet_nodes{status=\"ok\"} 1\n"
            "nimbrel_fleet_nodes{status=\"failed\"} 1\n"
            "nimbrel_fleet_nodes{status=\"timed-out\"} 0\n"
            "nimbrel_fleet_nodes{status=\"crashed\"} 0\n"
            "nimbrel_fleet_nodes{status=\"interrupted\"} 0\n"
            "nimbrel_fleet_nodes{status=\"not-started\"} 0\n"
            "# HELP nimbrel_fleet_objects_scanned Objects of every kind that the run's surveys "
            "fetched, over the nodes whose count is known.\n"
            "# TYPE nimbrel_fleet_objects_scanned gauge\n"
            "nimbrel_fleet_objects_scanned 40\n"
            "# HELP nimbrel_fleet_run_info The run's administrator ID and file space pattern; "
            "always 1.\n"
            "# TYPE nimbrel_fleet_run_info gauge\n"
            "nimbrel_fleet_run_info{admin_id=\"ops\",pattern=\"/MSSQL*\"} 1\n"
            "# HELP nimbrel_fleet_run_start_timestamp_seconds When the run started.\n"
            "# TYPE nimbrel_fleet_run_start_timestamp_seconds gauge\n"
            "nimbrel_fleet_run_start_timestamp_seconds 1797176520\n"
            "# HELP nimbrel_fleet_run_end_timestamp_seconds When the run ended.\n"
            "# TYPE nimbrel_fleet_run_end_timestamp_seconds gauge\n"
            "nimbrel_fleet_run_end_timestamp_seconds 1797176620\n"
            "# HELP nimbrel_fleet_run_completed 1 when the run went through its whole node list "
            "and wrote its summaries.\n"
            "# TYPE nimbrel_fleet_run_completed gauge\n"
            "nimbrel_fleet_run_completed 1\n"
            "# HELP nimbrel_fleet_last_complete_run_end_timestamp_seconds When the newest run "
            "that completed ended.\n"
            "# TYPE nimbrel_fleet_last_complete_run_end_timestamp_seconds gauge\n"
            "nimbrel_fleet_last_complete_run_end_timestamp_seconds 1797176620\n");
}

// The run's own figures: an incomplete run without a complete one before it
// and without a projected end has neither time; a projected end is told;
// an administrator ID in ISO 8859-1 is UTF-8 in its label.
TEST(RunMetricsTest, TheRunsOwnFigures) {
    RunRecord run;
    // An empty node list: no node samples are printed, every status count is 0 and the scanned
    // total is 0.
    run.totals = totalsOf(run.nodes);
    RunFacts f = facts();
    f.adminid = "op\xE9";
    // Default MetricsFacts: not completed, and neither time is known. Both time families are
    // therefore absent, down to their HELP lines, which the find calls on name fragments confirm.
    const std::string incomplete = runMetrics(run, f, {});
    EXPECT_NE(incomplete.find("\nnimbrel_fleet_run_completed 0\n"), std::string::npos);
    EXPECT_NE(incomplete.find("{admin_id=\"op\xC3\xA9\",pattern=\"/MSSQL*\"} 1\n"),
              std::string::npos);
    EXPECT_EQ(incomplete.find("last_complete"), std::string::npos);
    EXPECT_EQ(incomplete.find("projected"), std::string::npos);
    EXPECT_NE(incomplete.find("\nnimbrel_fleet_objects_scanned 0\n"), std::string::npos);
    const std::string projected = runMetrics(run, f, {.projectedEnd = 1767225600});
    // The projected end is the last family in the output, so it is checked with ends_with.
    EXPECT_TRUE(projected.ends_with(
        "# HELP nimbrel_fleet_projected_end_timestamp_seconds When the last DES-56 object would "
        "be gone at the pace of the last runs.\n"
        "# TYPE nimbrel_fleet_projected_end_timestamp_seconds gauge\n"
        "nimbrel_fleet_projected_end_timestamp_seconds 1767225600\n"))
        << projected;
}

TEST(RunMetricsTest, TheLastCompleteRunIsReadBack) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t seconds;
    };
    const std::vector<Case> cases = {
        {"told", "a 1\nnimbrel_fleet_last_complete_run_end_timestamp_seconds 1797176620\nb 2\n",
         1797176620},
        {"the last line, no line end", "nimbrel_fleet_last_complete_run_end_timestamp_seconds 7",
         7},
        {"not told", "nimbrel_fleet_run_completed 0\n", -1},
        {"an empty file", "", -1},
        {"not a number", "nimbrel_fleet_last_complete_run_end_timestamp_seconds 1e9\n", -1},
        {"a longer name", "nimbrel_fleet_last_complete_run_end_timestamp_seconds_x 5\n", -1},
        {"negative", "nimbrel_fleet_last_complete_run_end_timestamp_seconds -5\n", -1},
    };
    // The case name is streamed into the failure message, so a failing row can be identified.
    for (const Case& c : cases) {
        EXPECT_EQ(lastCompletedIn(c.bytes), c.seconds) << c.name;
    }
}

}  // namespace
}  // namespace nimbrel
